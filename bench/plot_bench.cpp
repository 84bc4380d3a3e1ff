// Milliseconds from choosing グラフ on zerkon-window's main form to the
// drawn plot (all-roots search, sampling and painting of the plot form,
// offscreen), and the two halves on their own: building the picture and
// painting it into an image of the plot form's size; and the sampling
// alone, point by point and many points a call.
//
//   zerkon-plot-bench
#include "plot.h"
#include "plot_form.h"
#include "window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

namespace forms = zerkon::forms;
namespace plot = zerkon::plot;
namespace window = zerkon::window;

struct Case {
    const char *equation;
    const char *low;
    const char *high;
};

constexpr Case kCubic{"x^3-3*x+1", "-10", "10"};
constexpr Case kOscillation{"sin(1000*x)", "-1", "1"};

std::unique_ptr<forms::Form> &MainForm() {
    static std::unique_ptr<forms::Form> form;
    return form;
}

// Solves the case with 実　行, as a user would before choosing グラフ.
void Solve(const Case &c) {
    forms::Form &form = *MainForm();
    qobject_cast<QLineEdit *>(form.Control("EDIT2"))->setText(c.low);
    qobject_cast<QLineEdit *>(form.Control("EDIT1"))->setText(c.high);
    qobject_cast<QComboBox *>(form.Control("COMBO1"))->setEditText(c.equation);
    qobject_cast<QPushButton *>(form.Control("BUTTON1"))->click();
    QApplication::processEvents();
}

// Each time after a run of its own: the plot of a run is built once.
void PlotForm(benchmark::State &state, const Case &c) {
    QAction *graph = qobject_cast<QMainWindow *>(MainForm()->Window())->menuBar()->actions().at(1);
    for (auto _ : state) {
        state.PauseTiming();
        if (window::PlotFormWindow() != nullptr) window::PlotFormWindow()->close();
        Solve(c);
        state.ResumeTiming();
        graph->trigger();
        window::PlotFormView()->repaint();
    }
    state.counters["roots"] = window::PlotFormPicture()->all.count;
    state.counters["samples"] = static_cast<double>(window::PlotFormPicture()->curve.samples.size());
}

// As the plot form calls the library: the sampling evaluates the formula
// compiled once, many points a call.
const plot::LibraryEntries kEntries{&Num_Form_Calc, &BrentAll,    nullptr,
                                    &ostrel_compile, &ostrel_free, &ostrel_eval_array};
// Every point through Num_Form_Calc, as a host without those entries.
const plot::LibraryEntries kOnePointEntries{&Num_Form_Calc, &BrentAll, nullptr};

plot::Problem ProblemOf(const Case &c) {
    plot::Problem problem;
    problem.formula = c.equation;
    problem.xlow = std::atof(c.low);
    problem.xhigh = std::atof(c.high);
    return problem;
}

QSize ViewSize() { return window::PlotFormView() != nullptr ? window::PlotFormView()->size() : QSize(620, 480); }

void BuildPicture(benchmark::State &state, const Case &c) {
    const plot::Problem problem = ProblemOf(c);
    for (auto _ : state) benchmark::DoNotOptimize(plot::BuildPicture(kEntries, problem, nullptr, ViewSize()));
}

void PaintPicture(benchmark::State &state, const Case &c) {
    const plot::Picture picture = plot::BuildPicture(kEntries, ProblemOf(c), nullptr, ViewSize());
    QImage image(ViewSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        plot::PaintPicture(painter, image.rect(), picture);
    }
}

// The sampling alone, for the plot form's size, point by point and many
// points a call.
void SampleCurve(benchmark::State &state, const plot::LibraryEntries &entries, const Case &c) {
    const plot::Problem problem = ProblemOf(c);
    const QSize size = ViewSize();
    plot::Curve curve;
    for (auto _ : state) {
        curve = plot::SampleCurve(entries, problem, problem.xlow, problem.xhigh, NAN, NAN, size.width(), size.height());
        benchmark::DoNotOptimize(curve);
    }
    state.counters["evaluations"] = curve.evaluations;
}

constexpr Case kWobble{"x*sin(1/x)+0.2", "-3", "3"};
constexpr Case kTangent{"tan(x)", "-10", "10"};
constexpr Case kDampedWave{"exp(-x*x)*cos(3*x)-0.1", "-3", "3"};

BENCHMARK_CAPTURE(SampleCurve, OnePoint_Oscillation, kOnePointEntries, kOscillation)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SampleCurve, ManyPoints_Oscillation, kEntries, kOscillation)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SampleCurve, OnePoint_Wobble, kOnePointEntries, kWobble)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SampleCurve, ManyPoints_Wobble, kEntries, kWobble)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SampleCurve, OnePoint_Tangent, kOnePointEntries, kTangent)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SampleCurve, ManyPoints_Tangent, kEntries, kTangent)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SampleCurve, OnePoint_DampedWave, kOnePointEntries, kDampedWave)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SampleCurve, ManyPoints_DampedWave, kEntries, kDampedWave)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlotForm, Cubic, kCubic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlotForm, Oscillation, kOscillation)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildPicture, Cubic, kCubic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildPicture, Oscillation, kOscillation)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PaintPicture, Cubic, kCubic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PaintPicture, Oscillation, kOscillation)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // The forms draw offscreen; the main form reads no list file here.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char folder[] = "/tmp/zerkon-plot-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0) return 1;
    forms::Application application(argc, argv);
    forms::SetMessageBoxSeam([](const forms::MessageBoxRequest &) { return forms::Answer::Ok; });
    MainForm() = window::LoadMainForm();
    if (MainForm() == nullptr) return 1;
    MainForm()->Show();
    window::MainFormStart(*MainForm());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    MainForm().reset();
    rmdir(folder);
    return 0;
}
