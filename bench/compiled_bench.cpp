// Nanoseconds per point of a compiled formula beside the cached
// Num_Form_Calc, for the seven formulas of zerkon-bench at the same points
// (-10 + 0.01k, k = 0..2000): Num_Form_Calc called in a loop, ostrel_eval
// called in a loop, and one ostrel_eval_array call over all the points. The
// counter "per_eval" is the time of one point.
//
//   zerkon-compiled-bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ostrel.h"

namespace {

constexpr int kPoints = 2001;
constexpr double kY = 2.0;  // y of the third formula; the others ignore it

struct Formula {
    const char *name;
    const char *text;
};

// The seven formulas of zerkon-bench (evaluation_bench.cpp).
const Formula kFormulas[] = {
    {"1_cubic", "x^3-3*x+1"},
    {"2_oscillation", "x*sin(1/x)+0.2"},
    {"3_shifted_sine", "y-sin(x+1)-x/2"},
    {"4_root", "sqrt(1-x)-0.5"},
    {"5_damped", "exp(-x*x)*cos(3*x)-0.1"},
    {"6_rational", "((x+1)*(x-2))/(x*x+1)-0.25"},
    {"7_long",
     "sqrt(abs(sin(x)*cos(x/2))+1)*exp(-(x*x)/50)+log(x*x+1)/(1+atan(x/3)^2)"
     "-tanh((x-1)/3)*(cos(2*x)+sin(3*x))/2+(x^2-4*x+2)/((x+3)*(x+3)+1)-cosh(x/10)"
     "+sinh(x/20)*0.5+abs(x-0.5)/(1+sqrt(abs(x)))-0.25*x-1.5"},
};

std::vector<double> Points() {
    std::vector<double> xs(kPoints);
    for (int k = 0; k < kPoints; ++k) xs[static_cast<size_t>(k)] = -10.0 + 0.01 * k;
    return xs;
}

void PerPoint(benchmark::State &state) {
    state.counters["per_eval"] =
        benchmark::Counter(kPoints, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void CachedEntry(benchmark::State &state, const Formula *f) {
    const std::vector<double> xs = Points();
    double value = 0.0;
    Num_Form_Calc(f->text, 0.5, kY, 0.0, &value);  // compiles once
    for (auto _ : state) {
        double sum = 0.0;
        for (double x : xs) {
            if (Num_Form_Calc(f->text, x, kY, 0.0, &value) == 0) sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    PerPoint(state);
}

void CompiledPoints(benchmark::State &state, const Formula *f) {
    const std::vector<double> xs = Points();
    ostrel_formula *formula = ostrel_compile(f->text, OSTREL_TEXT_UTF8, nullptr);
    for (auto _ : state) {
        double sum = 0.0;
        double value = 0.0;
        for (double x : xs) {
            if (ostrel_eval(formula, x, kY, 0.0, &value) == 0) sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    ostrel_free(formula);
    PerPoint(state);
}

void CompiledArray(benchmark::State &state, const Formula *f) {
    const std::vector<double> xs = Points();
    std::vector<double> values(xs.size());
    std::vector<int32_t> codes(xs.size());
    ostrel_formula *formula = ostrel_compile(f->text, OSTREL_TEXT_UTF8, nullptr);
    for (auto _ : state) {
        ostrel_eval_array(formula, kPoints, xs.data(), nullptr, nullptr, kY, 0.0, values.data(), codes.data());
        benchmark::DoNotOptimize(values.data());
    }
    ostrel_free(formula);
    PerPoint(state);
}

void IgnoreBox(const char *, const char *, int) {}

}  // namespace

int main(int argc, char **argv) {
    Num_Form_SetMessageBox(IgnoreBox);
    for (const Formula &f : kFormulas) {
        const std::string name = std::string("Eval/") + f.name;
        benchmark::RegisterBenchmark((name + "/Num_Form_Calc").c_str(), CachedEntry, &f);
        benchmark::RegisterBenchmark((name + "/ostrel_eval").c_str(), CompiledPoints, &f);
        benchmark::RegisterBenchmark((name + "/ostrel_eval_array").c_str(), CompiledArray, &f);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
