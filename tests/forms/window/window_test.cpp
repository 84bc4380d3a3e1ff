// The windowed solver's handlers against its real forms and the real
// library: the forms as described, runs with roots, without roots, with a
// fatal and a warning code, the list, the bound fields and the library's
// absence.
#include "window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include <QKeyEvent>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

namespace zerkon::testwindow {
namespace {

// These are compared with the exact colours recorded in the drawing operations. Amber marks the
// root texts, which lets a test count roots by colour, and light grey is looked for in the grabbed
// picture.
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kBlue(0, 0, 255);
const QColor kAmber(255, 204, 0);
const QColor kLightGrey(243, 243, 243);

// A drawing operation as readable text, so that a difference shows where
// it is: "Text 20,12 #000000 方程式".
std::string Describe(const forms::DrawOp &op) {
    // The colour is written as #rrggbb. Text, Line and Box below must keep the same words, blanks
    // and field order, because the tests compare the strings and not the operations.
    std::ostringstream out;
    switch (op.kind) {
    case forms::DrawOp::Kind::Text:
        out << "Text " << op.x1 << "," << op.y1 << " " << op.colour.name().toStdString() << (op.bold ? " bold " : " ")
            << forms::ToQString(op.text).toStdString();
        break;
    case forms::DrawOp::Kind::Line:
        out << "Line " << op.x1 << "," << op.y1 << " " << op.x2 << "," << op.y2 << " " << op.colour.name().toStdString();
        break;
    case forms::DrawOp::Kind::Box:
        out << "Box " << op.x1 << "," << op.y1 << " " << op.x2 << "," << op.y2 << " " << op.colour.name().toStdString();
        break;
    }
    return out.str();
}
// The order of the drawing is kept, so a comparison of two lists also checks what is drawn over
// what.
std::vector<std::string> Describe(const std::vector<forms::DrawOp> &ops) {
    std::vector<std::string> lines;
    for (const forms::DrawOp &op : ops) lines.push_back(Describe(op));
    return lines;
}
std::string Text(int x, int y, const QColor &colour, const std::string &utf8, bool bold = false) {
    return "Text " + std::to_string(x) + "," + std::to_string(y) + " " + colour.name().toStdString() +
           (bold ? " bold " : " ") + utf8;
}
std::string Line(int x1, int y1, int x2, int y2, const QColor &colour) {
    return "Line " + std::to_string(x1) + "," + std::to_string(y1) + " " + std::to_string(x2) + "," +
           std::to_string(y2) + " " + colour.name().toStdString();
}
// Within this unnamed namespace the function's name hides the fixture's struct Box. The tests read
// the recorded message boxes through boxes_ and so need not name that type.
std::string Box(int x1, int y1, int x2, int y2, const QColor &colour) {
    return "Box " + std::to_string(x1) + "," + std::to_string(y1) + " " + std::to_string(x2) + "," +
           std::to_string(y2) + " " + colour.name().toStdString();
}

// The result form's font, measured here on its own: "MS UI Gothic", 14
// pixels high.
struct Metrics {
    // The size is set in pixels, so the screen's resolution does not change it. Where the named
    // font is not installed Qt substitutes another, and the expected positions follow that font's
    // widths instead of fixed numbers.
    Metrics() : font("MS UI Gothic") { font.setPixelSize(14); }
    int W(const char *utf8) const { return QFontMetrics(font).horizontalAdvance(QString::fromUtf8(utf8)); }
    int H() const { return QFontMetrics(font).height(); }
    QFont font;
};

// The whole layout of a completed run, computed from the font's metrics.
struct Layout {
    // Holds the operations in drawing order, written as Describe writes them, and the client
    // area's size that belongs to them.
    std::vector<std::string> ops;
    QSize client;
};
// Rebuilds the drawing from the font's widths and height, with the root texts given ready
// formatted. Coordinates are not limited to 32767 here, so for extreme input the tests at the end
// of the file compare single values instead.
Layout ExpectedLayout(const std::string &equation, int code, const std::vector<std::string> &rootTexts) {
    const Metrics m;
    const int count = static_cast<int>(rootTexts.size());
    Layout layout;
    auto &ops = layout.ops;
    // x runs along the title line: each piece starts 8 pixels after the end of the one before.
    // With a first piece 42 wide, the equation starts at 20 + 42 + 8 = 70.
    int x = 20;
    ops.push_back(Text(x, 12, kBlack, "方程式"));
    x += m.W("方程式") + 8;
    ops.push_back(Text(x, 12, kBlue, equation));
    x += m.W(equation.c_str()) + 8;
    ops.push_back(Text(x, 12, kBlack, "の解"));
    const int titleEnd = x + m.W("の解") + 3;
    ops.push_back(Line(17, 14 + m.H(), titleEnd, 14 + m.H(), kBlack));
    ops.push_back(Line(17, 15 + m.H(), titleEnd, 15 + m.H(), kBlack));
    // Top of the first root line; the others follow 15 pixels apart. With a font 14 high and three
    // roots, y0 is 137, the roots stand at 137, 152 and 167, the panel ends at 190 and the client
    // area is 210 high.
    const int y0 = 113 + m.H() + 10;
    ops.push_back(Box(57, 65, 255, y0 + 15 * count + 8, kBlack));
    ops.push_back(Text(44, 39, kBlack, "結　　果", true));
    ops.push_back(Text(67, 77, kWhite, "・復帰コード ： "));
    // Code 0 is followed by two blanks and the normal ending, any other code by one blank and the
    // warning ending. The blanks count in the width measured for x2 below.
    const std::string codeLine = std::to_string(code) + (code == 0 ? "  （正常終了）" : " （警告的終了）");
    ops.push_back(Text(67 + m.W("・復帰コード ： "), 77, kWhite, codeLine));
    const int x2 = 67 + m.W("・復帰コード ： ") + m.W(codeLine.c_str());
    ops.push_back(Text(67, 94, kWhite, "・解　の　数 ： "));
    ops.push_back(Text(67 + m.W("・解　の　数 ： "), 94, kWhite, std::to_string(count)));
    ops.push_back(Text(67, 113, kWhite, "・解"));
    const int xr = 67 + m.W("・解") + 10;
    for (int i = 0; i < count; ++i) ops.push_back(Text(xr, y0 + 15 * i, kAmber, rootTexts[i]));
    // The wider of the code line and the title decides the width, each with its own margin. If the
    // title ends at 200 and the code line at 260, the width is 325; if they end at 300 and 260, it
    // is 340.
    layout.client = QSize(x2 > titleEnd ? x2 + 65 : titleEnd + 40, y0 + 15 * count + 28);
    return layout;
}

QString Utf8(const char *text) { return QString::fromUtf8(text); }

// ---- The forms as described ----

struct ControlCase {
    const char *name;
    const char *className;
    const char *text;  // caption or initial text
    QRect geometry;
    const char *family;
    int pixelSize;  // points on the 96 dots-per-inch screen: 12 pt = 16 px, 11 pt = 15 px
};
// GoogleTest finds this overload through the type's namespace and prints the row's name in a
// failure message instead of the raw bytes of the struct.
void PrintTo(const ControlCase &row, std::ostream *out) { *out << row.name; }

class MainFormControl : public WindowProgram, public testing::WithParamInterface<ControlCase> {};

// Start is not called, so the values are those of the loaded description, before the start handler
// has changed anything.
TEST_P(MainFormControl, IsAsDescribed) {
    const ControlCase &row = GetParam();
    QWidget *control = form_->Control(row.name);
    ASSERT_NE(control, nullptr);
    // The class name is compared exactly, so a control class derived from the Qt one with its own
    // meta-object would fail here.
    EXPECT_STREQ(control->metaObject()->className(), row.className);
    EXPECT_EQ(forms::ToQString(forms::ControlText(control)), Utf8(row.text));
    EXPECT_EQ(control->geometry(), row.geometry);
    EXPECT_EQ(control->font().family(), Utf8(row.family));
    // QFont gives -1 here when its size was set in points, so this also checks that the form sets
    // sizes in pixels.
    EXPECT_EQ(control->font().pixelSize(), row.pixelSize);
}

// The row's name becomes part of the test's name, which GoogleTest limits to letters, digits and
// underscores. Names must also differ within the table.
INSTANTIATE_TEST_SUITE_P(
    Table, MainFormControl,
    testing::Values(ControlCase{"COMBO1", "QComboBox", "", QRect(49, 35, 182, 22), "ＭＳ Ｐゴシック", 16},
                    ControlCase{"GROUP1", "QGroupBox", "方程式", QRect(21, 14, 231, 91), "MS UI Gothic", 16},
                    ControlCase{"BUTTON1", "QPushButton", "実　行", QRect(63, 70, 60, 24), "MS UI Gothic", 15},
                    ControlCase{"BUTTON2", "QPushButton", "削　除", QRect(147, 70, 60, 24), "MS UI Gothic", 15},
                    ControlCase{"GROUP2", "QGroupBox", "解の範囲", QRect(21, 119, 231, 63), "MS UI Gothic", 16},
                    ControlCase{"TEXT1", "QLabel", "上限", QRect(140, 147, 35, 14), "MS UI Gothic", 16},
                    ControlCase{"TEXT2", "QLabel", "下限", QRect(42, 147, 35, 14), "MS UI Gothic", 16},
                    ControlCase{"EDIT1", "QLineEdit", "10", QRect(175, 147, 48, 18), "ＭＳ Ｐゴシック", 16},
                    ControlCase{"EDIT2", "QLineEdit", "-10", QRect(77, 147, 48, 18), "MS UI Gothic", 15}),
    [](const testing::TestParamInfo<ControlCase> &info) { return std::string(info.param.name); });

TEST_F(WindowProgram, MainFormIsAsDescribed) {
    QWidget *window = form_->Window();
    EXPECT_EQ(form_->Name(), "MAINFORM");
    EXPECT_EQ(window->windowTitle(), Utf8("zerkon-Dorvanサンプル2"));
    // The stored size (the frame around it is the desktop's); the start
    // handler gives the position.
    EXPECT_EQ(window->size(), QSize(290, 246));
    EXPECT_EQ(window->font().family(), Utf8("MS UI Gothic"));
    EXPECT_EQ(window->font().pixelSize(), 12);
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(Combo()->insertPolicy(), QComboBox::NoInsert) << "entries come from the program alone";
    EXPECT_EQ(Combo()->count(), 0);
    // The alignment also carries a vertical flag, so the horizontal one is masked out before the
    // comparison.
    EXPECT_EQ(qobject_cast<QLabel *>(form_->Control("TEXT1"))->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    // This is QLineEdit's own default length, so the description sets no shorter limit.
    EXPECT_EQ(Edit("EDIT1")->maxLength(), 32767);

    auto *menuBar = qobject_cast<QMainWindow *>(window)->menuBar();
    EXPECT_EQ(menuBar->objectName(), "FORMMENU");
    // The menu's help command keeps its place; the plot command stands
    // beside it.
    ASSERT_EQ(menuBar->actions().size(), 2);
    // The order of the two commands matters outside this test too: the screenshot program triggers
    // the plot command by its position, at(1).
    EXPECT_EQ(menuBar->actions().front()->text(), Utf8("ヘルプ(&H)"));
    EXPECT_EQ(menuBar->actions().front()->objectName(), "help");
    EXPECT_EQ(menuBar->actions().front()->menu(), nullptr) << "a command, not a drop-down menu";
    EXPECT_EQ(menuBar->actions().back()->text(), Utf8("グラフ(&G)"));
    EXPECT_EQ(menuBar->actions().back()->menu(), nullptr);
}

TEST_F(WindowProgram, CopyCommandPutsTheFormsPictureOnTheClipboard) {
    Start();
    // An image left by an earlier copy would otherwise pass for the one made here. The size is
    // what is compared, not the pixels.
    QApplication::clipboard()->clear();
    const QList<QAction *> actions = form_->Window()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_TRUE(actions[0]->isSeparator());
    EXPECT_EQ(actions[1]->text(), Utf8("コピー(&Y)"));
    actions[1]->trigger();
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), form_->Window()->size());
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(WindowProgram, TabOrderFollowsTheDescription) {
    const std::vector<QWidget *> stops = {Combo(), form_->Control("BUTTON1"), form_->Control("BUTTON2"),
                                          Edit("EDIT1"), Edit("EDIT2")};
    std::vector<QWidget *> order;
    QWidget *widget = Combo();
    // The focus chain is a ring that also holds labels, group boxes and inner widgets, so widgets
    // not in stops are passed over and a stop is taken once. The limit of 100 steps ends the loop
    // when a stop is missing from the ring. EDIT1 comes before EDIT2 although it stands to its
    // right.
    for (int step = 0; step < 100 && order.size() < stops.size(); ++step, widget = widget->nextInFocusChain())
        if (std::find(stops.begin(), stops.end(), widget) != stops.end() &&
            std::find(order.begin(), order.end(), widget) == order.end())
            order.push_back(widget);
    EXPECT_EQ(order, stops);
}

// ---- Start ----

TEST_F(WindowProgram, StartWithoutListFile) {
    Start();
    QApplication::processEvents();
    EXPECT_EQ(Combo()->count(), 0);
    // Both bounds agree with the fields' initial texts. EDIT2 holds the lower bound and EDIT1 the
    // upper one, which is easily mixed up when a test sets them.
    EXPECT_EQ(window::State().xlow, -10.0);
    EXPECT_EQ(window::State().xhigh, 10.0);
    EXPECT_EQ(window::State().listFileName, "DvEquation.txt");
    EXPECT_EQ(form_->OuterGeometry().topLeft(), QPoint(150, 100));
    EXPECT_EQ(form_->Window()->size(), QSize(290, 246));
    EXPECT_EQ(forms::FontHeight(Combo()), 13);
    EXPECT_EQ(Combo()->font().family(), Utf8("ＭＳ Ｐゴシック"));
    // The lines are 500 long in a window 290 wide, so they cross its full width and the rest is
    // cut off.
    EXPECT_EQ(Describe(form_->Drawing()),
              (std::vector<std::string>{Line(0, 0, 500, 0, QColor(0x80, 0x80, 0x80)), Line(0, 1, 500, 1, kWhite)}));
    EXPECT_TRUE(boxes_.empty());
}

// ---- Runs ----

TEST_F(WindowProgram, RunWithThreeRootsDrawsTheResultForm) {
    Start();
    Run("x^3-3*x+1");
    // Lets the pending show, move and paint events run before geometry and pixels are read.
    QApplication::processEvents();
    EXPECT_EQ(window::State().returnCode, 0);
    EXPECT_EQ(window::State().rootCount, 3);
    ASSERT_NE(Result(), nullptr);
    EXPECT_TRUE(Result()->IsOpen());
    EXPECT_EQ(Result()->Window()->windowTitle(), Utf8("Dorvanサンプル2-結果"));
    EXPECT_EQ(Result()->Client()->font().pixelSize(), 14);

    // 2 cos 160°, 2 cos 80°, 2 cos 40°, as near as the search's tolerance
    // puts them, in the number pattern; the non-negative ones with one
    // more blank.
    const double *roots = window::State().roots;
    // With x = 2 cos t, x^3-3*x equals 2 cos 3t, so a root needs cos 3t = -1/2. The angles 160°,
    // 80° and 40° give 480°, 240° and 120°, which fit, and the roots in ascending order are about
    // -1.879, 0.347 and 1.532.
    const double pi = std::acos(-1.0);
    EXPECT_NEAR(roots[0], 2 * std::cos(160 * pi / 180), 1e-3);
    EXPECT_NEAR(roots[1], 2 * std::cos(80 * pi / 180), 1e-3);
    EXPECT_NEAR(roots[2], 2 * std::cos(40 * pi / 180), 1e-3);
    // The texts are made from the roots the run stored, not from the exact values, because the
    // last digits depend on the search. The pattern gives four places before the point: "  -1" for
    // the first root and "   0" for the second, which then gets its extra blank.
    const std::vector<std::string> texts = {forms::FormatNumber(roots[0], "####.#####"),
                                            " " + forms::FormatNumber(roots[1], "####.#####"),
                                            " " + forms::FormatNumber(roots[2], "####.#####")};
    EXPECT_EQ(texts[0].substr(0, 6), "  -1.8");
    EXPECT_EQ(texts[1].substr(0, 7), "    0.3");
    EXPECT_EQ(texts[2].substr(0, 7), "    1.5");
    const Layout expected = ExpectedLayout("x^3-3*x+1", 0, texts);
    EXPECT_EQ(Describe(Result()->Drawing()), expected.ops);
    EXPECT_EQ(Result()->ClientSize(), expected.client);
    const QRect main = form_->OuterGeometry();
    EXPECT_EQ(Result()->OuterGeometry().topLeft(), QPoint(main.left() + main.width() - 20, main.top() + main.height() - 20));

    // What a user sees: light grey around the black panel.
    const QImage picture = Result()->Client()->grab().toImage();
    // The point (3, 3) lies outside the panel, which starts at 57,65, and before the title at
    // 20,12. The point (250, 70) lies inside the panel but above its first text at 77, so neither
    // hits a letter.
    EXPECT_EQ(picture.pixelColor(3, 3), kLightGrey);
    EXPECT_EQ(picture.pixelColor(250, 70), kBlack);

    EXPECT_EQ(Entries(), std::vector<std::string>{"x^3-3*x+1"});
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(WindowProgram, RunWithoutRootShowsTheBoxAfterTheResultForm) {
    Start();
    Run("x^2+1");
    EXPECT_EQ(window::State().returnCode, 0);
    ASSERT_NE(Result(), nullptr);
    // Without roots the panel still has its "・解" line and ends 8 pixels below y0.
    const Layout expected = ExpectedLayout("x^2+1", 0, {});
    EXPECT_EQ(Describe(Result()->Drawing()), expected.ops);
    EXPECT_EQ(Result()->ClientSize(), expected.client);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, Utf8("解の数が０"));
    EXPECT_EQ(boxes_[0].text, Utf8("解の下限値、上限値を変更するか方程式に解が存在するかどうかを調べて下さい。"));
    EXPECT_EQ(boxes_[0].buttons, forms::Buttons::Ok);
    EXPECT_EQ(boxes_[0].icon, forms::Icon::Exclamation);
    EXPECT_TRUE(boxes_[0].resultFormOpen);
    EXPECT_EQ(boxes_[0].resultDrawCount, expected.ops.size()) << "the result is drawn before the box";
    // A run that finds no root still counts as completed, so its equation enters the list; a fatal
    // one does not.
    EXPECT_EQ(Entries(), std::vector<std::string>{"x^2+1"});
}

TEST_F(WindowProgram, WarningCodeIsAWarningEndWithTheRootsFound) {
    Start();
    // Setting the text is enough to change the bound, as no button has to confirm it. The root is
    // 0.75, since sqrt(0.25) is 0.5, and the upper bound 1 is the last point where the square root
    // has a value.
    Edit("EDIT2")->setText("0");
    Edit("EDIT1")->setText("1");
    Run("sqrt(1-x)-0.5");
    EXPECT_EQ(window::State().returnCode, 10);
    ASSERT_NE(Result(), nullptr);
    EXPECT_EQ(Describe(Result()->Drawing()), ExpectedLayout("sqrt(1-x)-0.5", 10, {"    0.75000"}).ops);
    EXPECT_TRUE(boxes_.empty()) << "the library shows no box for the search's warnings";
    EXPECT_EQ(Entries(), std::vector<std::string>{"sqrt(1-x)-0.5"});
}

TEST_F(WindowProgram, ReopenedResultFormIsLoadedAgainAndPlaced) {
    Start();
    Run("x^3-3*x+1");
    ASSERT_NE(Result(), nullptr);
    // Closing hides the form but leaves its object in the state, which is why IsOpen can still be
    // asked. The next run must open it again with background, drawing and position in place, and
    // without anything left from the first equation.
    Result()->Window()->close();
    EXPECT_FALSE(Result()->IsOpen());
    Run("x-1");
    ASSERT_NE(Result(), nullptr);
    EXPECT_TRUE(Result()->IsOpen());
    QApplication::processEvents();
    EXPECT_EQ(Result()->Client()->grab().toImage().pixelColor(3, 3), kLightGrey);
    EXPECT_EQ(Describe(Result()->Drawing()), ExpectedLayout("x-1", 0, {"    1.00000"}).ops);
    const QRect main = form_->OuterGeometry();
    // QRect's right() is left + width - 1, so the 1 is added back. The corner is the same as in
    // the three-root test, 20 pixels inside the main form's lower right corner.
    EXPECT_EQ(Result()->OuterGeometry().topLeft(), QPoint(main.right() + 1 - 20, main.bottom() + 1 - 20));
}

struct FatalCase {
    const char *name;
    const char *equation;
    const char *lower;
    const char *upper;
    int code;
};
void PrintTo(const FatalCase &row, std::ostream *out) { *out << row.name; }

class FatalRun : public WindowProgram, public testing::WithParamInterface<FatalCase> {};

// The first run completes and leaves a drawing and an entry. The second one fails, and both must
// still be those of the first.
TEST_P(FatalRun, ChangesNothing) {
    Start();
    Run("x-1");
    ASSERT_NE(Result(), nullptr);
    const std::vector<std::string> before = Describe(Result()->Drawing());

    Edit("EDIT2")->setText(GetParam().lower);
    Edit("EDIT1")->setText(GetParam().upper);
    Run(GetParam().equation);
    EXPECT_EQ(window::State().returnCode, GetParam().code);
    // One box in all means that the first run showed none and that the box for zero roots does not
    // follow the fatal one.
    ASSERT_EQ(boxes_.size(), 1u) << "the library's box alone";
    EXPECT_EQ(boxes_[0].caption, Utf8("致命的エラー"));
    EXPECT_TRUE(boxes_[0].text.contains(QString::number(GetParam().code)));
    EXPECT_EQ(Describe(Result()->Drawing()), before);
    EXPECT_EQ(Entries(), std::vector<std::string>{"x-1"});
}

// In EqualBounds the lower text "abc" is read as 0, which equals the upper bound, and this gives
// the same code 101 as 20 over 10. The other two rows keep the usual bounds, so the equation alone
// is at fault.
INSTANTIATE_TEST_SUITE_P(Table, FatalRun,
                         testing::Values(FatalCase{"EmptyEquation", "", "-10", "10", 109},
                                         FatalCase{"BoundsNotInOrder", "x", "20", "10", 101},
                                         FatalCase{"EqualBounds", "x", "abc", "0", 101},
                                         FatalCase{"UnknownName", "foo(x)", "-10", "10", 100}),
                         [](const testing::TestParamInfo<FatalCase> &info) { return std::string(info.param.name); });

TEST_F(WindowProgram, FatalFirstRunLoadsNoResultForm) {
    Start();
    Run("");
    // The result form does not exist until a run completes, so code that uses it must expect a
    // null pointer.
    EXPECT_EQ(Result(), nullptr);
    EXPECT_EQ(Combo()->count(), 0);
}

TEST_F(WindowProgram, EquationIsAppendedOnceAndVariantsAreNewEntries) {
    Start();
    // Six runs leave four entries: the second repeats the first, and the sixth repeats it again
    // with others in between, so the whole list is searched and not just its last entry. Letter
    // case and blanks, even one at the end, make a new entry.
    for (const char *equation : {"x^3-3*x+1", "x^3-3*x+1", "X^3-3*x+1", "x^3 -3*x+1", "x^3-3*x+1 ", "x^3-3*x+1"})
        Run(equation);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"x^3-3*x+1", "X^3-3*x+1", "x^3 -3*x+1", "x^3-3*x+1 "}));
    EXPECT_EQ(Combo()->currentText(), Utf8("x^3-3*x+1")) << "appending leaves the text as it is";
}

// ---- Delete ----

class Delete : public WindowProgram {
protected:
    // The base set-up comes first because it enters the fresh folder and loads the form that Start
    // needs. The file must be written before Start, since the start handler reads it. Binary mode
    // keeps the line ends exactly as given.
    void SetUp() override {
        WindowProgram::SetUp();
        std::ofstream(FilePath("DvEquation.txt"), std::ios::binary) << "a\r\nb\r\nc\r\n";
        Start();
    }
};

TEST_F(Delete, YesRemovesTheSelectedEntryAndKeepsTheText) {
    Combo()->setCurrentIndex(1);
    // The answer is queued before the click because the box is answered while the click is still
    // being handled. With an empty queue a Yes/No box gets No.
    answers_.push_back(forms::Answer::Yes);
    Click("BUTTON2");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, Utf8("方程式の削除"));
    EXPECT_EQ(boxes_[0].text, Utf8("方程式 b を削除しますか"));
    EXPECT_EQ(boxes_[0].buttons, forms::Buttons::YesNo);
    EXPECT_EQ(boxes_[0].icon, forms::Icon::Question);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"a", "c"}));
    // The field keeps "b" although its entry is gone, so a deleted equation can still be run
    // again.
    EXPECT_EQ(Combo()->currentText(), Utf8("b"));
}

TEST_F(Delete, NoKeepsTheList) {
    // No entry is chosen here, yet the question comes: the start handler leaves one selected.
    answers_.push_back(forms::Answer::No);
    Click("BUTTON2");
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(Delete, NothingSelectedAsksNothing) {
    Combo()->setCurrentIndex(-1);
    Click("BUTTON2");
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(Entries().size(), 3u);
}

TEST_F(WindowProgram, DeleteWithEmptyListAsksNothing) {
    Start();
    Click("BUTTON2");
    EXPECT_TRUE(boxes_.empty());
}

// ---- Bound fields ----

struct FieldCase {
    const char *name;
    const char *text;
    double value;
};
void PrintTo(const FieldCase &row, std::ostream *out) { *out << row.name; }

class BoundField : public WindowProgram, public testing::WithParamInterface<FieldCase> {};

// The fields are set one after the other, so the check of xlow in between shows that EDIT1 leaves
// the lower bound alone.
TEST_P(BoundField, SetsItsBound) {
    Start();
    Edit("EDIT1")->setText(GetParam().text);
    EXPECT_EQ(window::State().xhigh, GetParam().value);
    EXPECT_EQ(window::State().xlow, -10.0);
    Edit("EDIT2")->setText(GetParam().text);
    EXPECT_EQ(window::State().xlow, GetParam().value);
    EXPECT_TRUE(boxes_.empty());
}

// &H10 is hexadecimal, 1*16 + 0 = 16, and &O17 is octal, 1*8 + 7 = 15. Text that is no number
// gives 0, and a number too large for a double ends at DBL_MAX instead of infinity. Each value can
// be held exactly, so the test may compare with equality.
INSTANTIATE_TEST_SUITE_P(Table, BoundField,
                         testing::Values(FieldCase{"Letters", "abc", 0.0}, FieldCase{"Negative", "-10", -10.0},
                                         FieldCase{"Hex", "&H10", 16.0}, FieldCase{"Octal", "&O17", 15.0},
                                         FieldCase{"Decimal", "2.5", 2.5}, FieldCase{"Empty", "", 0.0},
                                         FieldCase{"Huge", "1e999", DBL_MAX}),
                         [](const testing::TestParamInfo<FieldCase> &info) { return std::string(info.param.name); });

TEST_F(WindowProgram, UpperBoundThatIsNoNumberSearchesUpToZero) {
    Start();
    // The text is read as 0 and the lower bound stays at -10. The root -5 of x+5 lies in that
    // range, while the root 5 of x-5 does not and brings up the box for zero roots.
    Edit("EDIT1")->setText("abc");
    Run("x+5");
    EXPECT_EQ(window::State().rootCount, 1);
    // The roots are drawn last, so the last operation is the text of the single root. A negative
    // root gets no extra blank.
    EXPECT_EQ(Describe(Result()->Drawing()).back(), ExpectedLayout("x+5", 0, {"  -5.00000"}).ops.back());
    Run("x-5");
    EXPECT_EQ(window::State().rootCount, 0);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, Utf8("解の数が０"));
}

TEST_F(WindowProgram, HugeBoundsEndInTheLibrarysBox) {
    Start();
    Edit("EDIT1")->setText("1e999");
    Edit("EDIT2")->setText("-" + QString(400, '9'));
    Run("x");
    // The exact code is left open. The fatal codes expected in this file are 100 or more and the
    // warning is 10, so 100 parts the two.
    EXPECT_GE(window::State().returnCode, 100);
    EXPECT_EQ(Result(), nullptr);
}

// ---- The library ----

struct LibraryCase {
    // The last field is text that the message must contain, so that the user learns what is
    // missing.
    const char *name;
    const char *library;
    const char *mentions;
};
void PrintTo(const LibraryCase &row, std::ostream *out) { *out << row.name; }

class MissingLibrary : public WindowProgram, public testing::WithParamInterface<LibraryCase> {};

TEST_P(MissingLibrary, GivesAMessageAndTheProgramGoesOn) {
    forms::SetLibraryFolderForTesting(ZERKON_STUB_DIR);
    Start();
    // The name is replaced after Start and still takes effect, because the run itself looks the
    // library up.
    window::State().library = GetParam().library;
    Run("x-1");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, Utf8("致命的エラー"));
    EXPECT_TRUE(boxes_[0].text.contains(GetParam().mentions)) << boxes_[0].text.toStdString();
    EXPECT_EQ(Result(), nullptr);
    EXPECT_EQ(Combo()->count(), 0);
    // Pressed again, it says so again.
    Run("x-1");
    EXPECT_EQ(boxes_.size(), 2u);
}

// The first row names a file that is to be missing, the second a library without the function. The
// comparison heeds letter case, so "Brent" cannot be matched by the file name stub_no_brent.dll.
INSTANTIATE_TEST_SUITE_P(Table, MissingLibrary,
                         testing::Values(LibraryCase{"NoLibrary", "NoSuchLibrary.dll", "NoSuchLibrary.dll"},
                                         LibraryCase{"NoBrent", "stub_no_brent.dll", "Brent"}),
                         [](const testing::TestParamInfo<LibraryCase> &info) { return std::string(info.param.name); });

// ---- Layouts beyond the 16-bit range ----

TEST_F(WindowProgram, CountBeyondTheRootListDrawsOnlyTheList) {
    forms::SetLibraryFolderForTesting(ZERKON_STUB_DIR);
    Start();
    window::State().library = "stub_brent_count_too_big.dll";
    Run("x");
    ASSERT_NE(Result(), nullptr);
    int amber = 0;
    for (const forms::DrawOp &op : Result()->Drawing()) {
        // Amber is used for root texts alone, so this counts the roots drawn, however many the
        // library reports.
        if (op.colour == kAmber) ++amber;
        if (op.kind == forms::DrawOp::Kind::Box) {
            // This is the largest signed 16-bit number. The panel's lower edge and the client
            // height stop there instead of growing with the reported count.
            EXPECT_EQ(op.y2, 32767);
        }
    }
    EXPECT_EQ(amber, window::kRootListSize);
    EXPECT_EQ(Result()->ClientSize().height(), 32767);
}

TEST_F(WindowProgram, EquationThousandsOfPixelsWideStaysInRange) {
    Start();
    const std::string equation(5000, 'x');
    // The outcome is shown directly, without a search, because 5000 letters are wanted for their
    // width and not as an equation to solve.
    window::ShowOutcome(*form_, window::State().resultForm, equation, 0, 0, window::State().roots);
    ASSERT_NE(Result(), nullptr);
    const auto &ops = Result()->Drawing();
    const std::vector<std::string> lines = Describe(ops);
    // Operation 2 is the text after the equation, whose start would lie past the limit; rfind with
    // position 0 tests how the line begins. Operation 3 is the first underline, which starts at 17
    // as usual and has its end held at 32767.
    EXPECT_EQ(lines[2].rfind("Text 32767,12 ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], Line(17, 14 + Metrics().H(), 32767, 14 + Metrics().H(), kBlack));
    EXPECT_EQ(Result()->ClientSize().width(), 32767);
    // Lets the form paint itself with these extreme coordinates before the test ends.
    QApplication::processEvents();
}

// ---- The whole program: start, a run, close, end ----

// ---- Typing in the equation's field ----

// Types text into COMBO1's field key by key, as a user would: in the
// active window, with the keyboard in the field.
void TypeInto(QComboBox *combo, const QString &text) {
    QLineEdit *field = combo->lineEdit();
    // Qt gives the keyboard to a widget in the active window, so the window is activated first and
    // the events are processed before the focus is checked.
    combo->window()->activateWindow();
    field->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(field->hasFocus());
    for (const QChar c : text) {
        // The key code is 0 and the character travels as the event's text, which is what the line
        // edit inserts. Signs such as ^ therefore need no key or modifier of their own.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

struct TypedCase {
    const char *name;
    const char *stored;  // the list at start
    const char *typed;
    std::vector<std::string> entries;  // the list after the run
};
void PrintTo(const TypedCase &row, std::ostream *out) { *out << row.name; }

class TypedEquation : public WindowProgram, public testing::WithParamInterface<TypedCase> {};

// What is typed is what runs and what the list keeps: nothing is completed
// from the list, and letter case is never matched to a stored entry.
TEST_P(TypedEquation, RunsAsTyped) {
    const TypedCase &row = GetParam();
    std::ofstream(FilePath("DvEquation.txt"), std::ios::binary) << row.stored << "\r\n";
    Start();
    // Start puts a stored entry into the field, and without this the typed text would be added to
    // it.
    Combo()->setEditText("");
    TypeInto(Combo(), Utf8(row.typed));
    EXPECT_EQ(Combo()->currentText(), Utf8(row.typed));
    // A mouse click on the button takes the keyboard from the field first:
    // the field's editing is finished there.
    form_->Control("BUTTON1")->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(Combo()->currentText(), Utf8(row.typed));
    // click() does not move the focus by itself, which is why the focus was moved to the button
    // beforehand.
    Click("BUTTON1");
    EXPECT_EQ(window::State().equation, row.typed);
    EXPECT_EQ(Entries(), row.entries);
}

// By default an editable QComboBox completes from its entries and ignores case. That would turn
// the first row's text into the longer stored one and the second row's into the stored spelling.
// The third row shows that an exact match adds no entry.
INSTANTIATE_TEST_SUITE_P(
    Table, TypedEquation,
    testing::Values(TypedCase{"PrefixOfAStoredEntry", "x^3-3*x+1", "x^3-3*x", {"x^3-3*x+1", "x^3-3*x"}},
                    TypedCase{"OtherLetterCase", "x^3-3*x+1", "X^3-3*X+1", {"x^3-3*x+1", "X^3-3*X+1"}},
                    TypedCase{"SameAsStored", "x^3-3*x+1", "x^3-3*x+1", {"x^3-3*x+1"}}),
    [](const testing::TestParamInfo<TypedCase> &info) { return std::string(info.param.name); });

// After a run the result form is open, and the main form is the active
// window again with the keyboard in the equation's field.
TEST_F(WindowProgram, RunGivesTheKeyboardBackToTheEquation) {
    Start();
    QApplication::processEvents();
    Run("x^3-3*x+1");
    QApplication::processEvents();
    ASSERT_NE(Result(), nullptr);
    EXPECT_TRUE(Result()->IsOpen());
    EXPECT_EQ(QApplication::activeWindow(), form_->Window());
    QWidget *focus = QApplication::focusWidget();
    // An editable combo box passes its focus on to its line edit, so either widget counts as the
    // equation's field.
    EXPECT_TRUE(focus == Combo() || focus == Combo()->lineEdit());
}

// ---- Without a display ----

// An environment variable unset for the life of the object.
class UnsetVariable {
public:
    explicit UnsetVariable(const char *name) : name_(name) {
        // The value is copied before unsetenv, after which the pointer from getenv can no longer
        // be relied on.
        if (const char *value = std::getenv(name)) saved_ = value;
        unsetenv(name);
    }
    ~UnsetVariable() {
        // A variable that was not set at the start stays unset; one that was set, even to an empty
        // text, is restored.
        if (saved_.has_value()) setenv(name_, saved_->c_str(), 1);
    }

private:
    const char *name_;
    std::optional<std::string> saved_;
};

TEST(WindowWithoutDisplay, SaysItNeedsOneAndEnds) {
    // Qt picks its platform from these variables, and the child process inherits the environment.
    // They must be unset before the program is started and stay so until it has ended. A separate
    // process is needed because this one already runs its own QApplication.
    UnsetVariable platform("QT_QPA_PLATFORM");
    UnsetVariable x11("DISPLAY");
    UnsetVariable wayland("WAYLAND_DISPLAY");
    const testutil::ProgramRun run = testutil::RunProgram(testutil::BinFolder() + "zerkon-window");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.status, -1) << "it ran on without a display";
    EXPECT_NE(run.err.find("画面がありません"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
}

TEST_F(WindowProgram, RunsFromStartToEnd) {
    std::ofstream(FilePath("DvEquation.txt"), std::ios::binary) << "x^2-2\r\n";
    // The timer fires once RunMainForm is processing events, by which time the start handler has
    // run. Closing the window there ends the loop, so RunMainForm can return.
    QTimer::singleShot(0, form_->Window(), [this] {
        EXPECT_EQ(Combo()->currentText(), Utf8("x^2-2")) << "the start handler loaded the list";
        Run("x^3-3*x+1");
        form_->Window()->close();
    });
    EXPECT_EQ(forms::RunMainForm(*form_), 0);
    // The file is read after RunMainForm has returned, when the list has been written back. The
    // stored entry stays first, the new one follows, and both end in CR LF, which binary mode
    // leaves visible.
    std::ifstream in(FilePath("DvEquation.txt"), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), "x^2-2\r\nx^3-3*x+1\r\n");
}

}  // namespace
}  // namespace zerkon::testwindow
