// Nanoseconds per evaluation of a formula, side by side: the library's
// cached Num_Form_Calc, muparser, and the same formula written as C++ with
// the same operations (std::pow for "^" with the negative-base rule, the
// functions' guards, the division by zero). Each formula is evaluated at the
// points -10 + 0.01k, k = 0..2000, per iteration; the counter "per_eval" is
// the time of one evaluation. Brent over [-10, 10] is measured beside a copy
// of its scan that calls the C++ function instead of the library.
//
//   zerkon-bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//
// After the runs it prints the table of ratios: each formula's cached
// evaluation against muparser and native, and Brent against the native scan
// (medians when repeated).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "muParser.h"
#include "ostrel.h"

namespace {

constexpr int kPoints = 2001;
constexpr double kFirst = -10.0;
constexpr double kStep = 0.01;

double Point(int k) { return kFirst + kStep * k; }

// ---- The operations of the formula language, written out -----------------

// A warning code, like the library's: the last one raised wins.
struct Code {
    int value = 0;
};

inline double Pow(double l, double r) {
    if ((l < 0.0 || std::isnan(l)) && std::fabs(r) < 1.0) return std::pow(l * l, r / 2.0);
    return std::pow(l, r);
}
inline double Div(double l, double r, Code &c) {
    if (r == 0.0) {
        c.value = 26;
        return l / 0.000001;
    }
    return l / r;
}
inline double Clamp(double v, Code &c) {
    if (v > 709.0) {
        c.value = 27;
        v = 709.0;
    }
    if (v < -708.0) {
        c.value = 28;
        v = -708.0;
    }
    return v;
}
inline double Sqrt(double v, Code &c) {
    if (v < 0.0) {
        c.value = 10;
        return 0.0;
    }
    return std::sqrt(v);
}
inline double Log(double v, Code &c) {
    if (v <= 0.0) {
        c.value = 25;
        return v;
    }
    return std::log(v);
}
inline double Exp(double v, Code &c) { return std::exp(Clamp(v, c)); }
inline double Cosh(double v, Code &c) { return std::cosh(Clamp(v, c)); }
inline double Sinh(double v, Code &c) { return std::sinh(Clamp(v, c)); }

// ---- The formulas -----------------------------------------------------------

using NativeFunction = double (*)(double x, double y, Code &c);

__attribute__((noinline)) double Cubic(double x, double, Code &) {
    return Pow(x, 3.0) - 3.0 * x + 1.0;
}
__attribute__((noinline)) double Oscillation(double x, double, Code &c) {
    return x * std::sin(Div(1.0, x, c)) + 0.2;
}
__attribute__((noinline)) double ShiftedSine(double x, double y, Code &c) {
    return y - std::sin(x + 1.0) - Div(x, 2.0, c);
}
__attribute__((noinline)) double Root(double x, double, Code &c) {
    return Sqrt(1.0 - x, c) - 0.5;
}
__attribute__((noinline)) double Damped(double x, double, Code &c) {
    return Exp(0.0 - x * x, c) * std::cos(3.0 * x) - 0.1;
}
__attribute__((noinline)) double Rational(double x, double, Code &c) {
    return Div((x + 1.0) * (x - 2.0), x * x + 1.0, c) - 0.25;
}
__attribute__((noinline)) double Long(double x, double, Code &c) {
    double a = Sqrt(std::fabs(std::sin(x) * std::cos(Div(x, 2.0, c))) + 1.0, c) *
               Exp(0.0 - Div(x * x, 50.0, c), c);
    double b = Div(Log(x * x + 1.0, c), 1.0 + Pow(std::atan(Div(x, 3.0, c)), 2.0), c);
    double d = Div(std::tanh(Div(x - 1.0, 3.0, c)) * (std::cos(2.0 * x) + std::sin(3.0 * x)), 2.0, c);
    double e = Div(Pow(x, 2.0) - 4.0 * x + 2.0, (x + 3.0) * (x + 3.0) + 1.0, c);
    double f = Sinh(Div(x, 20.0, c), c) * 0.5;
    double g = Div(std::fabs(x - 0.5), 1.0 + Sqrt(std::fabs(x), c), c);
    return a + b - d + e - Cosh(Div(x, 10.0, c), c) + f + g - 0.25 * x - 1.5;
}

// The seventh formula as GCC leaves it, and once more with every "^" a call
// of pow: GCC turns std::pow(v, 2.0) into v * v, which is not always pow's
// value to the last bit, so the engine (which must give pow's value) cannot.
volatile double keptTwo = 2.0;  // an exponent the compiler cannot see

__attribute__((noinline)) double LongWithPow(double x, double, Code &c) {
    const double two = keptTwo;
    double a = Sqrt(std::fabs(std::sin(x) * std::cos(Div(x, 2.0, c))) + 1.0, c) *
               Exp(0.0 - Div(x * x, 50.0, c), c);
    double b = Div(Log(x * x + 1.0, c), 1.0 + Pow(std::atan(Div(x, 3.0, c)), two), c);
    double d = Div(std::tanh(Div(x - 1.0, 3.0, c)) * (std::cos(2.0 * x) + std::sin(3.0 * x)), 2.0, c);
    double e = Div(Pow(x, two) - 4.0 * x + 2.0, (x + 3.0) * (x + 3.0) + 1.0, c);
    double f = Sinh(Div(x, 20.0, c), c) * 0.5;
    double g = Div(std::fabs(x - 0.5), 1.0 + Sqrt(std::fabs(x), c), c);
    return a + b - d + e - Cosh(Div(x, 10.0, c), c) + f + g - 0.25 * x - 1.5;
}

// The formula of about 200 characters, for the library and for muparser
// (which names the natural logarithm ln).
constexpr char kLongText[] =
    "sqrt(abs(sin(x)*cos(x/2))+1)*exp(-(x*x)/50)+log(x*x+1)/(1+atan(x/3)^2)"
    "-tanh((x-1)/3)*(cos(2*x)+sin(3*x))/2+(x^2-4*x+2)/((x+3)*(x+3)+1)-cosh(x/10)"
    "+sinh(x/20)*0.5+abs(x-0.5)/(1+sqrt(abs(x)))-0.25*x-1.5";
constexpr char kLongMuparser[] =
    "sqrt(abs(sin(x)*cos(x/2))+1)*exp(-(x*x)/50)+ln(x*x+1)/(1+atan(x/3)^2)"
    "-tanh((x-1)/3)*(cos(2*x)+sin(3*x))/2+(x^2-4*x+2)/((x+3)*(x+3)+1)-cosh(x/10)"
    "+sinh(x/20)*0.5+abs(x-0.5)/(1+sqrt(abs(x)))-0.25*x-1.5";

struct Formula {
    const char *name;
    const char *ours;      // the library's text
    const char *muparser;  // the same formula for muparser
    NativeFunction native;
};

const Formula kFormulas[] = {
    {"1_cubic", "x^3-3*x+1", "x^3-3*x+1", Cubic},
    {"2_oscillation", "x*sin(1/x)+0.2", "x*sin(1/x)+0.2", Oscillation},
    {"3_shifted_sine", "y-sin(x+1)-x/2", "y-sin(x+1)-x/2", ShiftedSine},
    {"4_root", "sqrt(1-x)-0.5", "sqrt(1-x)-0.5", Root},
    {"5_damped", "exp(-x*x)*cos(3*x)-0.1", "exp(-x*x)*cos(3*x)-0.1", Damped},
    {"6_rational", "((x+1)*(x-2))/(x*x+1)-0.25", "((x+1)*(x-2))/(x*x+1)-0.25", Rational},
    {"7_long", kLongText, kLongMuparser, Long},
};

const Formula kLongWithPow = {"7_long_with_pow", kLongText, kLongMuparser, LongWithPow};

constexpr double kY = 2.0;  // y of the third formula; the others ignore it

void CountEvaluations(benchmark::State &state, int perIteration) {
    state.counters["per_eval"] = benchmark::Counter(
        perIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Ours(benchmark::State &state, const Formula *f) {
    double value = 0.0;
    Num_Form_Calc(f->ours, 0.5, kY, 0.0, &value);  // compiles once
    for (auto _ : state) {
        double sum = 0.0;
        for (int k = 0; k < kPoints; ++k) {
            if (Num_Form_Calc(f->ours, Point(k), kY, 0.0, &value) == 0) sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    CountEvaluations(state, kPoints);
}

void Muparser(benchmark::State &state, const Formula *f) {
    double x = 0.0;
    double y = kY;
    mu::Parser parser;
    parser.DefineVar("x", &x);
    parser.DefineVar("y", &y);
    parser.SetExpr(f->muparser);
    parser.Eval();
    for (auto _ : state) {
        double sum = 0.0;
        for (int k = 0; k < kPoints; ++k) {
            x = Point(k);
            sum += parser.Eval();
        }
        benchmark::DoNotOptimize(sum);
    }
    CountEvaluations(state, kPoints);
}

// The C++ copy must be the library's formula: both agree at a few points.
bool SameFormula(const Formula *f) {
    for (double x : {-3.3, 0.37, 0.9}) {
        double ours = 0.0;
        Code code;
        if (Num_Form_Calc(f->ours, x, kY, 0.0, &ours) != 0) return false;
        const double native = f->native(x, kY, code);
        if (!(std::fabs(ours - native) <= 1e-12 * (1.0 + std::fabs(ours)))) return false;
    }
    return true;
}

void Native(benchmark::State &state, const Formula *f) {
    if (!SameFormula(f)) {
        state.SkipWithError("the C++ copy differs from the formula");
        return;
    }
    for (auto _ : state) {
        double sum = 0.0;
        for (int k = 0; k < kPoints; ++k) {
            Code code;
            double value = f->native(Point(k), kY, code);
            if (code.value == 0) sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    CountEvaluations(state, kPoints);
}

// ---- Brent and the same scan driven by the C++ function ----------------------

// The library's scan: steps of 0.01, then of 0.001 when the first pass found
// nothing; each change of sign refined by the secant iteration until
// |f| <= 0.006; a point without a value is skipped.
struct NativeScan {
    NativeFunction f;
    double value = 0.0;
    int evaluations = 0;

    bool Evaluate(double x) {
        ++evaluations;
        Code code;
        double v = f(x, 0.0, code);
        if (code.value != 0) return false;
        value = v;
        return true;
    }

    bool Refine(double xl, double fl, double xr, double fr, double &root) {
        if (fl == 0.0 || fr == 0.0) {
            root = fr == 0.0 ? xr : xl;
            return true;
        }
        root = NAN;
        double residual = NAN;
        for (int iteration = 0; fl != fr; ++iteration) {
            root = xr - fr / (fr - fl) * (xr - xl);
            if (!Evaluate(root)) return false;
            residual = value;
            if (std::fabs(residual) <= 0.006 || iteration > 19 || std::isnan(root)) break;
            xl = xr;
            fl = fr;
            xr = root;
            fr = residual;
        }
        return std::fabs(residual) <= 0.006;
    }

    int Pass(double xlow, double xhigh, double h, double *roots, int count) {
        double xl = xlow;
        for (;; xl += h) {
            bool has = Evaluate(xl);
            if (xl > xhigh) return count;
            if (has) break;
        }
        double fl = value;
        double xr = xl;
        for (;;) {
            xr += h;
            bool has = Evaluate(xr);
            if (xr > xhigh) return count;
            if (!has) continue;
            double fr = value;
            bool brackets = (fl >= 0.0 && fr <= 0.0) || (fl <= 0.0 && fr >= 0.0);
            if (brackets) {
                double root = 0.0;
                if (Refine(xl, fl, xr, fr, root) && root >= xlow && root <= xhigh) {
                    bool isNew = true;
                    for (int i = 0; i < count; ++i) isNew = isNew && std::fabs(roots[i] - root) > 0.006;
                    if (isNew) roots[count++] = root;
                    if (count >= 10) return count;
                }
            }
            xl = xr;
            fl = fr;
        }
    }

    int Search(double xlow, double xhigh, double *roots) {
        int count = Pass(xlow, xhigh, 0.01, roots, 0);
        if (count > 0) return count;
        return Pass(xlow, xhigh, 0.001, roots, 0);
    }
};

struct SearchCase {
    const char *name;
    const char *ours;
    NativeFunction native;
    int expectedRoots;
};

__attribute__((noinline)) double Parabola(double x, double, Code &) { return x * x + 1.0; }

const SearchCase kSearches[] = {
    {"cubic", "x^3-3*x+1", Cubic, 3},
    {"parabola_both_passes", "x*x+1", Parabola, 0},
};

void BrentOurs(benchmark::State &state, const SearchCase *c) {
    double roots[10];
    int32_t count = 0;
    for (auto _ : state) {
        Brent(c->ours, -10.0, 10.0, 0.0, 0.0, &count, roots);
        benchmark::DoNotOptimize(roots);
    }
    if (count != c->expectedRoots) state.SkipWithError("unexpected root count");
}

void BrentNative(benchmark::State &state, const SearchCase *c) {
    double roots[10];
    int count = 0;
    int evaluations = 0;
    for (auto _ : state) {
        NativeScan scan{c->native};
        count = scan.Search(-10.0, 10.0, roots);
        evaluations = scan.evaluations;
        benchmark::DoNotOptimize(roots);
    }
    if (count != c->expectedRoots) state.SkipWithError("unexpected root count");
    state.counters["evaluations"] = evaluations;
}

void IgnoreBox(const char *, const char *, int) {}

// The console report, and the table of ratios once every run is in.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            const bool repeated = run.run_type == Run::RT_Aggregate;
            if (repeated && run.aggregate_name != "median") continue;
            const std::string name = run.run_name.str();
            if (repeated) medians_.insert(name);
            if (!repeated && medians_.count(name) != 0) continue;
            auto perEval = run.counters.find("per_eval");
            times_[name] = perEval != run.counters.end() ? perEval->second.value * 1e9
                                                          : run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        std::printf("\n%-16s %10s %10s %10s %12s %12s\n", "formula", "ours ns", "muparser",
                    "native", "ours/mupars", "ours/native");
        for (const Formula &f : kFormulas) {
            const std::string base = std::string("Eval/") + f.name;
            double ours = Time(base + "/ostrel");
            double mu = Time(base + "/muparser");
            double native = Time(base + "/native");
            if (ours <= 0 || mu <= 0 || native <= 0) continue;
            std::printf("%-16s %10.2f %10.2f %10.2f %12.2f %12.2f\n", f.name, ours, mu, native,
                        ours / mu, ours / native);
        }
        const double ours = Time("Eval/7_long/ostrel");
        const double withPow = Time("Eval/7_long/native_with_pow");
        if (ours > 0 && withPow > 0) {
            std::printf("%-16s %10.2f %10s %10.2f %12s %12.2f   (native calling pow for ^)\n",
                        "7_long", ours, "", withPow, "", ours / withPow);
        }
        std::printf("\n%-24s %10s %10s %12s\n", "Brent [-10, 10]", "ours us", "native", "ours/native");
        for (const SearchCase &c : kSearches) {
            const std::string base = std::string("Brent/") + c.name;
            double ours = Time(base + "/ostrel");
            double native = Time(base + "/native");
            if (ours <= 0 || native <= 0) continue;
            std::printf("%-24s %10.1f %10.1f %12.2f\n", c.name, ours, native, ours / native);
        }
    }

  private:
    std::map<std::string, double> times_;
    std::set<std::string> medians_;

    double Time(const std::string &name) const {
        auto found = times_.find(name);
        return found != times_.end() ? found->second : 0.0;
    }
};

}  // namespace

int main(int argc, char **argv) {
    Num_Form_SetMessageBox(IgnoreBox);
    for (const Formula &f : kFormulas) {
        const std::string name = std::string("Eval/") + f.name;
        benchmark::RegisterBenchmark((name + "/ostrel").c_str(), Ours, &f);
        benchmark::RegisterBenchmark((name + "/muparser").c_str(), Muparser, &f);
        benchmark::RegisterBenchmark((name + "/native").c_str(), Native, &f);
    }
    benchmark::RegisterBenchmark("Eval/7_long/native_with_pow", Native, &kLongWithPow);
    for (const SearchCase &c : kSearches) {
        const std::string name = std::string("Brent/") + c.name;
        benchmark::RegisterBenchmark((name + "/ostrel").c_str(), BrentOurs, &c)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((name + "/native").c_str(), BrentNative, &c)->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
