// The one sequence of stages every evaluation entry runs: copy the text into
// formula, normalise it, compile it (pair its parentheses), evaluate it at
// the point. Which stages run, what a code shows and what reaches the
// caller are the entry's StopRules, given as data.
#pragma once

#include <cstdint>

namespace ostrel::engine {

struct Variables {
    double x;
    double y;
    double z;
};

// What the compile stage does with the compile cache (previousFormula and
// the record of its evaluation).
enum class CompileCache : uint8_t {
    kReuse,   // the cached entries: compile only a normalised text other
              // than the cached one, record its first evaluation, replay
              // the record at later points
    kForget,  // compile afresh and empty the cache, whose tables this
              // compile replaces
    kIgnore,  // compile afresh and leave the cache as it is: a module with
              // an EngineState of its own, or a check whose caller forgets
              // the cache itself
};

// Which value the caller's result receives.
enum class Delivery : uint8_t {
    kNever,         // the value stays in EngineState::result
    kOnSuccess,     // only with code 0
    kUnlessFatal,   // with 0 or a warning
};

struct StopRules {
    bool evaluate;      // false: stop after compiling (a check of the text)
    bool emptyIsFatal;  // a text that copies as empty ends with 109
    bool showFatal;     // a fatal code shows the library's box
    bool showWarnings;  // a warning shows it too
    CompileCache cache;
    Delivery delivery;
};

// Every stage runs only while no stage before it ended with a fatal code.
// Leaves the code in returnCode and the value in result, writes *result
// (when not null) as rules.delivery says, and returns the code.
int16_t RunStages(const char *formula, const Variables &at, const StopRules &rules, double *result);

}  // namespace ostrel::engine
