// The functions of the formula language in one table: each function's name,
// the length of its name and its function code. The look-up of a name before
// "(" (functions.cpp), the length of the name that ApplyFunction eats, and
// the dispatch of FunctionValue (function_values.h) all come from it.
//
// How a name is found before "(": MatchFunctionName compares the 3, 4 and 5
// letters before it with the names found whole (a longer match replaces a
// shorter one), and an "a" before "cosec" makes acosec; MatchHyperbolicName
// compares the 4 letters before it with the hyperbolic names, an "a" before
// them makes the inverse, "co" before "sech" makes cosech and an "a" before
// that acosech.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace ostrel::engine {

namespace functions {

enum FunctionCode : int16_t {
    kNone = 0,
    kAbs = 1, kExp, kLog, kRnd, kSqr, kInt, kFix, kSgn, kTan, kCos, kSin, kCot, kSec,
    kSqrt = 14, kAtan, kAcos, kAsin, kAcot, kAsec,
    kCosec = 20, kAcosec = 21,
    kTanh = 22, kCosh, kSinh, kCoth, kSech,
    kAtanh = 27, kAcosh, kAsinh, kAcoth, kAsech,
    kCosech = 32, kAcosech = 33,
};

// How the look-up finds a name.
enum class Finding : uint8_t {
    kWhole,       // MatchFunctionName compares it whole
    kHyperbolic,  // MatchHyperbolicName compares it whole
    kPrefixed,    // found as a prefix before another name
};

struct FunctionRow {
    const char *name;
    int16_t length;  // bytes of name, what ApplyFunction eats
    FunctionCode code;
    Finding finding;
};

// The 30 functions, in the order of their codes.
inline constexpr FunctionRow kFunctions[] = {
    {"abs", 3, kAbs, Finding::kWhole},
    {"exp", 3, kExp, Finding::kWhole},
    {"log", 3, kLog, Finding::kWhole},
    {"sqr", 3, kSqr, Finding::kWhole},
    {"int", 3, kInt, Finding::kWhole},
    {"tan", 3, kTan, Finding::kWhole},
    {"cos", 3, kCos, Finding::kWhole},
    {"sin", 3, kSin, Finding::kWhole},
    {"cot", 3, kCot, Finding::kWhole},
    {"sec", 3, kSec, Finding::kWhole},
    {"sqrt", 4, kSqrt, Finding::kWhole},
    {"atan", 4, kAtan, Finding::kWhole},
    {"acos", 4, kAcos, Finding::kWhole},
    {"asin", 4, kAsin, Finding::kWhole},
    {"acot", 4, kAcot, Finding::kWhole},
    {"asec", 4, kAsec, Finding::kWhole},
    {"cosec", 5, kCosec, Finding::kWhole},
    {"acosec", 6, kAcosec, Finding::kPrefixed},
    {"tanh", 4, kTanh, Finding::kHyperbolic},
    {"cosh", 4, kCosh, Finding::kHyperbolic},
    {"sinh", 4, kSinh, Finding::kHyperbolic},
    {"coth", 4, kCoth, Finding::kHyperbolic},
    {"sech", 4, kSech, Finding::kHyperbolic},
    {"atanh", 5, kAtanh, Finding::kPrefixed},
    {"acosh", 5, kAcosh, Finding::kPrefixed},
    {"asinh", 5, kAsinh, Finding::kPrefixed},
    {"acoth", 5, kAcoth, Finding::kPrefixed},
    {"asech", 5, kAsech, Finding::kPrefixed},
    {"cosech", 6, kCosech, Finding::kPrefixed},
    {"acosech", 7, kAcosech, Finding::kPrefixed},
};
inline constexpr int kFunctionCount = 30;

// Names that the look-up finds (whole, like the three-letter functions) but
// that have no function: applying one ends the evaluation with
// OSTREL_BAD_WORD.
inline constexpr FunctionRow kNamesWithoutFunction[] = {
    {"rnd", 3, kRnd, Finding::kWhole},
    {"fix", 3, kFix, Finding::kWhole},
    {"sgn", 3, kSgn, Finding::kWhole},
};

// The inverse of a hyperbolic function: its code is the function's plus this.
inline constexpr int16_t kInverseHyperbolicOffset = kAtanh - kTanh;

// ---- Checks of the table --------------------------------------------------

namespace table_checks {

constexpr std::size_t Length(const char *text) {
    std::size_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

constexpr bool SameText(const char *a, const char *b) {
    std::size_t i = 0;
    for (; a[i] != '\0' && a[i] == b[i]; ++i) {}
    return a[i] == b[i];
}

// prefix followed by base.
constexpr bool IsPrefixPlus(const char *name, const char *prefix, const char *base) {
    std::size_t i = 0;
    for (; prefix[i] != '\0'; ++i)
        if (name[i] != prefix[i]) return false;
    return SameText(name + i, base);
}

// The name of a function code, or "" for none. A name rather than a row
// pointer keeps the checks constant under the undefined-behaviour
// sanitizer, which tests every pointer it follows.
constexpr const char *NameOf(FunctionCode code) {
    for (const FunctionRow &row : kFunctions)
        if (row.code == code) return row.name;
    return "";
}

constexpr bool LengthsAreTheNames() {
    for (const FunctionRow &row : kFunctions)
        if (Length(row.name) != static_cast<std::size_t>(row.length)) return false;
    for (const FunctionRow &row : kNamesWithoutFunction)
        if (Length(row.name) != static_cast<std::size_t>(row.length)) return false;
    return true;
}

constexpr bool CodesAscendFromOne() {
    int16_t previous = kNone;
    for (const FunctionRow &row : kFunctions) {
        if (row.code <= previous) return false;
        previous = row.code;
    }
    return kFunctions[0].code == kAbs;
}

// The comparisons of the look-up cover 3 to 5 letters; the hyperbolic ones 4.
constexpr bool WholeNamesFitTheLookUp() {
    for (const FunctionRow &row : kFunctions) {
        if (row.finding == Finding::kWhole && (row.length < 3 || row.length > 5)) return false;
        if (row.finding == Finding::kHyperbolic && row.length != 4) return false;
    }
    return true;
}

// Each hyperbolic function's inverse is "a" and its name, kInverseHyperbolicOffset on.
constexpr bool InversesFollowTheirFunctions() {
    for (const FunctionRow &row : kFunctions) {
        if (row.finding != Finding::kHyperbolic) continue;
        const char *inverse = NameOf(static_cast<FunctionCode>(row.code + kInverseHyperbolicOffset));
        if (!IsPrefixPlus(inverse, "a", row.name)) return false;
    }
    return true;
}

// The prefixed names the look-up makes by hand.
constexpr bool PrefixedNamesAreTheirBases() {
    return IsPrefixPlus(NameOf(kAcosec), "a", NameOf(kCosec)) &&
           IsPrefixPlus(NameOf(kCosech), "co", NameOf(kSech)) &&
           IsPrefixPlus(NameOf(kAcosech), "a", NameOf(kCosech));
}

}  // namespace table_checks

static_assert(std::size(kFunctions) == kFunctionCount, "the formula language has 30 functions");
static_assert(table_checks::CodesAscendFromOne(), "the table is in the order of the codes");
static_assert(table_checks::LengthsAreTheNames(), "each length is its name's");
static_assert(table_checks::WholeNamesFitTheLookUp(), "the look-up compares 3 to 5 letters");
static_assert(table_checks::InversesFollowTheirFunctions(), "an inverse is \"a\" and its function");
static_assert(table_checks::PrefixedNamesAreTheirBases(), "acosec, cosech and acosech build on their bases");

}  // namespace functions

}  // namespace ostrel::engine
