// The plot form against the real forms and the real library, offscreen:
// what the grabbed plot shows at the pixels of the roots and poles, the
// list and its copy, reading the plot, and the window's long work.
#include "long_work.h"
#include "plot_form.h"
#include "window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <sstream>

namespace zerkon::testwindow {
namespace {

namespace plot = zerkon::plot;
constexpr double kPi = std::numbers::pi;

QString Utf8(const char *text) { return QString::fromUtf8(text); }

// Everything is reached through the window:: accessors at the time of the call, so a helper sees
// the plot form as it is at that moment. View(), Picture() and InPlotForm() dereference what they
// get and need a plot form that has been opened, by PlotRun() or ChooseGraph().
class PlotForm : public WindowProgram {
protected:
    // Sets the bounds, solves the equation with 実　行 and chooses グラフ.
    void PlotRun(const char *equation, const char *low, const char *high) {
        Start();
        // EDIT2 takes the lower bound and EDIT1 the upper one, the reverse of what their numbers
        // suggest. Both are filled in before Run() so that the search sees them.
        Edit("EDIT2")->setText(low);
        Edit("EDIT1")->setText(high);
        Run(equation);
        ChooseGraph();
    }
    // The entry is picked by its place in the menu bar, so an action put before it would make
    // these tests trigger something else.
    void ChooseGraph() { qobject_cast<QMainWindow *>(form_->Window())->menuBar()->actions().at(1)->trigger(); }

    QWidget *View() { return window::PlotFormView(); }
    // A reference to the live picture: zooming or a new run changes what it shows. Tests that need
    // an earlier state copy the view out first.
    const plot::Picture &Picture() { return *window::PlotFormPicture(); }

    QImage Grab() {
        // Pending layout, resize and paint events are delivered first, so that the grab has the
        // size PixelOf() computes with.
        QApplication::processEvents();
        return View()->grab().toImage();
    }
    // Where the plot puts a point of the data.
    QPoint PixelOf(double x, double y) {
        // The expected place comes from the widget's present size and view rather than from fixed
        // numbers, so it holds for whatever size the form opens with.
        const QRect area = plot::ComputeLayout(View()->rect(), Picture().view).plotArea;
        return plot::ToPixel(area, Picture().view, x, y).toPoint();
    }
    QRect PlotArea() { return plot::ComputeLayout(View()->rect(), Picture().view).plotArea; }

    // Lets the events of `milliseconds` happen (the plot samples again once
    // its view rests).
    static void Settle(int milliseconds = 300) {
        // Works by elapsed time, not by waiting for one event: processEvents() returns as soon as
        // nothing is pending, so it is called again until the time is up.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    template <typename Widget>
    Widget *InPlotForm() {
        // Without an object name findChild() gives the first child of that type, or null. A second
        // label or tree in the form would make the choice depend on child order.
        return window::PlotFormWindow()->findChild<Widget *>();
    }
};

// ---- What the plot shows, at computed pixels ----

struct MarkerRow {
    const char *name;
    const char *equation;
    const char *low, *high;
    std::vector<double> roots;  // the true roots
    // One colour for the whole row, so a row cannot mix roots that cross with roots that touch.
    QColor marker;
    // Places that must be shaded and must carry no marker; an empty list skips these checks.
    std::vector<double> poles;
};
// GoogleTest finds this by argument-dependent lookup and prints a failing row by its name instead
// of dumping its bytes.
void PrintTo(const MarkerRow &row, std::ostream *out) { *out << row.name; }

class PlotMarkers : public PlotForm, public testing::WithParamInterface<MarkerRow> {};

TEST_P(PlotMarkers, AtTheirPixels) {
    const MarkerRow &row = GetParam();
    PlotRun(row.equation, row.low, row.high);
    ASSERT_NE(window::PlotFormWindow(), nullptr);
    EXPECT_TRUE(window::PlotFormWindow()->isVisible());
    const QImage image = Grab();
    // The counts must agree exactly, so a pole taken for a root fails here before any pixel is
    // looked at.
    ASSERT_EQ(static_cast<int>(Picture().all.roots.size()), static_cast<int>(row.roots.size()));
    for (double root : row.roots)
        EXPECT_EQ(image.pixelColor(PixelOf(root, 0)).rgb(), row.marker.rgb()) << "root " << root;

    const QRect area = PlotArea();
    for (double pole : row.poles) {
        // Supplies the column of the pole for the shade check and the centre of the square
        // searched for markers.
        const QPoint onAxis = PixelOf(pole, 0);
        // The band is shaded over the whole height, beside the steep curve.
        for (int y : {area.top() + area.height() / 4, area.bottom() - area.height() / 4}) {
            int shaded = 0;
            for (int dx = -plot::kBreakBandWidth / 2; dx <= plot::kBreakBandWidth / 2; ++dx)
                shaded += image.pixelColor(onAxis.x() + dx, y).rgb() == plot::kPoleShade.rgb();
            // Two pixels of the band's width are enough, because the curve may cover part of the
            // band near the pole.
            EXPECT_GE(shaded, 2) << "pole " << pole << " at height " << y;
        }
        // No root marker there.
        for (int dx = -plot::kMarkerRadius - 2; dx <= plot::kMarkerRadius + 2; ++dx)
            for (int dy = -plot::kMarkerRadius - 2; dy <= plot::kMarkerRadius + 2; ++dy) {
                const QRgb pixel = image.pixel(onAxis + QPoint(dx, dy));
                // Both marker colours are ruled out, since a pole could be mistaken for either
                // kind of root. ASSERT stops at the first bad pixel instead of reporting a whole
                // square of them.
                ASSERT_NE(pixel, plot::kCrossingColour.rgb()) << "pole " << pole;
                ASSERT_NE(pixel, plot::kTouchingColour.rgb()) << "pole " << pole;
            }
    }
    // The curve is drawn: pixels of its dark blue, blended by the smoothing
    // of its edges.
    int curve = 0;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            // White and greys have equal red and blue and fail the first condition; the limit on
            // red leaves out pale tints. A pixel of (90, 90, 160) counts, one of (200, 200, 255)
            // does not.
            curve += pixel.blue() > pixel.red() + 40 && pixel.red() < 160;
        }
    // Asks for more pixels than half the columns, so a few stray blue pixels do not pass for a
    // curve: an area 600 wide needs over 300.
    EXPECT_GT(curve, area.width() / 2);
}

// With x = 2*cos(t), x^3-3*x equals 2*cos(3*t), so the cubic is zero where cos(3*t) = -1/2. That
// gives t = 40, 80 and 160 degrees, the angles used in the table.
const double kDegree = kPi / 180;

// cos(x)+1 is zero at odd multiples of π; 3π is about 9.42 and lies within the bounds, 5π is about
// 15.7 and does not, which leaves four. Between 1 and 4 tan(x) has its pole at about 1.571 and its
// root at about 3.142.
INSTANTIATE_TEST_SUITE_P(
    Equations, PlotMarkers,
    testing::Values(MarkerRow{"CubicCrosses",
                              "x^3-3*x+1",
                              "-10",
                              "10",
                              {2 * std::cos(160 * kDegree), 2 * std::cos(80 * kDegree), 2 * std::cos(40 * kDegree)},
                              plot::kCrossingColour,
                              {}},
                    MarkerRow{"CosinePlusOneTouches",
                              "cos(x)+1",
                              "-10",
                              "10",
                              {-3 * kPi, -kPi, kPi, 3 * kPi},
                              plot::kTouchingColour,
                              {}},
                    MarkerRow{"TangentsPoleIsShadedNotARoot", "tan(x)", "1", "4", {kPi}, plot::kCrossingColour,
                              {kPi / 2}}),
    [](const testing::TestParamInfo<MarkerRow> &info) { return std::string(info.param.name); });

TEST_F(PlotForm, TheBrentScansRootsShowFaintlyWhereTheyDiffer) {
    // 実　行 stops at its tenth root of 63.
    PlotRun("sin(10*x)", "-10", "10");
    ASSERT_TRUE(Picture().showScanned);
    // The roots are the multiples of π/10. The 31st is about 9.74 and the 32nd about 10.05, so
    // there are 31 on each side and zero, 63 in all, against ten here.
    ASSERT_EQ(Picture().scanned.size(), 10u);
    const QImage image = Grab();
    // Inside the faint triangle below the axis, beside the steep curve.
    const QColor expected = [] {
        const QColor &c = plot::kScannedColour;
        const double a = c.alphaF();
        // The translucent colour laid over a white background: each channel is c*a + (1-a). A
        // channel of 0.2 at an alpha of 0.25 would show as 0.8.
        return QColor::fromRgbF(c.redF() * a + (1 - a), c.greenF() * a + (1 - a), c.blueF() * a + (1 - a));
    }();
    for (double root : Picture().scanned) {
        // Pixel y grows downward, so this point lies below the root's ordinary marker. The checks
        // allow a difference of 3 per channel for rounding in the blend.
        const QColor pixel = image.pixelColor(PixelOf(root, 0) + QPoint(2, plot::kMarkerRadius + 9));
        EXPECT_NEAR(pixel.red(), expected.red(), 3) << root;
        EXPECT_NEAR(pixel.green(), expected.green(), 3) << root;
        EXPECT_NEAR(pixel.blue(), expected.blue(), 3) << root;
    }
    EXPECT_TRUE(InPlotForm<QLabel>()->text().contains(Utf8("全解探索と異なります")));

    // Where they agree, nothing faint is drawn.
    Run("x^3-3*x+1");
    // The open plot was updated by the run itself; the menu is not chosen again.
    EXPECT_FALSE(Picture().showScanned);
}

// ---- The list beside the plot ----

TEST_F(PlotForm, TheCopiedListParsesBackToTheSameDoubles) {
    PlotRun("sin(10*x)", "-10", "10");
    auto *list = InPlotForm<QTreeWidget>();
    ASSERT_EQ(list->topLevelItemCount(), 63);
    EXPECT_EQ(list->topLevelItem(0)->text(1), Utf8("符号が変わる"));
    // Emptied first so that text left from before cannot pass for the copy. If no button matched
    // the caption below, no line would be read and the final count would fail.
    QApplication::clipboard()->clear();
    for (QPushButton *button : window::PlotFormWindow()->findChildren<QPushButton *>())
        if (button->text() == Utf8("コピー(&C)")) button->click();
    std::istringstream lines(QApplication::clipboard()->text().toStdString());
    std::string line;
    size_t i = 0;
    while (std::getline(lines, line)) {
        // Must stop the test, not just report: the next lines index the roots with i.
        ASSERT_LT(i, Picture().all.roots.size());
        const double value = std::strtod(line.c_str(), nullptr);
        // Compares the bits, which is stricter than ==: it would also tell 0.0 from -0.0, and zero
        // is one of these roots.
        EXPECT_EQ(std::memcmp(&value, &Picture().all.roots[i].x, sizeof value), 0) << line;
        EXPECT_EQ(QString::fromStdString(line), list->topLevelItem(static_cast<int>(i))->text(0));
        ++i;
    }
    EXPECT_EQ(i, 63u);
}

TEST_F(PlotForm, MoreRootsThanTheListHoldsShowsWarning30) {
    // The roots lie π/100 apart, about 0.0314, which makes 1274 of them from 0 to 40.
    PlotRun("sin(100*x)", "0", "40");
    EXPECT_EQ(Picture().all.code, plot::kMoreRootsThanListCode);
    EXPECT_EQ(InPlotForm<QTreeWidget>()->topLevelItemCount(), plot::kRootListCapacity);
    EXPECT_TRUE(InPlotForm<QLabel>()->text().contains(Utf8("警告 30"))) << InPlotForm<QLabel>()->text().toStdString();
}

TEST_F(PlotForm, SearchCutShortByItsBudgetShowsWarning31) {
    // sin(1/x) has roots without end toward 0: the search stops at its
    // budget there and says that the list may be short.
    PlotRun("sin(1/x)", "-1", "1");
    EXPECT_EQ(Picture().all.code, plot::kBudgetReachedCode);
    // Only a non-empty list is asked for, as the number found depends on where the budget ran out.
    EXPECT_GT(InPlotForm<QTreeWidget>()->topLevelItemCount(), 0);
    EXPECT_TRUE(InPlotForm<QLabel>()->text().contains(Utf8("警告 31"))) << InPlotForm<QLabel>()->text().toStdString();
}

TEST_F(PlotForm, TouchingRootsAreListedAsTouching) {
    PlotRun("cos(x)+1", "-10", "10");
    auto *list = InPlotForm<QTreeWidget>();
    ASSERT_EQ(list->topLevelItemCount(), 4);
    // cos(x)+1 is never negative, so these roots have no change of sign around them.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list->topLevelItem(i)->text(1), Utf8("0 に接する"));
    EXPECT_TRUE(InPlotForm<QLabel>()->text().contains(Utf8("解 4 個")));
}

// ---- When it opens and what it follows ----

TEST_F(PlotForm, WithoutACompletedRunItSaysSoAndOpensNothing) {
    Start();
    Run("x+");  // refused by the library: not a completed run
    // The refused run already shows one box. Counting it here makes sure that the second one comes
    // from choosing the graph.
    ASSERT_EQ(boxes_.size(), 1u);
    ChooseGraph();
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[1].caption, Utf8("グラフ"));
    EXPECT_EQ(window::PlotFormWindow(), nullptr);
}

TEST_F(PlotForm, AnOpenPlotFollowsEachCompletedRunAndAClosedOneStaysClosed) {
    PlotRun("x^3-3*x+1", "-10", "10");
    EXPECT_EQ(Picture().problem.formula, "x^3-3*x+1");
    Edit("EDIT1")->setText("4");
    Run("tan(x)");
    EXPECT_EQ(Picture().problem.formula, "tan(x)");
    EXPECT_EQ(Picture().problem.xhigh, 4);
    // A fatal run changes nothing.
    Run("x+");
    EXPECT_EQ(Picture().problem.formula, "tan(x)");

    window::PlotFormWindow()->close();
    Run("cos(x)+1");
    EXPECT_FALSE(window::PlotFormWindow()->isVisible());
    // Closing hides the form and keeps its picture, which still holds the run plotted last. The
    // newer run is taken over when the graph is chosen again.
    EXPECT_EQ(Picture().problem.formula, "tan(x)");
    ChooseGraph();
    EXPECT_TRUE(window::PlotFormWindow()->isVisible());
    EXPECT_EQ(Picture().problem.formula, "cos(x)+1");
}

TEST_F(PlotForm, ChoosingItAgainBringsBackThePlotOfTheRunAsItWasLeft) {
    PlotRun("x^3-3*x+1", "-10", "10");
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier);
    QApplication::sendEvent(View(), &plus);
    // A copy, because Picture() refers to the live view.
    const plot::View zoomed = Picture().view;
    window::PlotFormWindow()->close();
    ChooseGraph();
    EXPECT_TRUE(window::PlotFormWindow()->isVisible());
    EXPECT_EQ(Picture().view.xmax - Picture().view.xmin, zoomed.xmax - zoomed.xmin);
    // A new run of the same equation is plotted afresh.
    window::PlotFormWindow()->close();
    Run("x^3-3*x+1");
    ChooseGraph();
    EXPECT_EQ(Picture().view.xmin, -10);
    EXPECT_EQ(Picture().view.xmax, 10);
}

// ---- Reading the plot ----

TEST_F(PlotForm, WheelBoxPanAndHome) {
    PlotRun("x^3-3*x+1", "-10", "10");
    const plot::View home = Picture().view;
    const QPointF centre = PlotArea().center();

    // An angle delta of 120 is one notch of an ordinary mouse wheel. The check below expects one
    // notch to shrink the width to 0.8 of what it was, from 20 to 16 here.
    QWheelEvent wheel(centre, View()->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(View(), &wheel);
    EXPECT_NEAR(Picture().view.xmax - Picture().view.xmin, 0.8 * (home.xmax - home.xmin), 1e-9);

    // A box dragged with the left button becomes the view.
    const QRect area = PlotArea();
    const QPoint from = area.topLeft() + QPoint(area.width() / 2, area.height() / 4);
    const QPoint to = from + QPoint(area.width() / 4, area.height() / 2);
    // Worked out before the drag, from the view the wheel left, since the drag replaces that view.
    // In an area of 400 by 300 the box runs from (200, 75) to (300, 225), relative to its corner.
    const plot::View boxed = plot::ZoomToBox(area, Picture().view, QRectF(from, to));
    QMouseEvent press(QEvent::MouseButtonPress, from, View()->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // As Qt reports a drag: a move names no button of its own but has the left one among those
    // held, while the release names the left button and holds none.
    QMouseEvent move(QEvent::MouseMove, to, View()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, to, View()->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(View(), &press);
    QApplication::sendEvent(View(), &move);
    QApplication::sendEvent(View(), &release);
    EXPECT_DOUBLE_EQ(Picture().view.xmin, boxed.xmin);
    EXPECT_DOUBLE_EQ(Picture().view.xmax, boxed.xmax);
    EXPECT_DOUBLE_EQ(Picture().view.ymax, boxed.ymax);

    // Once the view rests the function is sampled again for it.
    Settle();
    EXPECT_DOUBLE_EQ(Picture().curve.xlow, boxed.xmin);
    EXPECT_DOUBLE_EQ(Picture().curve.xhigh, boxed.xmax);

    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(View(), &right);
    EXPECT_GT(Picture().view.xmin, boxed.xmin);

    QKeyEvent homeKey(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QApplication::sendEvent(View(), &homeKey);
    // Compared exactly, not within a tolerance: Home has to give back the very same bounds, with
    // no rounding left over from the zooming and panning.
    EXPECT_EQ(Picture().view.xmin, home.xmin);
    EXPECT_EQ(Picture().view.xmax, home.xmax);
    EXPECT_EQ(Picture().view.ymin, home.ymin);
    EXPECT_EQ(Picture().view.ymax, home.ymax);
    Settle();
    EXPECT_TRUE(boxes_.empty());
}

// ---- Enter runs the search ----

void PressEnter(QWidget *field) {
    // The event goes straight to the field, whatever has the focus, and is handled before
    // sendEvent() returns, so callers can check the state at once.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &press);
}

TEST_F(PlotForm, EnterInAFieldRunsTheSearchWithTheTypedText) {
    Start();
    Run("x^2-2");
    ASSERT_NE(Result(), nullptr);
    // Closed here so that the later IsOpen() check shows a result form opened by a run from Enter,
    // not the one from this run.
    Result()->Window()->close();
    // An equation that differs from a listed one in letter case only is run
    // as typed, not replaced by the listed one.
    Combo()->setEditText("X^2-2");
    PressEnter(Combo()->lineEdit());
    EXPECT_EQ(window::State().equation, "X^2-2");
    EXPECT_EQ(Combo()->currentText(), Utf8("X^2-2"));

    Combo()->setEditText("x^2-3");
    // The roots of x^2-3 are about -1.732 and 1.732. An upper bound of 1 leaves the negative one;
    // the bounds 0 and 10 further down leave the positive one.
    Edit("EDIT1")->setText("1");
    PressEnter(Edit("EDIT1"));
    EXPECT_EQ(window::State().equation, "x^2-3");
    EXPECT_EQ(window::State().rootCount, 1) << "searched up to the new upper bound";
    EXPECT_TRUE(Result()->IsOpen());

    Edit("EDIT2")->setText("0");
    Edit("EDIT1")->setText("10");
    PressEnter(Edit("EDIT2"));
    EXPECT_EQ(window::State().rootCount, 1);
    // x^2-3 was run twice and is listed once, while the two spellings that differ in case are
    // separate entries.
    ASSERT_EQ(Entries(), (std::vector<std::string>{"x^2-2", "X^2-2", "x^2-3"}));
}

// ---- Long work ----

// How a user stops the long work.
enum class Stop { Button, Escape };

// Stops the long work as a user would, once its progress window shows, and
// notes what the window looked like meanwhile.
struct StopWhenShown {
    Stop how = Stop::Button;
    // Counts the ticks that met a progress window not yet cancelled. It ends at 1 after one stop,
    // because later ticks see wasCanceled() and return.
    int shown = 0;
    bool busy = false;
    bool modal = false;
    void Arm(QObject *owner) {
        auto *timer = new QTimer(owner);
        timer->setInterval(50);
        // The slot holds this object's address, so the object must stay alive for as long as the
        // timer can fire.
        QObject::connect(timer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<QProgressDialog *>(window::ProgressWindow());
            // There is no progress window for most of a run's start, and none at all for a short
            // search, so a null here is the normal case.
            if (dialog == nullptr || dialog->wasCanceled()) return;
            ++shown;
            // Noted before the stop is sent, since stopping may end the very state that is being
            // recorded.
            busy = window::LibraryBusy();
            modal = QApplication::activeModalWidget() == dialog;
            if (how == Stop::Button) {
                dialog->findChild<QPushButton *>()->click();
            } else {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(dialog, &escape);
            }
        });
        timer->start();
    }
};

class LongSearch : public PlotForm, public testing::WithParamInterface<Stop> {};

TEST_P(LongSearch, ShowsProgressAndStopsWhenAsked) {
    Start();
    // No root: Brent's finer second pass scans 100 million points, each a
    // few functions to evaluate.
    Edit("EDIT2")->setText("-50000");
    Edit("EDIT1")->setText("50000");
    StopWhenShown stop;
    stop.how = GetParam();
    // Armed before Run(), which comes back only when the search has ended. The timer can fire in
    // between because the long work lets events through.
    stop.Arm(form_->Window());
    QElapsedTimer timer;
    timer.start();
    // The squares of sine and cosine add up to 1, so this is 1+x*x, which is at least 1
    // everywhere.
    Run("sin(x)*sin(x)+cos(x)*cos(x)+x*x");
    EXPECT_EQ(stop.shown, 1);
    EXPECT_TRUE(stop.busy);
    EXPECT_TRUE(stop.modal) << "nothing else may start a call into the library meanwhile";
    // In milliseconds: a generous limit that shows the search was cut short instead of running to
    // its end.
    EXPECT_LT(timer.elapsed(), 30000);
    EXPECT_EQ(window::State().returnCode, window::kStoppedByHost);
    EXPECT_EQ(Result(), nullptr) << "a stopped search shows no result form";
    EXPECT_TRUE(boxes_.empty()) << "and no box";
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(window::ProgressWindow(), nullptr);
    EXPECT_FALSE(window::LibraryBusy());

    // The next search runs as ever.
    Edit("EDIT2")->setText("-10");
    Edit("EDIT1")->setText("10");
    // Also shows that the request to stop does not carry over into the next search.
    Run("x^3-3*x+1");
    EXPECT_EQ(window::State().returnCode, 0);
    EXPECT_EQ(window::State().rootCount, 3);
}

INSTANTIATE_TEST_SUITE_P(Ways, LongSearch, testing::Values(Stop::Button, Stop::Escape),
                         [](const testing::TestParamInfo<Stop> &info) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ within the suite. A further value of Stop would be named
                             // EscapeKey here as well, so it needs a case of its own.
                             return std::string(info.param == Stop::Button ? "StopButton" : "EscapeKey");
                         });

TEST_F(PlotForm, AShortSearchShowsNoProgress) {
    Start();
    StopWhenShown stop;
    stop.Arm(form_->Window());
    Run("x^3-3*x+1");
    // Leaves time for about two ticks of the 50 ms timer after the run, so a progress window that
    // turned up late would be counted too.
    Settle(100);
    EXPECT_EQ(stop.shown, 0);
    EXPECT_EQ(window::State().rootCount, 3);
}

}  // namespace
}  // namespace zerkon::testwindow
