// The plot of a formula over a range of x: the model (the roots of the
// all-roots search with their kinds, the Brent scan's roots beside them,
// the function sampled adaptively with its poles, jumps and stretches
// without a value, the view's ranges and ticks) and its painter, which draws
// onto any paint device: a widget, a QImage for PNG, a QSvgGenerator for SVG.
//
// The plot needs Qt's GUI module but no display and no forms runtime. It
// reaches the numeric library only through the entries of lib/ostrel.h that
// its caller hands in (a program that links the library passes the
// functions themselves; one that loads it at run time passes what it
// looked up), so one search at a time stays the caller's rule: nothing here
// calls the library except from the functions given below.
//
// Formulas are code page 932 bytes, as the library reads them.
#pragma once

#include "ostrel.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QPainter;

namespace zerkon::plot {

// ---- What the plot calls ------------------------------------------------------

// Entries of lib/ostrel.h. calculate and allRoots are needed; scan (Brent)
// only when the plot is to find the Brent scan's roots itself.
// compile, release and evaluateArray together let the sampling evaluate the
// formula compiled once, many points a call (the same values and codes as
// calculate); without any of them, or when the formula does not compile,
// every point goes through calculate.
struct LibraryEntries {
    decltype(&Num_Form_Calc) calculate = nullptr;
    decltype(&BrentAll) allRoots = nullptr;
    decltype(&Brent) scan = nullptr;
    decltype(&ostrel_compile) compile = nullptr;
    decltype(&ostrel_free) release = nullptr;
    decltype(&ostrel_eval_array) evaluateArray = nullptr;
};

// A host's poll during long work: `done` is the share done (0 to 1); true
// stops the work.
using ProgressPoll = std::function<bool(double done)>;

// The equation and the range of one plot: formula = 0 for x in
// [xlow, xhigh], with y and z fixed.
struct Problem {
    std::string formula;  // code page 932
    double xlow = -10.0;
    double xhigh = 10.0;
    double y = 0.0;
    double z = 0.0;
};

// ---- Roots --------------------------------------------------------------------------

// The codes the plot tells apart besides the fatal ones (OSTREL_IS_FATAL);
// the library's table holds their messages.
constexpr std::int32_t kMoreRootsThanListCode = OSTREL_MORE_ROOTS_THAN_ROOM;
// The all-roots search reached its evaluation budget: the list may be short.
constexpr std::int32_t kBudgetReachedCode = OSTREL_BUDGET_REACHED;

// Roots the plot's list holds; when more exist, the all-roots search says
// so with its warning 30.
constexpr std::int32_t kRootListCapacity = 1000;

enum class RootKind { Crossing, Touching };  // f changes sign across it / touches 0

struct Root {
    double x;
    RootKind kind;
};

// The all-roots search's outcome.
struct AllRoots {
    std::int32_t code = 0;   // 0, 30, or a fatal code (then no roots)
    std::int32_t count = 0;  // roots that exist, also beyond the list
    std::vector<Root> roots; // the first min(count, kRootListCapacity), ascending
};

// Runs the all-roots search (entries.allRoots) on the problem.
AllRoots FindAllRoots(const LibraryEntries &entries, const Problem &problem);

// Runs the Brent scan (entries.scan) on the problem; its code goes to
// *code. Roots as the scan stores them.
std::vector<double> FindScannedRoots(const LibraryEntries &entries, const Problem &problem, std::int32_t *code);

// Whether the Brent scan's roots differ from the all-roots search's:
// another number of roots, or a root of one with no root of the other
// within the scan's first step (0.01).
bool ScannedRootsDiffer(const std::vector<double> &scanned, const AllRoots &all);

// The shortest text that reads back (strtod) as the same double.
std::string ShortestText(double value);

// The list as text to copy: one root a line, each as its shortest text.
std::string RootListText(const AllRoots &all);

// ---- The sampled function ----------------------------------------------------------

struct Sample {
    double x;
    double y;       // meaningful only with a value
    bool hasValue;  // the formula has a value at x (code 0, a number)
};

enum class BreakKind {
    Pole,  // |f| grows without bound toward x
    Jump,  // f leaps by a finite amount at x
    Hole,  // f has no value at x alone, and no pole or jump there
};

struct Break {
    double x;
    BreakKind kind;
    // The sample after which the curve is cut (its line to the next sample
    // would draw the leap); NaN when a sample without a value cuts it.
    double cutAfter;
};

// A stretch of x without a value, between the last sample with a value on
// its left and the first on its right (or a bound of the sampled range).
struct Stretch {
    double xlow;
    double xhigh;
};

// The function over the sampled range: samples in ascending x, the breaks
// between them and the stretches without a value.
struct Curve {
    double xlow = 0.0;
    double xhigh = 0.0;
    std::vector<Sample> samples;
    std::vector<Break> breaks;          // ascending
    std::vector<Stretch> noValue;       // ascending, disjoint
    std::int32_t code = 0;              // 0, or the fatal code that ended the sampling
    bool stopped = false;               // the host's poll stopped it
    std::int32_t evaluations = 0;
    // The y range the samples suggest: their bulk, without the spikes of
    // poles, 0 included. NaN when no sample has a value.
    double suggestedYLow = 0.0;
    double suggestedYHigh = 0.0;
};

// Evaluations one sampling may make.
constexpr std::int32_t kSamplingBudget = 100000;

// Samples f over [xlow, xhigh] ∩ the problem's range, adaptively for a
// plot `width` × `height` pixels showing y in [ylow, yhigh]: where the curve
// bends, until each sample lies within a third of a pixel of the line
// through its neighbours; every edge of a stretch without a value to 1/64
// of a pixel; every leap of the curve down to a few units in the last place
// of x, to tell a pole or a jump from a steep stretch. With ylow or yhigh
// NaN the y range is taken from the first, uniform samples (the bulk of the
// values, 0 included). `poll` (may be empty) is asked now and then.
Curve SampleCurve(const LibraryEntries &entries, const Problem &problem, double xlow, double xhigh, double ylow,
                  double yhigh, int width, int height, const ProgressPoll &poll = {});

// ---- View ----------------------------------------------------------------------

struct View {
    double xmin = -10.0;
    double xmax = 10.0;
    double ymin = -1.0;
    double ymax = 1.0;
};

// The view a plot opens with: the problem's bounds, and the curve's
// suggested y range with a margin.
View HomeView(const Problem &problem, const Curve &curve);

// Tick marks of an axis: the values and their labels.
struct Tick {
    double value;
    QString label;
};

// Where each part of a picture lies within the painted rectangle.
struct Layout {
    QRect title;     // equation and range
    QRect legend;    // the markers' meaning
    QRect plotArea;  // the curve, clipped here
    std::vector<Tick> xTicks;
    std::vector<Tick> yTicks;
};

// The font of every text of the plot (a Japanese Gothic, 12 pixels).
QFont PlotFont();

Layout ComputeLayout(const QRect &target, const View &view);

// Between data coordinates and pixels of the plot area.
QPointF ToPixel(const QRect &plotArea, const View &view, double x, double y);
double XAtPixel(const QRect &plotArea, const View &view, double px);
double YAtPixel(const QRect &plotArea, const View &view, double py);

// Zooming and panning; every result keeps a width and height that doubles
// can still resolve.
View ZoomAbout(const View &view, double x, double y, double factor);  // factor < 1 zooms in
View ZoomToBox(const QRect &plotArea, const View &view, const QRectF &pixelBox);
View Pan(const QRect &plotArea, const View &view, QPointF pixelDelta);

// ---- Painting ------------------------------------------------------------------

// Colours of the plot, for its readers and its tests.
inline const QColor kCurveColour{0x1A, 0x3A, 0x8A};
inline const QColor kAxisColour{0x30, 0x30, 0x30};
inline const QColor kGridColour{0xE4, 0xE4, 0xE4};
inline const QColor kCrossingColour{0xD0, 0x1C, 0x1C};
inline const QColor kTouchingColour{0x00, 0x8A, 0x3E};
inline const QColor kScannedColour{0xF0, 0xA0, 0x30, 0x90};  // faint: drawn with alpha
inline const QColor kPoleShade{0xF6, 0xC6, 0xD6};
inline const QColor kJumpShade{0xF8, 0xE0, 0xB0};
inline const QColor kNoValueShade{0xD8, 0xD8, 0xE6};
inline const QColor kOutsideShade{0xF0, 0xF0, 0xF0};

// Marker radius and the narrowest shaded band, in pixels.
constexpr int kMarkerRadius = 5;
constexpr int kBreakBandWidth = 7;

// Everything one picture shows.
struct Picture {
    Problem problem;
    AllRoots all;
    std::vector<double> scanned;  // the Brent scan's roots
    bool showScanned = false;     // they differ from the all-roots search's
    Curve curve;
    View view;
};

// Paints the picture into `target` of the painter's device.
void PaintPicture(QPainter &painter, const QRect &target, const Picture &picture);

// ---- One call: a formula to a file -----------------------------------------------

// A GUI application that draws offscreen, whatever the display, for a
// program that has none: files need no display. RenderPlotFile makes one
// for the call when the process has no GUI application.
class OffscreenApplication {
public:
    OffscreenApplication();
    ~OffscreenApplication();
    OffscreenApplication(const OffscreenApplication &) = delete;
    OffscreenApplication &operator=(const OffscreenApplication &) = delete;

private:
    // The application keeps its arguments (and takes the platform's out of
    // them), so they live beside it.
    int argc_ = 3;
    char name_[8] = "zerkon";
    char option_[16] = "-platform";
    char platform_[16] = "offscreen";
    char *argv_[4] = {name_, option_, platform_, nullptr};
    QGuiApplication application_;
};

struct RenderOutcome {
    bool written = false;
    std::int32_t code = 0;  // the all-roots search's code, or the fatal code that ended the work
    std::string failureUtf8;  // why nothing was written
};

// Plots formula (code page 932) = 0 over [xlow, xhigh] with y = z = 0 into
// `path`: SVG when the name ends in ".svg", else PNG; `size` in pixels.
// Runs the all-roots search, the Brent scan when entries.scan is given,
// and the sampling; creates an offscreen GUI application when the process
// has none. Fatal codes are shown by the library as usual.
RenderOutcome RenderPlotFile(const LibraryEntries &entries, const std::string &formula, double xlow, double xhigh,
                             const std::string &path, QSize size = QSize(800, 500));

// Builds the picture of a problem for a target of `size` pixels: the roots,
// the Brent scan's roots (given, or found with entries.scan when `scanned` is
// null), the sampled curve and its home view. A fatal code of a search or
// of the sampling (a search stopped by the host's progress hook included)
// is in picture.all.code and ends the building there; a sampling that `poll`
// stopped leaves picture.curve.stopped set.
Picture BuildPicture(const LibraryEntries &entries, const Problem &problem, const std::vector<double> *scanned,
                     QSize size, const ProgressPoll &poll = {});

// Samples the picture's curve again for its view, for a target of `size`;
// a sampling that fails or that `poll` stops keeps the curve there was.
void Resample(const LibraryEntries &entries, Picture &picture, QSize size, const ProgressPoll &poll = {});

}  // namespace zerkon::plot
