/*
 * Loads forms from .ui descriptions, drives them through real Qt widgets and checks what the
 * handlers, the control functions and the drawing calls leave behind. Handlers are bound by name
 * through a table and append to the shared list seen, so a test compares the order of events as
 * well as their content. The MainForm and Controls tests use mainform.ui, while the Drawing tests
 * use drawform.ui and look both at the recorded operations and at the painted pixels. Each fixture
 * loads a fresh form, so changes to controls and drawings do not carry over from test to test.
 */
#include "forms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <string>
#include <vector>

namespace {

namespace forms = zerkon::forms;

const std::string kForms = ZERKON_TEST_FORMS_DIR;

// What the handlers saw, in order.
std::vector<std::string> seen;

void OnButton1(forms::Form &form) {
    seen.push_back("BUTTON1_ON " + form.Name());
    // A change made inside a handler raises its event after this one ends.
    forms::SetControlText(form.Control("EDIT1"), "20");
    seen.push_back("BUTTON1_ON end");
}
// Logs the text as it stands when the event is delivered, not when the change was made.
void OnEdit1(forms::Form &form) { seen.push_back("EDIT1_CHANGE " + forms::ControlText(form.Control("edit1"))); }
void OnHelp(forms::Form &) { seen.push_back("HELP_ON"); }
void OnStart(forms::Form &form) {
    seen.push_back("MAINFORM_START");
    // The zero timer fires only once the event loop runs, so the form closes from inside the loop.
    // The window is the timer's context object: were it destroyed first, the lambda, which holds a
    // reference to the form, would not be called.
    QTimer::singleShot(0, form.Window(), [&form] { form.Window()->close(); });
}
// Closes the form while the start handler is still running, unlike OnStart, which leaves the
// closing to a later event.
void OnStartClosing(forms::Form &form) {
    seen.push_back("MAINFORM_START");
    form.Window()->close();
}
// Reading EDIT1 here also shows that the controls still exist when the end event is raised.
void OnEnd(forms::Form &form) {
    seen.push_back("MAINFORM_END " + forms::ControlText(form.Control("EDIT1")));
}

// A key is "FE$", the form or control name, an underscore and the event, so BUTTON1 with ON gives
// "FE$BUTTON1_ON". BUTTON2 and COMBO1 are left out on purpose of the EventsWithoutHandlerDoNothing
// test.
constexpr forms::HandlerEntry kHandlers[] = {
    {"FE$BUTTON1_ON", OnButton1}, {"FE$EDIT1_CHANGE", OnEdit1}, {"FE$HELP_ON", OnHelp},
    {"FE$MAINFORM_START", OnStart}, {"FE$MAINFORM_END", OnEnd},
};
// The lower-case key checks that handler names are matched without regard to letter case.
constexpr forms::HandlerEntry kClosingAtStart[] = {
    {"fe$mainform_start", OnStartClosing}, {"FE$MAINFORM_END", OnEnd},
};

class MainForm : public testing::Test {
protected:
    void SetUp() override {
        // The list is global, so entries of an earlier test would otherwise show up in this one.
        seen.clear();
        form_ = forms::LoadForm(kForms + "/mainform.ui", kHandlers);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use form_
        // without checking it.
        ASSERT_NE(form_, nullptr);
    }
    std::unique_ptr<forms::Form> form_;
};

TEST_F(MainForm, IsBuiltFromItsDescription) {
    EXPECT_EQ(form_->Name(), "MAINFORM");
    EXPECT_EQ(form_->Window()->windowTitle(), QString::fromUtf8("試験フォーム"));
    // The family is the one the form asks for; QFont::family() returns the requested name, whether
    // or not such a font is installed.
    EXPECT_EQ(form_->Window()->font().family(), QString("MS UI Gothic"));
    // 9 points on the 96 dots-per-inch screen the forms were laid out for.
    EXPECT_EQ(form_->Window()->font().pixelSize(), 12);
    // The control has no smaller or larger font of its own here: it reads the same 12 pixels, from
    // 9 * 96 / 72.
    EXPECT_EQ(forms::FontHeight(form_->Control("EDIT1")), 12);
    EXPECT_FALSE(form_->IsOpen());
    QWidget *button = form_->Control("BUTTON1");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->geometry(), QRect(63, 70, 60, 24));
    EXPECT_EQ(forms::ControlText(button), forms::Cp932("実　行"));
}

TEST_F(MainForm, FindsControlsWhateverTheLetterCase) {
    EXPECT_EQ(form_->Control("combo1"), form_->Control("COMBO1"));
    EXPECT_NE(form_->Control("Edit1"), nullptr);
    EXPECT_NE(qobject_cast<QComboBox *>(form_->Control("Combo1")), nullptr);
    // An unknown or empty name gives null rather than some default control, so callers can test
    // the result.
    EXPECT_EQ(form_->Control("EDIT9"), nullptr);
    EXPECT_EQ(form_->Control(""), nullptr);
}

// The click runs OnButton1, which sets EDIT1 to "20". The change event waits until that handler
// has logged its end, and is delivered before click() returns, since no event loop is run here.
// Delivered at once, EDIT1_CHANGE would stand between the two BUTTON1_ON entries.
TEST_F(MainForm, DeliversEventsByNameOneHandlerAtATime) {
    qobject_cast<QPushButton *>(form_->Control("button1"))->click();
    EXPECT_EQ(seen, (std::vector<std::string>{"BUTTON1_ON MAINFORM", "BUTTON1_ON end", "EDIT1_CHANGE 20"}));
}

TEST_F(MainForm, MenuCommandRaisesItsEvent) {
    auto *window = qobject_cast<QMainWindow *>(form_->Window());
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->menuBar()->actions().size(), 1);
    window->menuBar()->actions().front()->trigger();
    EXPECT_EQ(seen, std::vector<std::string>{"HELP_ON"});
}

TEST_F(MainForm, EventsWithoutHandlerDoNothing) {
    qobject_cast<QPushButton *>(form_->Control("BUTTON2"))->click();
    // Changing the text goes through the same event path as a click, so both kinds of event are
    // tried without a handler.
    forms::SetControlText(form_->Control("COMBO1"), "x");
    EXPECT_TRUE(seen.empty());
}

TEST_F(MainForm, RunRaisesStartThenEndWhenClosed) {
    EXPECT_EQ(forms::RunMainForm(*form_), 0);
    // No handler touches EDIT1 in this run, so the "10" is the text it got from the form
    // description.
    EXPECT_EQ(seen, (std::vector<std::string>{"MAINFORM_START", "MAINFORM_END 10"}));
    EXPECT_FALSE(form_->IsOpen());
}

// The window is closed before any later event could close it. A run that entered its loop
// regardless would have nothing left to end it, so this test guards against a hang as well as a
// lost end event.
TEST(MainFormRun, ClosedByItsStartHandlerStillEnds) {
    seen.clear();
    auto form = forms::LoadForm(kForms + "/mainform.ui", kClosingAtStart);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(forms::RunMainForm(*form), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"MAINFORM_START", "MAINFORM_END 10"}));
}

TEST(LoadForm, MissingOrBrokenDescriptionGivesNoForm) {
    EXPECT_EQ(forms::LoadForm(kForms + "/no-such-form.ui", {}), nullptr);
    // The second path names a C++ source, not a form description; it must give null just as a
    // missing file does.
    EXPECT_EQ(forms::LoadForm(kForms + "/form_test.cpp", {}), nullptr);
}

// ---- Controls ----

class Controls : public MainForm {
protected:
    QWidget *Combo() { return form_->Control("COMBO1"); }
};

// Appending selects nothing, even for the first entry: the typed text stays and the selected index
// remains -1. The entries come back as "b", "a", so the list is not sorted.
TEST_F(Controls, ListEntriesKeepInsertionOrderAndTheText) {
    forms::SetControlText(Combo(), "typed");
    forms::AppendEntry(Combo(), "b");
    forms::AppendEntry(Combo(), "a");
    EXPECT_EQ(forms::EntryCount(Combo()), 2);
    EXPECT_EQ(forms::EntryText(Combo(), 0), "b");
    EXPECT_EQ(forms::EntryText(Combo(), 1), "a");
    EXPECT_EQ(forms::ControlText(Combo()), "typed");
    EXPECT_EQ(forms::SelectedIndex(Combo()), -1);
}

// With one entry the only valid index is 0, so 1 tests the position just past the end and -1 the
// value that stands for no selection.
TEST_F(Controls, IndexOutsideTheListReadsEmptyAndRemovesNothing) {
    forms::AppendEntry(Combo(), "a");
    EXPECT_EQ(forms::EntryText(Combo(), -1), "");
    EXPECT_EQ(forms::EntryText(Combo(), 1), "");
    forms::RemoveEntry(Combo(), 1);
    forms::RemoveEntry(Combo(), -1);
    EXPECT_EQ(forms::EntryCount(Combo()), 1);
}

// Selecting entry 1 does copy its text "b" into the edit part. Removing that same entry then
// shortens the list but leaves the "b" standing.
TEST_F(Controls, SelectAndRemoveLeaveTheTextAsItIs) {
    forms::AppendEntry(Combo(), "a");
    forms::AppendEntry(Combo(), "b");
    forms::SelectIndex(Combo(), 1);
    EXPECT_EQ(forms::SelectedIndex(Combo()), 1);
    EXPECT_EQ(forms::ControlText(Combo()), "b");
    forms::RemoveEntry(Combo(), 1);
    EXPECT_EQ(forms::EntryCount(Combo()), 1);
    EXPECT_EQ(forms::ControlText(Combo()), "b");
}

// Program-side strings hold code page 932 bytes and the widget holds Unicode. Checking the widget
// directly as well as the round trip catches a pair of conversions that are wrong in matching
// ways.
TEST_F(Controls, TextCrossesTheEdgeAsCodePage932) {
    const std::string text = forms::Cp932("方程式 x^2-2");
    forms::SetControlText(form_->Control("EDIT1"), text);
    EXPECT_EQ(qobject_cast<QLineEdit *>(form_->Control("EDIT1"))->text(), QString::fromUtf8("方程式 x^2-2"));
    EXPECT_EQ(forms::ControlText(form_->Control("EDIT1")), text);
}

TEST_F(Controls, FontHeightInPixels) {
    forms::SetFontHeight(Combo(), 13);
    EXPECT_EQ(forms::FontHeight(Combo()), 13);
}

// Reads on null give a neutral value: empty text, count 0, index -1, height 0. Writes are ignored.
TEST(ControlsOfNoKind, NullControlIsHarmless) {
    EXPECT_EQ(forms::ControlText(nullptr), "");
    forms::SetControlText(nullptr, "x");
    forms::AppendEntry(nullptr, "x");
    EXPECT_EQ(forms::EntryCount(nullptr), 0);
    EXPECT_EQ(forms::SelectedIndex(nullptr), -1);
    forms::SetFocus(nullptr);
    EXPECT_EQ(forms::FontHeight(nullptr), 0);
}

// ---- Drawing ----

class Drawing : public testing::Test {
protected:
    void SetUp() override {
        form_ = forms::LoadForm(kForms + "/drawform.ui", {});
        ASSERT_NE(form_, nullptr);
        // Ink counts every pixel that is not white, so the back colour has to be white before a
        // picture is measured.
        form_->SetBackColour(Qt::white);
        form_->SetClientSize(200, 120);
        form_->Show();
        // Lets the pending resize and show events take effect, so that the pictures have the size
        // set above.
        QApplication::processEvents();
    }
    // grab() renders the client area into an image of its own, so the pixels come from the form's
    // paint code and not from the screen.
    QImage Picture() { return form_->Client()->grab().toImage(); }
    std::unique_ptr<forms::Form> form_;
};

// A colour passed to DrawText applies to that text; without one the current draw colour is used.
// Colour and bold are stored with the operation when it is made, so the later SetBold(false)
// leaves ops[1] bold.
TEST_F(Drawing, RecordsTextWithItsColourAndBold) {
    form_->DrawText(20, 12, forms::Cp932("方程式"), Qt::black);
    form_->SetDrawColour(QColor(0, 0, 255));
    form_->SetBold(true);
    form_->DrawText(70, 12, "x^2-2");
    form_->SetBold(false);
    const auto &ops = form_->Drawing();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].kind, forms::DrawOp::Kind::Text);
    EXPECT_EQ(ops[0].text, forms::Cp932("方程式"));
    EXPECT_EQ(ops[0].colour, QColor(Qt::black));
    EXPECT_FALSE(ops[0].bold);
    EXPECT_EQ((std::pair{ops[1].x1, ops[1].y1}), (std::pair{70, 12}));
    EXPECT_EQ(ops[1].colour, QColor(0, 0, 255));
    EXPECT_TRUE(ops[1].bold);
}

// Bounds of the pixels that are not the back colour.
QRect Ink(const QImage &image) {
    // Starts as a null rectangle; uniting it with the first pixel gives just that pixel, and a
    // blank image returns it still empty.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::white)) ink |= QRect(x, y, 1, 1);
    return ink;
}

// The point given is the top left of the text, not its baseline: with a baseline at 40 the glyphs
// would rise above row 40. The bottom of a QRect is its last row inside, hence the strict
// comparison with 40 plus the text height.
TEST_F(Drawing, TextHangsBelowItsTopLeftCorner) {
    const std::string text = forms::Cp932("方程式");
    form_->DrawText(30, 40, text, Qt::black);
    const QRect ink = Ink(Picture());
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.top(), 40);
    EXPECT_LT(ink.bottom(), 40 + form_->TextHeight(text));
    EXPECT_GE(ink.left(), 30);
    EXPECT_LE(ink.right(), 30 + form_->TextWidth(text));
}

// The corners come as (60,50) and (20,10) and must be put in order first. Both belong to the box,
// so it covers 41 by 41 pixels.
TEST_F(Drawing, FilledBoxWithSwappedCornersIncludesBoth) {
    form_->FillBox(60, 50, 20, 10, QColor(255, 0, 0));
    const QImage image = Picture();
    EXPECT_EQ(Ink(image), QRect(QPoint(20, 10), QPoint(60, 50)));
    EXPECT_EQ(image.pixelColor(20, 10), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(60, 50), QColor(255, 0, 0));
}

// One line runs left to right and the other right to left, since leaving out the final pixel would
// show at a different end in each.
TEST_F(Drawing, LineDrawsBothEndPoints) {
    form_->DrawLine(10, 5, 100, 5, QColor(128, 128, 128));
    form_->DrawLine(100, 20, 10, 20, QColor(128, 128, 128));
    const QImage image = Picture();
    EXPECT_EQ(Ink(image), QRect(QPoint(10, 5), QPoint(100, 20)));
    for (QPoint end : {QPoint(10, 5), QPoint(100, 5), QPoint(10, 20), QPoint(100, 20)})
        EXPECT_EQ(image.pixelColor(end), QColor(128, 128, 128)) << end.x() << "," << end.y();
}

TEST_F(Drawing, ClearDropsTheDrawingAndPaintsTheBackColour) {
    form_->FillBox(0, 0, 50, 50, Qt::black);
    form_->SetBackColour(QColor(243, 243, 243));
    form_->Clear();
    EXPECT_TRUE(form_->Drawing().empty());
    const QImage image = Picture();
    EXPECT_EQ(image.pixelColor(10, 10), QColor(243, 243, 243));
    // The last pixel of the 200 by 120 client area, which shows that the back colour reaches the
    // far corner.
    EXPECT_EQ(image.pixelColor(199, 119), QColor(243, 243, 243));
}

// Painting replays the recorded operations, so hiding and showing the window must not lose the
// box; (7,7) lies inside its 5 to 9 span.
TEST_F(Drawing, DrawingSurvivesRepaint) {
    form_->FillBox(5, 5, 9, 9, Qt::blue);
    form_->Window()->hide();
    form_->Show();
    QApplication::processEvents();
    EXPECT_EQ(Picture().pixelColor(7, 7), QColor(Qt::blue));
}

// Each coordinate is limited on its own to -32768..32767 when it is recorded: 100000 becomes 32767
// and -100000 becomes -32768. Cutting off the upper bits instead would turn 100000 into -31072, on
// the other side of the form.
TEST_F(Drawing, CoordinatesBeyondSixteenBitsAreClamped) {
    form_->DrawText(100000, -100000, "x");
    form_->FillBox(-2000000000, 0, 2000000000, 10, Qt::black);
    const auto &ops = form_->Drawing();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ((std::pair{ops[0].x1, ops[0].y1}), (std::pair{32767, -32768}));
    EXPECT_EQ((std::pair{ops[1].x1, ops[1].x2}), (std::pair{-32768, 32767}));
    Picture();  // painting it must not fail
}

// Height depends on the font and not on the characters, so a Latin letter and Japanese text
// measure the same.
TEST_F(Drawing, TextMeasures) {
    const std::string shortText = forms::Cp932("の解");
    const std::string longText = forms::Cp932("の解の解");
    EXPECT_GT(form_->TextWidth(shortText), 0);
    EXPECT_EQ(form_->TextWidth(""), 0);
    EXPECT_GT(form_->TextWidth(longText), form_->TextWidth(shortText));
    EXPECT_EQ(form_->TextHeight("x"), form_->TextHeight(longText));
    EXPECT_GT(form_->TextHeight("x"), 0);
}

TEST_F(Drawing, ClientSizeAndMoveKeepingSize) {
    form_->SetClientSize(300, 150);
    QApplication::processEvents();
    EXPECT_EQ(form_->ClientSize(), QSize(300, 150));
    // Taken after the resize has settled, so that the comparison below sees only what Move does.
    const QSize outer = form_->OuterGeometry().size();
    form_->Move(150, 100);
    QApplication::processEvents();
    // Move places the outer frame, not the client area.
    EXPECT_EQ(form_->OuterGeometry().topLeft(), QPoint(150, 100));
    EXPECT_EQ(form_->OuterGeometry().size(), outer);
}

// Uses the main form because it has a menu bar: the window must grow by the bar's height for the
// client area itself to be 250 by 120.
TEST_F(MainForm, ClientSizeLeavesRoomForTheMenuBar) {
    form_->Show();
    form_->SetClientSize(250, 120);
    QApplication::processEvents();
    EXPECT_EQ(form_->ClientSize(), QSize(250, 120));
}

TEST_F(Drawing, ClosedFormIsNoLongerOpen) {
    EXPECT_TRUE(form_->IsOpen());
    form_->Window()->close();
    EXPECT_FALSE(form_->IsOpen());
}

}  // namespace
