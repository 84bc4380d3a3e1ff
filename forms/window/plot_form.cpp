// The plot form: a plot of the last completed run that can be zoomed and
// panned, and the list of its roots beside it.
#include "plot_form.h"

#include "long_work.h"
#include "window.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace zerkon::window {

namespace {

constexpr int kFormWidth = 880;
constexpr int kFormHeight = 500;
constexpr int kPanelWidth = 250;
constexpr int kFormGap = 8;               // pixels between the main form and the plot form
constexpr double kWheelZoom = 0.8;        // view size per notch of the wheel
constexpr double kKeyZoom = 0.5;
constexpr int kWheelNotch = 120;
constexpr int kArrowPanPixels = 40;
constexpr int kBoxMinimum = 5;            // a smaller drag is a click
constexpr int kResampleDelay = 80;        // milliseconds after the last move of the view

// The labels of this form go from UTF-8 straight to Qt, while the message boxes take their text
// through forms::Cp932.
QString Text(const char *utf8) { return QString::fromUtf8(utf8); }

// Any kind other than Touching reads as a change of sign, so a further RootKind would need a case
// of its own here.
QString KindText(plot::RootKind kind) {
    return kind == plot::RootKind::Touching ? Text("0 に接する") : Text("符号が変わる");
}

// The entries that evaluate the formula compiled once, many points a call:
// all three, or none (the sampling then calls Num_Form_Calc point by point,
// as with a library that lacks them).
void FindArrayEntries(const std::string &library, plot::LibraryEntries &entries) {
    // The text of a failed lookup is dropped on purpose: lacking these entries is no error. Each
    // cast takes its type from the field it fills, and nothing checks that type against the
    // library's real function.
    std::string failure;
    entries.compile =
        reinterpret_cast<decltype(entries.compile)>(forms::FindDllFunction(library, "ostrel_compile", failure));
    entries.release =
        reinterpret_cast<decltype(entries.release)>(forms::FindDllFunction(library, "ostrel_free", failure));
    entries.evaluateArray = reinterpret_cast<decltype(entries.evaluateArray)>(
        forms::FindDllFunction(library, "ostrel_eval_array", failure));
    if (entries.compile == nullptr || entries.release == nullptr || entries.evaluateArray == nullptr) {
        entries.compile = nullptr;
        entries.release = nullptr;
        entries.evaluateArray = nullptr;
    }
}

// The entries of the library that the plot calls, or false after telling
// the user why they cannot be called.
bool FindEntries(QWidget *owner, plot::LibraryEntries &entries) {
    std::string failure;
    const std::string &library = State().library;
    entries.calculate = reinterpret_cast<decltype(entries.calculate)>(
        forms::FindDllFunction(library, "Num_Form_Calc", failure));
    // BrentAll is looked up only once Num_Form_Calc is found, so the box below reports the first
    // lookup that failed.
    if (entries.calculate != nullptr)
        entries.allRoots =
            reinterpret_cast<decltype(entries.allRoots)>(forms::FindDllFunction(library, "BrentAll", failure));
    if (entries.calculate != nullptr && entries.allRoots != nullptr) {
        FindArrayEntries(library, entries);
        return true;
    }
    forms::ShowMessageBox(owner, forms::Cp932("致命的エラー"),
                          forms::Cp932("グラフを描くライブラリを呼び出せません。\n" + failure), forms::Buttons::Ok,
                          forms::Icon::Error);
    return false;
}

// ---- The plot ----------------------------------------------------------------------

class PlotView : public QWidget {
public:
    explicit PlotView(QWidget *parent) : QWidget(parent) {
        // The keys for zooming and panning arrive only with the keyboard focus, which this policy
        // gives on a click as well as by Tab.
        setFocusPolicy(Qt::StrongFocus);
        setMinimumSize(320, 240);
        setMouseTracking(false);
        // Each start() of the single-shot timer begins the delay anew, so a burst of wheel steps
        // or mouse moves ends in one sampling, 80 ms after the last of them.
        resample_.setSingleShot(true);
        resample_.setInterval(kResampleDelay);
        connect(&resample_, &QTimer::timeout, this, [this] { ResampleNow(); });
    }

    // Takes over a finished picture. Its view becomes the one that Home returns to, and a sampling
    // still pending for the replaced picture is cancelled.
    void SetPicture(plot::Picture picture, const plot::LibraryEntries &entries) {
        picture_ = std::move(picture);
        home_ = picture_.view;
        entries_ = entries;
        resample_.stop();
        update();
    }
    const plot::Picture &Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        plot::PaintPicture(painter, rect(), picture_);
        if (drag_ == Drag::Box) {
            // The box is drawn over the picture while the button is down; normalized() keeps it
            // valid when the drag runs up or to the left.
            painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
            painter.setBrush(QColor(0x40, 0x70, 0xC0, 0x30));
            painter.drawRect(QRect(dragStart_, dragNow_).normalized());
        }
    }

    void wheelEvent(QWheelEvent *event) override {
        // Qt reports 120 units for one notch of a common wheel, and finer devices send fractions.
        // One notch forward gives 0.8, two give 0.8 * 0.8 = 0.64, and one back gives 1 / 0.8 =
        // 1.25, so equal steps forth and back cancel out.
        const double notches = event->angleDelta().y() / double{kWheelNotch};
        // A purely horizontal scroll has no y part; it would be a zoom by 1 that only restarts the
        // sampling.
        if (notches == 0.0) return;
        ZoomAt(event->position(), std::pow(kWheelZoom, notches));
        event->accept();
    }

    void mousePressEvent(QMouseEvent *event) override {
        // Both points start at the press, so the box begins without extent and the first pan step
        // is measured from here.
        dragStart_ = dragNow_ = event->position().toPoint();
        if (event->button() == Qt::LeftButton) drag_ = Drag::Box;
        else if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton) drag_ = Drag::Pan;
    }

    void mouseMoveEvent(QMouseEvent *event) override {
        const QPoint now = event->position().toPoint();
        // Each step pans the view already moved by the last one, so it takes only the distance
        // since dragNow_, which is updated afterwards. A press at x = 100 with moves to 110 and
        // 125 pans by 10 and then 15, 25 in all; measuring from dragStart_ would count the first
        // 10 twice.
        if (drag_ == Drag::Pan) SetView(plot::Pan(PlotArea(), picture_.view, now - dragNow_));
        dragNow_ = now;
        if (drag_ == Drag::Box) update();
    }

    void mouseReleaseEvent(QMouseEvent *event) override {
        dragNow_ = event->position().toPoint();
        // The drag is ended before the view changes, so the repaint that follows no longer draws
        // the box.
        const Drag ended = drag_;
        drag_ = Drag::None;
        // A drag from (200, 150) to (120, 90) becomes a box at (120, 90), 80 wide and 60 high. The
        // part outside the plot area is cut off before the size test, so a box drawn wholly in the
        // margin counts as a click.
        const QRectF box = QRectF(dragStart_, dragNow_).normalized().intersected(QRectF(PlotArea()));
        if (ended == Drag::Box && box.width() >= kBoxMinimum && box.height() >= kBoxMinimum)
            SetView(plot::ZoomToBox(PlotArea(), picture_.view, box));
        else update();
    }

    void keyPressEvent(QKeyEvent *event) override {
        // The keys have no pointer position, so + and - zoom about the middle of the plot area.
        // Minus uses 1 / 0.5 = 2 and so takes back one Plus.
        const QPointF centre = PlotArea().center();
        switch (event->key()) {
        case Qt::Key_Home: SetView(home_); break;
        case Qt::Key_Plus: ZoomAt(centre, kKeyZoom); break;
        case Qt::Key_Minus: ZoomAt(centre, 1.0 / kKeyZoom); break;
        // The offset has the sign of a mouse drag: the Left key does what dragging the plot 40
        // pixels to the right does.
        case Qt::Key_Left: SetView(plot::Pan(PlotArea(), picture_.view, {kArrowPanPixels, 0})); break;
        case Qt::Key_Right: SetView(plot::Pan(PlotArea(), picture_.view, {-kArrowPanPixels, 0})); break;
        case Qt::Key_Up: SetView(plot::Pan(PlotArea(), picture_.view, {0, kArrowPanPixels})); break;
        case Qt::Key_Down: SetView(plot::Pan(PlotArea(), picture_.view, {0, -kArrowPanPixels})); break;
        // Other keys go on to the base class, which leaves them to the parent. The return skips
        // the accept() below, which would swallow them.
        default: QWidget::keyPressEvent(event); return;
        }
        event->accept();
    }

    void resizeEvent(QResizeEvent *) override { resample_.start(); }

private:
    enum class Drag { None, Box, Pan };

    // The area depends on the widget's size and on the view, so it is computed for each use and
    // not stored.
    QRect PlotArea() const { return plot::ComputeLayout(rect(), picture_.view).plotArea; }

    // Zooms about the plot point under `pixel`; a factor below 1 shrinks the view and so enlarges
    // the plot. A pointer outside the plot area, over the margin, has no such point, and the
    // centre stands in for it.
    void ZoomAt(QPointF pixel, double factor) {
        const QRect area = PlotArea();
        if (!area.contains(pixel.toPoint())) pixel = area.center();
        const double x = plot::XAtPixel(area, picture_.view, pixel.x());
        const double y = plot::YAtPixel(area, picture_.view, pixel.y());
        SetView(plot::ZoomAbout(picture_.view, x, y, factor));
    }

    // The new view shows at once what the samples hold; the function is
    // sampled again for it once the view rests.
    void SetView(const plot::View &view) {
        // Wheel, drags and keys all change the view through here. home_ stays as it is, so Home
        // works after any number of steps.
        picture_.view = view;
        update();
        resample_.start();
    }

    void ResampleNow() {
        // Laying out a new form sends a resize event, which starts the timer before any picture
        // has arrived; there is nothing to sample until SetPicture has stored the entries.
        if (entries_.calculate == nullptr) return;
        // The library is in use: try again when it is free.
        if (LibraryBusy()) {
            resample_.start();
            return;
        }
        // The samples are written into picture_ itself, so the returned 0 only satisfies the form
        // of the call.
        RunLongWork(window(), State().library, Text("グラフを描いています…"), [this] {
            plot::Resample(entries_, picture_, size(), PollLongWork);
            return std::int32_t{0};
        });
        update();
    }

    plot::Picture picture_;
    // The view of the picture as it was handed over, against picture_.view, which is the one on
    // display.
    plot::View home_;
    plot::LibraryEntries entries_;
    QTimer resample_;
    Drag drag_ = Drag::None;
    QPoint dragStart_, dragNow_;
};

// ---- The form ---------------------------------------------------------------------

class PlotWindow : public QWidget {
public:
    // With Qt::Window the form is a window of its own, yet the main window stays its parent and
    // deletes it when it goes.
    explicit PlotWindow(QWidget *mainWindow) : QWidget(mainWindow, Qt::Window) {
        setFont(plot::PlotFont());
        resize(kFormWidth, kFormHeight);
        view_ = new PlotView(this);
        summary_ = new QLabel(this);
        summary_->setWordWrap(true);
        summary_->setTextFormat(Qt::PlainText);
        roots_ = new QTreeWidget(this);
        roots_->setColumnCount(2);
        roots_->setHeaderLabels({Text("解"), Text("種類")});
        roots_->setRootIsDecorated(false);
        roots_->setUniformRowHeights(true);
        roots_->header()->setStretchLastSection(true);
        roots_->setColumnWidth(0, 150);
        roots_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        copy_ = new QPushButton(Text("コピー(&C)"), this);
        copy_->setToolTip(Text("解の一覧をテキストとしてクリップボードへ（1 行に 1 つ）"));
        auto *help = new QLabel(Text("ホイール: 拡大・縮小\n左ドラッグ: 枠を拡大\n右ドラッグ・矢印: 移動\n"
                                     "+ / -: 拡大・縮小　Home: 元の範囲"),
                                this);
        help->setStyleSheet(QStringLiteral("color: #505050"));

        auto *panel = new QVBoxLayout;
        panel->addWidget(summary_);
        panel->addWidget(roots_, 1);
        panel->addWidget(copy_);
        panel->addWidget(help);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(4, 4, 8, 8);
        layout->addWidget(view_, 1);
        auto *panelWidget = new QWidget(this);
        panelWidget->setLayout(panel);
        panelWidget->setFixedWidth(kPanelWidth);
        panel->setContentsMargins(0, 4, 0, 0);
        layout->addWidget(panelWidget);

        connect(copy_, &QPushButton::clicked, this, [this] { CopyRoots(); });
        // A QShortcut acts by default for the whole window, so the copy key takes the list of
        // roots even while the plot has the focus.
        auto *copyKey = new QShortcut(QKeySequence::Copy, roots_);
        connect(copyKey, &QShortcut::activated, this, [this] { CopyRoots(); });
    }

    // The plot's size for a picture, once the form is laid out.
    QSize ViewSize() {
        // A form not yet shown has not placed its children, and the plot would report a size that
        // does not come from the layout. Activating the layout first gives the size the picture is
        // to be built for.
        layout()->activate();
        return view_->size();
    }

    // The completed run the form shows.
    std::uint64_t RunShown() const { return runShown_; }

    void SetPicture(plot::Picture picture, const plot::LibraryEntries &entries, const CompletedRun &run) {
        runShown_ = run.serial;
        const std::int32_t scanCode = run.code;
        setWindowTitle(Text("グラフ - ") + forms::ToQString(picture.problem.formula));
        summary_->setText(Summary(picture, scanCode));
        // clear() deletes the old rows; the new ones belong to the tree once they are added.
        roots_->clear();
        QList<QTreeWidgetItem *> items;
        for (const plot::Root &root : picture.all.roots)
            items << new QTreeWidgetItem({QString::fromStdString(plot::ShortestText(root.x)), KindText(root.kind)});
        roots_->addTopLevelItems(items);
        listText_ = plot::RootListText(picture.all);
        // This must stay last: the move empties `picture`, which the title, the summary, the rows
        // and the list text above still read.
        view_->SetPicture(std::move(picture), entries);
    }

    PlotView *View() const { return view_; }

private:
    static QString Summary(const plot::Picture &picture, std::int32_t scanCode) {
        const plot::AllRoots &all = picture.all;
        // all.count is the number of roots the search reports, while all.roots holds those that
        // fit the list. The first line shows the former and warning 30 the latter.
        QString text = Text("全解探索 (BrentAll): 解 %1 個、コード %2").arg(all.count).arg(all.code);
        if (all.code == plot::kMoreRootsThanListCode)
            text += Text("\n警告 30: 一覧に入りきらない解があります。一覧とグラフには最初の %1 個を示します。")
                        .arg(all.roots.size());
        if (all.code == plot::kBudgetReachedCode)
            text += Text("\n警告 31: 評価回数の上限に達したため、見つけていない解があるかもしれません。");
        text += Text("\n実　行 (Brent): 解 %1 個、コード %2").arg(picture.scanned.size()).arg(scanCode);
        if (picture.showScanned) text += Text("\n全解探索と異なります。実　行の解はグラフに薄い ▲ で示します。");
        return text;
    }

    // Copies the whole list, whichever rows are selected.
    void CopyRoots() { QApplication::clipboard()->setText(QString::fromStdString(listText_)); }

    PlotView *view_;
    QLabel *summary_;
    QTreeWidget *roots_;
    QPushButton *copy_;
    std::string listText_;
    // 0 means that no run is shown yet. Completed runs count from 1, so a new form never passes
    // for one that already shows the last run.
    std::uint64_t runShown_ = 0;
};

// The QPointer becomes null by itself when the main window deletes the form, so callers test it
// before use.
QPointer<PlotWindow> &PlotForm() {
    static QPointer<PlotWindow> form;
    return form;
}

PlotWindow &OpenPlotForm(forms::Form &mainForm) {
    QPointer<PlotWindow> &form = PlotForm();
    // The form is made once and placed beside the main form only then. Closing it merely hides it,
    // so its position, size and zoom are kept for the next time.
    if (form == nullptr) {
        form = new PlotWindow(mainForm.Window());
        const QRect main = mainForm.OuterGeometry();
        form->move(main.right() + kFormGap, main.top());
    }
    return *form;
}

void Raise(QWidget *form) {
    form->show();
    form->raise();
    form->activateWindow();
}

// Builds the plot of the last completed run and shows it on the plot form;
// `raise` brings the form to the front. Nothing changes when the user stops
// the work or the library cannot be called.
void ShowLastRun(forms::Form &mainForm, bool raise) {
    const CompletedRun &run = State().lastRun;
    plot::LibraryEntries entries;
    if (!FindEntries(mainForm.Window(), entries)) return;
    plot::Problem problem;
    problem.formula = run.equation;
    problem.xlow = run.xlow;
    problem.xhigh = run.xhigh;
    problem.y = run.y;
    problem.z = run.z;
    // The count comes from the library and bounds a read of the array, so it is clamped: -1 gives
    // an empty list, and a count above kRootListSize gives kRootListSize roots.
    const std::vector<double> scanned(run.roots, run.roots + std::clamp(run.rootCount, 0, kRootListSize));

    // The form comes before the picture because the picture is built for its plot's size. A new
    // form stays hidden until Raise, so a stopped first plot shows no empty window.
    PlotWindow &form = OpenPlotForm(mainForm);
    const QSize size = form.ViewSize();
    plot::Picture picture;
    // The work fills the local `picture`, which is read right after the call, so this relies on
    // RunLongWork returning only when the work has ended.
    RunLongWork(mainForm.Window(), State().library, Text("グラフを描いています…"), [&] {
        picture = plot::BuildPicture(entries, problem, &scanned, size, PollLongWork);
        return picture.all.code;
    });
    // The form keeps its old picture and its old run number, so the next plot command finds the
    // numbers different and builds the plot again.
    if (OSTREL_IS_FATAL(picture.all.code) || picture.curve.stopped) return;
    form.SetPicture(std::move(picture), entries, run);
    if (raise) Raise(&form);
}

}  // namespace

void GraphOn(forms::Form &form) {
    // The serial number is 0 until the first run without a fatal code has been stored.
    if (State().lastRun.serial == 0) {
        forms::ShowMessageBox(form.Window(), forms::Cp932("グラフ"),
                              forms::Cp932("グラフにする方程式がまだありません。「実　行」で方程式を解くと、"
                                           "その方程式と範囲のグラフを描きます。"),
                              forms::Buttons::Ok, forms::Icon::Information);
        return;
    }
    // The plot of this run, closed or behind, comes back as the user left it.
    if (PlotForm() != nullptr && PlotForm()->RunShown() == State().lastRun.serial) {
        Raise(PlotForm());
        return;
    }
    ShowLastRun(form, true);
}

void PlotFormFollowsRun(forms::Form &mainForm) {
    ProgramState &state = State();
    CompletedRun &run = state.lastRun;
    // Button1On returns before this call on a fatal code, so lastRun keeps the run before it. The
    // new number is what tells GraphOn that a plot is out of date.
    ++run.serial;
    // The run is copied because the fields live on: typing in a bound field changes state.xlow or
    // state.xhigh at once, and a plot opened later would otherwise get bounds that were never
    // solved.
    run.equation = state.equation;
    run.xlow = state.xlow;
    run.xhigh = state.xhigh;
    run.y = state.y;
    run.z = state.z;
    run.code = state.returnCode;
    run.rootCount = state.rootCount;
    std::copy(std::begin(state.roots), std::end(state.roots), std::begin(run.roots));
    // Passing false leaves the focus on the main form, where the user has just pressed run. A
    // hidden form is not updated here; GraphOn does it when the plot is next asked for.
    if (PlotForm() != nullptr && PlotForm()->isVisible()) ShowLastRun(mainForm, false);
}

QWidget *PlotFormWindow() { return PlotForm(); }

QWidget *PlotFormView() { return PlotForm() != nullptr ? PlotForm()->View() : nullptr; }

const plot::Picture *PlotFormPicture() {
    // The pointer leads to the plot's own picture: it holds as long as the form exists, and the
    // next SetPicture changes what it points to.
    return PlotForm() != nullptr ? &PlotForm()->View()->Picture() : nullptr;
}

}  // namespace zerkon::window
