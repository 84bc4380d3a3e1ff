// The sign-change scan with secant refinement behind Brent, BrentEx,
// Brent_VB1 and Brent_VB2 (the entries carry Brent's name; the method here
// is a plain secant, and the Brent–Dekker steps of the all-roots search
// live in allroots/brent_dekker.cpp).
//
// The search walks [xlow, xhigh] in fixed steps, looks for a change of sign
// between neighbouring points, refines each such bracket with a plain secant
// iteration on the last two points (no bisection, no interpolation, nothing
// pulls an iterate back into its bracket), and keeps the refined point when
// |f| <= 0.006, it lies within the bounds and no stored root lies within
// 0.006 of it. At most 10 roots are kept.
//
// Every search returns the code of the last evaluation it made (the first
// point beyond xhigh, the last secant point when the tenth root was stored,
// or the first fatal code, 125 among them when the host's progress hook
// stops the search), or OSTREL_BAD_BOUNDS, OSTREL_EMPTY_FORMULA or
// OSTREL_BAD_LOOP_COUNT from its own argument checks, which it shows in the
// fatal box. The root count is written at the start
// (0) and again when the scan passes xhigh or the tenth root is stored, so
// after a fatal code it stays 0. The root list is written at indices 0 to
// count - 1 only.

#include <cmath>
#include <cstdint>

#include "engine/evaluate_array.h"
#include "ostrel.h"
#include "roots/search_state.h"

namespace ostrel::roots {
namespace {

constexpr double kFirstPassStep = 0.01;
constexpr double kSecondPassStep = 0.001;

// The first pass's share of Brent's work as the host's progress hook sees
// it: a tenth of the points of the second.
constexpr double kFirstPassShare = 0.1;

// The refinement stops once its counter exceeds this: at most 21 secant
// points per bracket.
constexpr int16_t kLastIteration = 19;

// The list behind Brent_VB1 / Brent_VB2. Each Brent_VB1 overwrites it from
// index 0; entries at or above the new count keep what earlier calls left.
double internalRoots[kMaxRoots];

// The scan's next points, evaluated together: from the point under way on,
// each the one before plus the step (the points the scan forms, by the same
// additions), up to the first beyond xhigh. The array evaluation gives each
// the value and code that Num_Form_Calc gives there, so the scan takes them
// one by one as if it had evaluated each on its own; the refinements
// between them evaluate their secant points one at a time.
struct ScanAhead {
    double x[engine::kArrayChunkMax];
    double value[engine::kArrayChunkMax];
    int16_t code[engine::kArrayChunkMax];
};

// Process-wide like searchState: one search at a time.
ScanAhead scanAhead;
engine::ArrayWork scanArrayWork;

// Which point of scanAhead the scan takes next, and how many it holds; a
// pass keeps it in a variable of its own, so that taking a point is a
// register's work.
struct ScanCursor {
    int32_t next = 0;
    int32_t filled = 0;
};

// Evaluates the points from x on into scanAhead, when the cached entry
// would replay a record for the formula's text and that record has a value
// (a formula that is wrong is left to Num_Form_Calc, which shows its box).
// Returns how many points it evaluated, 0 when it did not.
int32_t EvaluateAhead(const char *formula, double x) {
    const engine::EvaluationRecord *record = engine::RecordAnsweringText(formula);
    if (record == nullptr || record->fatalCode != 0) return 0;
    const SearchState &s = searchState;
    ScanAhead &a = scanAhead;
    int32_t n = 0;
    for (double point = x; n < engine::kArrayChunkMax; point += s.step) {
        a.x[n++] = point;
        if (point > s.xhigh) break;
    }
    engine::ArrayPoints points;
    points.x = a.x;
    points.yFixed = s.y;
    points.zFixed = s.z;
    points.count = n;
    engine::EvaluateArray(*record, points, scanArrayWork, a.value, a.code);
    return n;
}

// The scan point after x: x + h, which the points evaluated ahead already
// hold (formed by the same additions), so the scan need not wait for the
// addition.
[[gnu::always_inline]] inline double NextScanPoint(double x, double h, const ScanCursor &cursor) {
    return cursor.next < cursor.filled ? scanAhead.x[cursor.next] : x + h;
}

// Evaluate for the scan point x: the same code and value, taken from the
// points evaluated ahead. The host's progress hook is asked at every point
// as it is taken, so it sees the points in the same order.
[[gnu::always_inline]] inline int16_t EvaluateScanPoint(const char *formula, double x, ScanCursor &cursor) {
    SearchState &s = searchState;
    if (progressHandler != nullptr && HostStopsSearch(x)) {
        s.lastCode = OSTREL_STOPPED_BY_HOST;
        return s.lastCode;
    }
    const ScanAhead &a = scanAhead;
    if (cursor.next >= cursor.filled || a.x[cursor.next] != x) {
        cursor.next = 0;
        cursor.filled = searchesEvaluateAhead ? EvaluateAhead(formula, x) : 0;
        if (cursor.filled == 0) {
            s.lastCode = static_cast<int16_t>(engine::CalculateShowingFatal(formula, x, s.y, s.z, &s.value));
            return s.lastCode;
        }
    }
    const int32_t k = cursor.next++;
    s.lastCode = a.code[k];
    if (s.lastCode == 0) s.value = a.value[k];
    return s.lastCode;
}

// Whether a pass with step h, whose points are formed by repeated addition
// from xlow, is sure to pass xhigh. Bounds that are not finite numbers, a
// width that overflows, and bounds so large that adding the step no longer
// moves x (somewhere between them) would keep the scan going for ever; they
// are refused with 101. A long scan of wide bounds is the caller's choice:
// the number of points is not limited (the host's progress hook can stop
// one). Between
// xlow and xhigh the spacing of doubles is nowhere wider than at the bound
// of largest magnitude: a step of more than half that spacing moves every
// point by at least one spacing, also where rounding would tie to even.
bool ScanCanEnd(double xlow, double xhigh, double h) {
    if (!std::isfinite(xlow) || !std::isfinite(xhigh)) return false;
    if (!std::isfinite(h) || !(h > 0.0)) return false;
    if (xlow + h == xlow || xhigh + h == xhigh) return false;
    const double largest = std::fmax(std::fabs(xlow), std::fabs(xhigh));
    const double spacing = std::nextafter(largest, INFINITY) - largest;
    if (!(h > spacing / 2.0)) return false;
    const double points = (xhigh - xlow) / h;
    return std::isfinite(points);
}

// A null formula counts as the empty one, as it does for the evaluation.
bool IsEmpty(const char *formula) { return formula == nullptr || formula[0] == '\0'; }

// A search needs somewhere to write its count and its roots; a null one is
// refused with OSTREL_BAD_LOOP_COUNT, as the all-roots search refuses it.
bool HasLists(const int32_t *count, const double *roots) { return count != nullptr && roots != nullptr; }

bool IsFatal(int16_t code) { return OSTREL_IS_FATAL(code); }

bool Brackets(double fl, double fr) { return (fl >= 0.0 && fr <= 0.0) || (fl <= 0.0 && fr >= 0.0); }

// Refines the bracket [xl, xr] of searchState into searchState.root and its
// residual.
//   reads   xl, fl, xr, fr of searchState;
//   writes  root, residual and the iteration counter, and moves xl, fl,
//           xr, fr along the secant iterates;
//   returns false when a secant point has no value or the formula turned
//           out wrong there (see the comment inside); searchState.lastCode
//           then tells which.
bool RefineBracket(const char *formula, double y, double z) {
    SearchState &s = searchState;
    s.iteration = 0;
    if (s.fl == 0.0 || s.fr == 0.0) {
        s.root = (s.fr == 0.0) ? s.xr : s.xl;
        s.residual = 0.0;
        return true;
    }
    // An iteration that stops before its first secant point leaves no
    // candidate: a NaN root fails the acceptance test.
    s.root = NAN;
    s.residual = NAN;
    while (s.fl != s.fr) {
        s.root = s.xr - s.fr / (s.fr - s.fl) * (s.xr - s.xl);
        // A secant point outside the formula's domain has no value; rather
        // than carry on with the value of an earlier point, the refinement
        // of this bracket ends without a root and the scan goes on. A fatal
        // code ends the whole search.
        if (Evaluate(formula, s.root, y, z) != 0) return false;
        s.residual = s.value;
        if (std::fabs(s.residual) <= kTolerance) break;
        if (s.iteration > kLastIteration) break;
        if (std::isnan(s.root)) break;
        s.xl = s.xr;
        s.fl = s.fr;
        s.xr = s.root;
        s.fr = s.residual;
        ++s.iteration;
    }
    return true;
}

bool IsNewRoot(const double *roots, double root) {
    for (int32_t i = 0; i < searchState.rootCount; ++i) {
        if (std::fabs(roots[i] - root) <= kTolerance) return false;
    }
    return true;
}

// Stores searchState.root when it is a root of the pass: inside the bounds,
// small enough a residual, and not already in the list. A NaN root fails
// the first comparison.
//   reads   root, residual, the bounds and the roots stored so far;
//   writes  roots[rootCount] and the root count when it keeps the root.
void AcceptRoot(double *roots) {
    const SearchState &s = searchState;
    if (!(s.root >= s.xlow)) return;
    if (!(s.root <= s.xhigh)) return;
    if (!(std::fabs(s.residual) <= kTolerance)) return;
    if (!IsNewRoot(roots, s.root)) return;
    roots[searchState.rootCount] = s.root;
    ++searchState.rootCount;
}

// Evaluates the scan point x. When x lies beyond xhigh the scan is over and
// the count is written. Returns true when the pass ends here (x beyond
// xhigh, or a fatal code). The fixed variables are read from searchState,
// so that nothing but the formula has to be kept across the evaluation.
inline bool ScanPointEndsPass(const char *formula, double x, int32_t *count, ScanCursor &cursor) {
    SearchState &s = searchState;
    const int16_t code = EvaluateScanPoint(formula, x, cursor);
    const bool beyond = x > s.xhigh;
    if (beyond) *count = s.rootCount;
    return IsFatal(code) || beyond;
}

// One pass over [xlow, xhigh] with step h.
//   reads   the formula, the bounds, the step, y and z;
//   writes  the whole scan part of searchState, roots[] from
//           searchState.rootCount on, and *count when the scan passes xhigh
//           or the tenth root is stored;
//   ends    with the code of the last evaluation: a warning or 0 from the
//           point beyond xhigh or the last secant point, or the first fatal
//           code.
int16_t ScanPass(const char *formula, double xlow, double xhigh, double h, double y, double z,
                 int32_t *count, double *roots) {
    SearchState &s = searchState;
    s.xlow = xlow;
    s.xhigh = xhigh;
    s.step = h;
    s.y = y;
    s.z = z;
    ScanCursor cursor;

    // The first point with a value. The point under way and the left value
    // are kept in variables as well as in searchState, so that taking the
    // next point waits for no memory.
    double x = xlow;
    s.xl = x;
    for (;;) {
        if (ScanPointEndsPass(formula, x, count, cursor)) return s.lastCode;
        if (s.lastCode == 0) break;
        x = NextScanPoint(x, h, cursor);
        s.xl = x;
    }
    double fl = s.value;
    s.fl = fl;
    s.xr = x;
    s.fr = fl;

    for (;;) {
        x = NextScanPoint(x, h, cursor);
        s.xr = x;
        if (ScanPointEndsPass(formula, x, count, cursor)) return s.lastCode;
        // A point without a value is skipped; xl and fl stay, so a bracket
        // may span points where the formula has no value.
        if (s.lastCode != 0) continue;
        const double fr = s.value;
        s.fr = fr;
        if (!Brackets(fl, fr)) {
            s.xl = x;
            s.fl = fl = fr;
            continue;
        }

        s.savedRight = x;
        s.savedRightValue = fr;
        if (RefineBracket(formula, s.y, s.z)) {
            AcceptRoot(roots);
            if (s.rootCount >= kMaxRoots) {
                *count = s.rootCount;
                return s.lastCode;
            }
        } else if (IsFatal(s.lastCode)) {
            return s.lastCode;
        }
        // The scan resumes from the bracket's right end, so its points are
        // the same whether or not a bracket was refined.
        s.xl = s.xr = x;
        s.fl = s.fr = fl = fr;
    }
}

// Brent's argument checks and its two passes, on any root list.
//   writes  *count (0 first), the roots, searchState;
//   ends    with 110, 109 or 101 from its own checks (shown in the fatal box), or
//           the code of the pass that ran last: the second, finer pass runs
//           only when the first found nothing and ended without a fatal code.
int16_t RunBrent(const char *formula, double xlow, double xhigh, double y, double z, int32_t *count,
                 double *roots) {
    searchState.rootCount = 0;
    if (!HasLists(count, roots)) return RefuseArguments(OSTREL_BAD_LOOP_COUNT);
    *count = 0;
    if (IsEmpty(formula)) return RefuseArguments(OSTREL_EMPTY_FORMULA);
    if (!(xlow < xhigh) || !ScanCanEnd(xlow, xhigh, kFirstPassStep)) {
        return RefuseArguments(OSTREL_BAD_BOUNDS);
    }
    BeginScanProgress(0.0, kFirstPassShare, xlow, xhigh);
    const int16_t code = ScanPass(formula, xlow, xhigh, kFirstPassStep, y, z, count, roots);
    if (IsFatal(code) || searchState.rootCount > 0) return code;
    // The finer pass is checked only when it is needed: bounds that the
    // first pass could scan keep the roots it found.
    if (!ScanCanEnd(xlow, xhigh, kSecondPassStep)) return RefuseArguments(OSTREL_BAD_BOUNDS);
    BeginScanProgress(kFirstPassShare, 1.0 - kFirstPassShare, xlow, xhigh);
    return ScanPass(formula, xlow, xhigh, kSecondPassStep, y, z, count, roots);
}

}  // namespace

bool searchesEvaluateAhead = true;

}  // namespace ostrel::roots

using namespace ostrel::roots;

extern "C" {

int32_t Brent(const char *formula, double xlow, double xhigh, double y, double z, int32_t *count,
              double *roots) {
    return RunBrent(formula, xlow, xhigh, y, z, count, roots);
}

int32_t BrentEx(const char *formula, int32_t n, double xlow, double xhigh, double y, double z,
                int32_t *count, double *roots) {
    // The interval count is a 16-bit number; the upper half of its slot is
    // not part of it.
    const auto intervals = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(n) & 0xFFFFu));
    searchState.rootCount = 0;
    if (!HasLists(count, roots)) return RefuseArguments(OSTREL_BAD_LOOP_COUNT);
    *count = 0;
    if (intervals <= 0) return RefuseArguments(OSTREL_BAD_LOOP_COUNT);
    if (IsEmpty(formula)) return RefuseArguments(OSTREL_EMPTY_FORMULA);
    if (!(xlow < xhigh)) return RefuseArguments(OSTREL_BAD_BOUNDS);
    const double h = (xhigh - xlow) / intervals;
    if (!ScanCanEnd(xlow, xhigh, h)) return RefuseArguments(OSTREL_BAD_BOUNDS);
    BeginScanProgress(0.0, 1.0, xlow, xhigh);
    return ScanPass(formula, xlow, xhigh, h, y, z, count, roots);
}

int32_t Brent_VB1(const char *formula, double xlow, double xhigh, double y, double z, int32_t *count) {
    return RunBrent(formula, xlow, xhigh, y, z, count, internalRoots);
}

// The list has 10 entries; an index outside 0 to 9 names none of them and
// gives 0.0.
double Brent_VB2(int16_t index) {
    if (index < 0 || index >= kMaxRoots) return 0.0;
    return internalRoots[index];
}

}  // extern "C"
