// Microseconds per search of BrentAll beside Brent on the same formulas and
// ranges, with the counters "roots" (what each returned) and, for BrentAll,
// "evaluations" (the calls of Num_Form_Calc the search made, counted by
// running the search itself with a counting evaluation).
//
//   zerkon-bench --benchmark_filter='AllRoots|Brent'
#include <benchmark/benchmark.h>

#include <cstdint>

#include "ostrel.h"
#include "roots/allroots/allroots.h"

namespace {

// Times two root searches over a fixed set of formulas, each paired with a range that strains a
// search in its own way. Each registration at the end binds one case to a timing function. The
// BrentAll one runs its timed loop first, then repeats the search once, untimed, through a
// counting callback, so the counting adds nothing to the measured time.
struct RootCase {
    const char *formula;
    double xlow;
    double xhigh;
};

constexpr RootCase kCubic{"x^3-3*x+1", -10, 10};
// Roots lie at k*pi/10; 10 is about 31.8 of those steps, so k runs from -31 to 31: 63 roots.
constexpr RootCase kManyRoots{"sin(10*x)", -10, 10};
constexpr RootCase kClosePair{"(x-1)*(x-1.0001)", -10, 10};
// Zero at odd multiples of pi without crossing it, so no change of sign marks these roots.
constexpr RootCase kTouching{"cos(x)+1", -10, 10};
constexpr RootCase kDomainEdges{"sqrt(1-x*x)", -1.3, 1.7};
constexpr RootCase kPoles{"tan(x)", 1, 4};
// tan(x) reaches 1000 about 0.001 before each pole, so root and pole nearly coincide.
constexpr RootCase kRootsBelowPoles{"tan(x)-1000", 0, 20};
constexpr RootCase kCrowdingAtBounds{"cos(100*acos(x))", -1, 1};
// The single root is the midpoint, 1.0000005, with a pole 0.0000005 to each side.
constexpr RootCase kRootBetweenPoles{"1/(x-1)+1/(x-1.000001)", 0, 3};
constexpr RootCase kRootsCrowdingInside{"x*sin(1/x)", 0.001, 1};
constexpr RootCase kRootsBelowGridStep{"sin(200*x)", -10, 10};

// Must exceed the largest root count above: sin(200*x) has roots at k*pi/200, k from -636 to 636,
// which makes 1273.
constexpr int kRoom = 1400;

struct Counted {
    const char *formula;
    int32_t calls;
};

// The context carries both formula and tally; the code of Num_Form_Calc is passed back unchanged,
// so the search sees the same outcomes as without counting.
int32_t EvaluateCounted(void *context, double x, double *value) {
    Counted &c = *static_cast<Counted *>(context);
    ++c.calls;
    return Num_Form_Calc(c.formula, x, 0.0, 0.0, value);
}

void AllRootsBrentAll(benchmark::State &state, const RootCase &c) {
    double roots[kRoom];
    int32_t flags[kRoom];
    int32_t count = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BrentAll(c.formula, c.xlow, c.xhigh, 0, 0, kRoom, &count, roots, flags));
        benchmark::ClobberMemory();
    }
    Counted counted{c.formula, 0};
    // Static, so one state object is reused by each case instead of being built on the stack.
    static ostrel::roots::AllRootsState search;
    ostrel::roots::FindAllRoots(search, EvaluateCounted, &counted, c.xlow, c.xhigh, kRoom, roots, flags);
    state.counters["roots"] = count;
    state.counters["evaluations"] = counted.calls;
}

void AllRootsBrent(benchmark::State &state, const RootCase &c) {
    // Brent is given no capacity, unlike BrentAll with kRoom.
    double roots[10];
    int32_t count = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Brent(c.formula, c.xlow, c.xhigh, 0, 0, &count, roots));
        benchmark::ClobberMemory();
    }
    state.counters["roots"] = count;
}

BENCHMARK_CAPTURE(AllRootsBrentAll, Cubic, kCubic)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(AllRootsBrent, Cubic, kCubic)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(AllRootsBrentAll, ManyRoots, kManyRoots)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(AllRootsBrent, ManyRoots, kManyRoots)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(AllRootsBrentAll, ClosePair, kClosePair)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(AllRootsBrent, ClosePair, kClosePair)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(AllRootsBrentAll, Touching, kTouching)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(AllRootsBrent, Touching, kTouching)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(AllRootsBrentAll, DomainEdges, kDomainEdges)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(AllRootsBrent, DomainEdges, kDomainEdges)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(AllRootsBrentAll, Poles, kPoles)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(AllRootsBrent, Poles, kPoles)->Unit(benchmark::kMicrosecond);
// From here on the cases are timed for BrentAll alone, with no Brent figure beside them.
BENCHMARK_CAPTURE(AllRootsBrentAll, RootsBelowPoles, kRootsBelowPoles)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(AllRootsBrentAll, CrowdingAtBounds, kCrowdingAtBounds)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(AllRootsBrentAll, RootBetweenPoles, kRootBetweenPoles)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(AllRootsBrentAll, RootsCrowdingInside, kRootsCrowdingInside)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(AllRootsBrentAll, RootsBelowGridStep, kRootsBelowGridStep)->Unit(benchmark::kMicrosecond);

}  // namespace
