// The host's progress hook of the root searches (Num_Form_SetProgress).
//
// Every evaluation of a search passes HostStopsSearch first when a handler
// is installed: the handler is asked at the search's first evaluation and
// every so many evaluations after it (kProgressInterval for the long
// searches; the secant search, at most 107 evaluations, asks at each), with
// the share of the search done so far. Once it has asked to stop, every further evaluation
// of that search ends at once with OSTREL_STOPPED_BY_HOST, a fatal code that no
// box shows, so every search ends there as on any fatal code. With no handler
// installed nothing here runs.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "ostrel.h"

namespace ostrel::roots {

// Evaluations between two questions to the host.
constexpr int32_t kProgressInterval = 256;

// How far a search has come, for the host's handler: the share done is
// base + span × (the share of the current part): how far x has come across
// [xlow, xhigh] (evaluationLimit 0), or of evaluationLimit evaluations.
struct SearchProgress {
    double base = 0.0;
    double span = 1.0;
    double xlow = 0.0;
    double xhigh = 0.0;
    int32_t evaluationLimit = 0;
    int32_t interval = kProgressInterval;  // evaluations between two questions
    int32_t evaluations = 0;
    int32_t untilQuestion = 0;
    bool stopped = false;
};

// The handler the host installed, or nullptr, and the progress of the
// search under way; process-wide like the searches' working values.
extern OstrelProgressHandler progressHandler;
extern SearchProgress searchProgress;

// Starts the progress of a scan over [xlow, xhigh] whose share done is
// base + span × how far x has come; its first evaluation asks the host.
void BeginScanProgress(double base, double span, double xlow, double xhigh);
// Starts the progress of a search of at most `limit` evaluations that asks
// the host every `interval` evaluations.
void BeginCountedProgress(int32_t limit, int32_t interval);

// Counts one evaluation at x and asks the host when it is time; true when
// the host has stopped the search.
bool HostStopsSearch(double x);

}  // namespace ostrel::roots
