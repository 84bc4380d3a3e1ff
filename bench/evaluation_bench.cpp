// Nanoseconds per evaluation of a formula, side by side in one run: the
// library's cached Num_Form_Calc, ExprTk, muparser, TinyExpr, and the same
// formula written as C++ with the same operations (the functions' guards,
// the division by zero; "^" as multiplications where the compiler makes it
// so, and once more with every "^" a call of pow with the negative-base
// rule, which is the value the library must give). Each formula is
// evaluated at the points -10 + 0.01k, k = 0..2000, per iteration; the
// counter "per_eval" is the time of one evaluation. Before the runs every
// engine's values are checked against the library's at all those points.
// Brent over [-10, 10] is measured beside a copy of its scan that calls the
// C++ function instead of the library.
//
//   zerkon-bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// After the runs it prints the table of ratios: each formula's cached
// evaluation against ExprTk and native, and Brent against the native scan
// (medians when repeated).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "array_engine.h"
#include "muParser.h"
#include "ostrel.h"
#include "peer_engines.h"
#include "tinyexpr.h"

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

// Exponents the compiler cannot see, so that pow is called: GCC turns
// std::pow(v, 2.0) into v * v, which is not always pow's value to the last
// bit, so the library (which must give pow's value) cannot.
volatile double keptTwo = 2.0;
volatile double keptThree = 3.0;

__attribute__((noinline)) double Cubic(double x, double, Code &) { return x * x * x - 3.0 * x + 1.0; }
__attribute__((noinline)) double CubicWithPow(double x, double, Code &) {
    return Pow(x, keptThree) - 3.0 * x + 1.0;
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

// The two long formulas share all but their squares and a few literals:
// the first has one "^2", the second two.
template <bool kSecondSquare, bool kWithPow>
double LongFormula(double x, Code &c) {
    const double two = kWithPow ? keptTwo : 2.0;
    const double s = kSecondSquare ? Pow(x, two) : x * x;
    double a = Sqrt(std::fabs(std::sin(x) * std::cos(Div(x, 2.0, c))) + 1.0, c) *
               Exp(0.0 - Div(x * x, 50.0, c), c);
    double b = Div(Log(x * x + 1.0, c), 1.0 + Pow(std::atan(Div(x, 3.0, c)), two), c);
    double d = Div(std::tanh(Div(x - 1.0, 3.0, c)) * (std::cos(2.0 * x) + std::sin(3.0 * x)), 2.0, c);
    double e = Div(s - 4.0 * x + 2.0, (x + 3.0) * (x + 3.0) + 1.0, c);
    if (kSecondSquare) {
        double f = Sinh(Div(x, 20.0, c), c) * 0.5;
        double g = Div(std::fabs(x - 0.5), 1.0 + Sqrt(std::fabs(x), c), c);
        return a + b - d + e - Cosh(Div(x, 10.0, c), c) + f + g - 0.25 * x - 1.5;
    }
    double f = Sinh(Div(x, 20.0, c), c) * 0.75;
    double g = Div(std::fabs(x - 0.5), 1.0 + Sqrt(std::fabs(x), c), c);
    return a + b - d + e - Cosh(Div(x, 10.0, c), c) + f + g - 0.25 * x - 1.625;
}
__attribute__((noinline)) double Long(double x, double, Code &c) { return LongFormula<false, false>(x, c); }
__attribute__((noinline)) double LongWithPow(double x, double, Code &c) { return LongFormula<false, true>(x, c); }
__attribute__((noinline)) double LongB(double x, double, Code &c) { return LongFormula<true, false>(x, c); }
__attribute__((noinline)) double LongBWithPow(double x, double, Code &c) { return LongFormula<true, true>(x, c); }

// The long formulas of 202 and 199 characters, for the library, ExprTk and
// TinyExpr, and for muparser (which names the natural logarithm ln).
#define ZERKON_LONG_START "sqrt(abs(sin(x)*cos(x/2))+1)*exp(-(x*x)/50)+"
#define ZERKON_LONG_MIDDLE "(x*x+1)/(1+atan(x/3)^2)-tanh((x-1)/3)*(cos(2*x)+sin(3*x))/2+"
constexpr char kLongText[] = ZERKON_LONG_START "log" ZERKON_LONG_MIDDLE
    "(x*x-4*x+2)/((x+3)*(x+3)+1)-cosh(x/10)+sinh(x/20)*0.75+abs(x-0.5)/(1+sqrt(abs(x)))-0.25*x-1.625";
constexpr char kLongMuparser[] = ZERKON_LONG_START "ln" ZERKON_LONG_MIDDLE
    "(x*x-4*x+2)/((x+3)*(x+3)+1)-cosh(x/10)+sinh(x/20)*0.75+abs(x-0.5)/(1+sqrt(abs(x)))-0.25*x-1.625";
constexpr char kLongBText[] = ZERKON_LONG_START "log" ZERKON_LONG_MIDDLE
    "(x^2-4*x+2)/((x+3)*(x+3)+1)-cosh(x/10)+sinh(x/20)*0.5+abs(x-0.5)/(1+sqrt(abs(x)))-0.25*x-1.5";
constexpr char kLongBMuparser[] = ZERKON_LONG_START "ln" ZERKON_LONG_MIDDLE
    "(x^2-4*x+2)/((x+3)*(x+3)+1)-cosh(x/10)+sinh(x/20)*0.5+abs(x-0.5)/(1+sqrt(abs(x)))-0.25*x-1.5";
#undef ZERKON_LONG_START
#undef ZERKON_LONG_MIDDLE
static_assert(sizeof kLongText - 1 == 202 && sizeof kLongBText - 1 == 199, "the long formulas' lengths");

struct Formula {
    const char *name;
    const char *ours;      // the library's text, also ExprTk's and TinyExpr's
    const char *muparser;  // the same formula for muparser
    NativeFunction native;
    NativeFunction nativeWithPow;  // every "^" a call of pow, when the formula has one
};

const Formula kFormulas[] = {
    {"f1", "x^3-3*x+1", "x^3-3*x+1", Cubic, CubicWithPow},
    {"f2", "x*sin(1/x)+0.2", "x*sin(1/x)+0.2", Oscillation, nullptr},
    {"f3", "y-sin(x+1)-x/2", "y-sin(x+1)-x/2", ShiftedSine, nullptr},
    {"f4", "sqrt(1-x)-0.5", "sqrt(1-x)-0.5", Root, nullptr},
    {"f5", "exp(-x*x)*cos(3*x)-0.1", "exp(-x*x)*cos(3*x)-0.1", Damped, nullptr},
    {"f6", "((x+1)*(x-2))/(x*x+1)-0.25", "((x+1)*(x-2))/(x*x+1)-0.25", Rational, nullptr},
    {"f7", kLongText, kLongMuparser, Long, LongWithPow},
    {"f7b", kLongBText, kLongBMuparser, LongB, LongBWithPow},
};

constexpr double kY = 2.0;  // y of the third formula; the others ignore it

// The formula "x" alone: what a call costs beyond its operations.
const Formula kFixedCost = {"x", "x", "x", nullptr, nullptr};

struct Points {
    double x[kPoints];
    Points() {
        for (int k = 0; k < kPoints; ++k) x[k] = Point(k);
    }
};
const Points kX;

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

// The array evaluation over the same points, all 2,001 in one call.
void OursInArrays(benchmark::State &state, const Formula *f) {
    if (zerkon_bench_array_prepare(f->ours, kY, 0.0) != 1) {
        state.SkipWithError("the formula has no record");
        return;
    }
    static double values[kPoints];
    static int16_t codes[kPoints];
    // The values land in memory through a call the compiler cannot see
    // into; summing them here would time a chain of additions instead.
    for (auto _ : state) {
        zerkon_bench_array_evaluate(kX.x, kPoints, kY, 0.0, values, codes);
        benchmark::DoNotOptimize(values);
        benchmark::ClobberMemory();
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

void Exprtk(benchmark::State &state, const Formula *f) {
    peers::ExprtkFormula formula(f->ours);
    for (auto _ : state) {
        benchmark::DoNotOptimize(formula.Sum(kX.x, kPoints, kY));
    }
    CountEvaluations(state, kPoints);
}

// A TinyExpr formula over x and y; empty when it does not compile.
struct TinyexprFormula {
    double x = 0.0;
    double y = kY;
    te_variable variables[2] = {{"x", &x, TE_VARIABLE, nullptr}, {"y", &y, TE_VARIABLE, nullptr}};
    te_expr *expression = nullptr;

    explicit TinyexprFormula(const char *text) {
        int error = 0;
        expression = te_compile(text, variables, 2, &error);
    }
    ~TinyexprFormula() { te_free(expression); }
    TinyexprFormula(const TinyexprFormula &) = delete;
    TinyexprFormula &operator=(const TinyexprFormula &) = delete;
};

void Tinyexpr(benchmark::State &state, const Formula *f) {
    TinyexprFormula formula(f->ours);
    for (auto _ : state) {
        double sum = 0.0;
        for (int k = 0; k < kPoints; ++k) {
            formula.x = Point(k);
            sum += te_eval(formula.expression);
        }
        benchmark::DoNotOptimize(sum);
    }
    CountEvaluations(state, kPoints);
}

void Native(benchmark::State &state, NativeFunction native) {
    for (auto _ : state) {
        double sum = 0.0;
        for (int k = 0; k < kPoints; ++k) {
            Code code;
            double value = native(Point(k), kY, code);
            if (code.value == 0) sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    CountEvaluations(state, kPoints);
}

// ---- The values every engine gives, against the library's ------------------

// Close enough for engines that compute x^3 as x*x*x or fold constants:
// a few units in the last place over the long formulas.
bool Close(double ours, double theirs) {
    return std::fabs(ours - theirs) <= 1e-9 * (1.0 + std::fabs(ours));
}

// Checks one engine at every point where the library gives a value; prints
// the first difference. The points without a value (a guard fired) are the
// library's own business.
template <class Evaluate>
bool AgreesWithOurs(const Formula &f, const char *engine, Evaluate evaluate) {
    for (int k = 0; k < kPoints; ++k) {
        double ours = 0.0;
        if (Num_Form_Calc(f.ours, Point(k), kY, 0.0, &ours) != 0) continue;
        const double theirs = evaluate(Point(k));
        if (!Close(ours, theirs)) {
            std::fprintf(stderr, "%s %s at x = %.17g: %.17g, ours %.17g\n", engine, f.name, Point(k),
                         theirs, ours);
            return false;
        }
    }
    return true;
}

// The array evaluation gives Num_Form_Calc's code at every point and its
// value to the bit wherever that is 0.
bool ArraysAgreeWithOurs(const Formula &f) {
    static double values[kPoints];
    static int16_t codes[kPoints];
    if (zerkon_bench_array_prepare(f.ours, kY, 0.0) != 1) return false;
    zerkon_bench_array_evaluate(kX.x, kPoints, kY, 0.0, values, codes);
    for (int k = 0; k < kPoints; ++k) {
        double ours = 0.0;
        const int code = Num_Form_Calc(f.ours, Point(k), kY, 0.0, &ours);
        if (code == codes[k] && (code != 0 || std::memcmp(&ours, &values[k], sizeof ours) == 0)) continue;
        std::fprintf(stderr, "arrays %s at x = %.17g: code %d value %.17g, Num_Form_Calc code %d value %.17g\n",
                     f.name, Point(k), codes[k], values[k], code, ours);
        return false;
    }
    return true;
}

// Every engine's values against the library's, before anything is timed.
bool EveryEngineAgrees() {
    bool agree = true;
    for (const Formula &f : kFormulas) {
        agree &= ArraysAgreeWithOurs(f);
        for (NativeFunction native : {f.native, f.nativeWithPow}) {
            if (native == nullptr) continue;
            agree &= AgreesWithOurs(f, "native", [&](double x) {
                Code code;
                return native(x, kY, code);
            });
        }
        peers::ExprtkFormula exprtk(f.ours);
        agree &= exprtk.Compiled() &&
                 AgreesWithOurs(f, "ExprTk", [&](double x) { return exprtk.Evaluate(x, kY); });
        double mx = 0.0;
        double my = kY;
        mu::Parser parser;
        parser.DefineVar("x", &mx);
        parser.DefineVar("y", &my);
        parser.SetExpr(f.muparser);
        agree &= AgreesWithOurs(f, "muparser", [&](double x) {
            mx = x;
            return parser.Eval();
        });
        TinyexprFormula tinyexpr(f.ours);
        agree &= tinyexpr.expression != nullptr && AgreesWithOurs(f, "TinyExpr", [&](double x) {
                     tinyexpr.x = x;
                     return te_eval(tinyexpr.expression);
                 });
    }
    return agree;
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
    {"cubic", "x^3-3*x+1", CubicWithPow, 3},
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
        std::printf("\n%-6s %8s %9s %8s %9s %9s %9s %9s %11s %11s\n", "", "native", "nat. pow",
                    "ExprTk", "muparser", "TinyExpr", "ours", "ours", "ours call", "ours array");
        std::printf("%-6s %8s %9s %8s %9s %9s %9s %9s %11s %11s\n", "", "ns", "ns", "ns", "ns", "ns",
                    "call ns", "array ns", "/ ExprTk", "/ ExprTk");
        for (const Formula &f : kFormulas) {
            const std::string base = std::string("Eval/") + f.name;
            const double exprtk = Time(base + "/exprtk");
            const double call = Time(base + "/ostrel");
            const double array = Time(base + "/ostrel_array");
            std::printf("%-6s %8s %9s %8s %9s %9s %9s %9s %11s %11s\n", f.name,
                        Figure(Time(base + "/native")).c_str(),
                        Figure(Time(base + "/native_with_pow")).c_str(), Figure(exprtk).c_str(),
                        Figure(Time(base + "/muparser")).c_str(), Figure(Time(base + "/tinyexpr")).c_str(),
                        Figure(call).c_str(), Figure(array).c_str(), Ratio(call, exprtk).c_str(),
                        Ratio(array, exprtk).c_str());
        }
        std::printf("\nthe formula x alone: %s ns per call, %s ns per point in arrays\n",
                    Figure(Time("Eval/x/ostrel")).c_str(), Figure(Time("Eval/x/ostrel_array")).c_str());
        std::printf("\n%-6s %16s %16s\n", "", "ours array", "ours call");
        std::printf("%-6s %16s %16s\n", "", "/ native (pow)", "/ native (pow)");
        for (const Formula &f : kFormulas) {
            const std::string base = std::string("Eval/") + f.name;
            const double withPow = Time(base + "/native_with_pow");
            const double native = withPow > 0 ? withPow : Time(base + "/native");
            std::printf("%-6s %16s %16s\n", f.name, Ratio(Time(base + "/ostrel_array"), native).c_str(),
                        Ratio(Time(base + "/ostrel"), native).c_str());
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

    static std::string Figure(double ns) {
        char text[32];
        if (ns <= 0) return "";
        std::snprintf(text, sizeof text, "%.2f", ns);
        return text;
    }

    static std::string Ratio(double a, double b) {
        char text[32];
        if (a <= 0 || b <= 0) return "";
        std::snprintf(text, sizeof text, "%.2f", a / b);
        return text;
    }
};

}  // namespace

int main(int argc, char **argv) {
    Num_Form_SetMessageBox(IgnoreBox);
    if (!EveryEngineAgrees()) {
        std::fprintf(stderr, "an engine's values differ from the library's\n");
        return 1;
    }
    for (const Formula &f : kFormulas) {
        const std::string name = std::string("Eval/") + f.name;
        benchmark::RegisterBenchmark((name + "/ostrel").c_str(), Ours, &f);
        benchmark::RegisterBenchmark((name + "/ostrel_array").c_str(), OursInArrays, &f);
        benchmark::RegisterBenchmark((name + "/exprtk").c_str(), Exprtk, &f);
        benchmark::RegisterBenchmark((name + "/muparser").c_str(), Muparser, &f);
        benchmark::RegisterBenchmark((name + "/tinyexpr").c_str(), Tinyexpr, &f);
        benchmark::RegisterBenchmark((name + "/native").c_str(), Native, f.native);
        if (f.nativeWithPow != nullptr) {
            benchmark::RegisterBenchmark((name + "/native_with_pow").c_str(), Native, f.nativeWithPow);
        }
    }
    benchmark::RegisterBenchmark("Eval/x/ostrel", Ours, &kFixedCost);
    benchmark::RegisterBenchmark("Eval/x/ostrel_array", OursInArrays, &kFixedCost);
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
