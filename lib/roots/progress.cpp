/*
 * Limits how often a search calls the host's progress handler and remembers its answer. A Begin
 * function resets the shared searchProgress, then HostStopsSearch runs before each evaluation.
 * Once the handler returns nonzero, it keeps returning true until the next Begin.
 */
#include "roots/progress.h"

#include <algorithm>
#include <cmath>

namespace ostrel::roots {

OstrelProgressHandler progressHandler = nullptr;
SearchProgress searchProgress;

void BeginScanProgress(double base, double span, double xlow, double xhigh) {
    searchProgress = SearchProgress{base, span, xlow, xhigh, 0, kProgressInterval, 0, 0, false};
}

void BeginCountedProgress(int32_t limit, int32_t interval) {
    searchProgress = SearchProgress{0.0, 1.0, 0.0, 0.0, limit, interval, 0, 0, false};
}

bool HostStopsSearch(double x) {
    SearchProgress &p = searchProgress;
    if (p.stopped) return true;
    // The share counts the evaluations made before this one.
    const int32_t made = p.evaluations++;
    // The counter starts at 0, so evaluation 1 asks; with interval 256 the next question comes at
    // evaluation 257.
    if (--p.untilQuestion > 0) return false;
    p.untilQuestion = p.interval;
    double share = p.evaluationLimit > 0 ? static_cast<double>(made) / p.evaluationLimit
                                         : (x - p.xlow) / (p.xhigh - p.xlow);
    // A secant point outside the range, or a range without width.
    share = std::isnan(share) ? 0.0 : std::clamp(share, 0.0, 1.0);
    // There is no null check here: the caller tests progressHandler first, as Evaluate does.
    p.stopped = progressHandler(p.base + p.span * share) != 0;
    return p.stopped;
}

}  // namespace ostrel::roots

extern "C" OSTREL_API OstrelProgressHandler Num_Form_SetProgress(OstrelProgressHandler handler) {
    const OstrelProgressHandler previous = ostrel::roots::progressHandler;
    ostrel::roots::progressHandler = handler;
    return previous;
}
