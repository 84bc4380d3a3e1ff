// The seeded generator of formulas that the differential tests share: it
// mixes every operator, sign, function name and guard, runs of "$" that
// name no value, stray characters, juxtapositions, literals that overflow
// or vanish, and errors of the text.
#pragma once

#include <cstdint>
#include <iterator>
#include <random>
#include <string>

#include "engine/function_table.h"

namespace ostrel::test {

// The functions are those of the engine's table.
constexpr const auto &kFunctionNames = engine::functions::kFunctions;
// Names that pass normalisation but end the evaluation with 100 or 106.
const char *const kFatalNames[] = {"rnd", "fix", "sgn", "cint"};
const char *const kLiterals[] = {
    "0",  "1",   "2",    "3",   "0.5", ".5",  "5.", "10",  "1.5", "100", "0.001", "709",
    "710", "1000", "1.2.3", "7", "1000000000000000000000", "0.000000000000000000001",
};
const char *const kOperators[] = {"^", "*", "/", "+", "-"};
const char *const kStrays[] = {"t", "r", "s", "=", ",", " ", "X", "\x83\xCE", "\x81\x40"};

class Generator {
  public:
    explicit Generator(uint32_t seed) : random_(seed) {}

    std::string Formula() { return Expression(0); }

  private:
    std::mt19937 random_;

    int Pick(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }
    bool Chance(int percent) { return Pick(100) < percent; }

    std::string Operand(int depth) {
        const int kind = Pick(depth < 4 ? 10 : 5);
        switch (kind) {
            case 0:
            case 1: return std::string(1, "xyz"[Pick(3)]);
            case 2: return "x";
            case 3:
            case 4: return kLiterals[Pick(std::size(kLiterals))];
            case 5:
            case 6: return "(" + Expression(depth + 1) + ")";
            default: {
                const char *name = Chance(2) ? kFatalNames[Pick(std::size(kFatalNames))]
                                             : kFunctionNames[Pick(std::size(kFunctionNames))].name;
                return std::string(name) + "(" + Expression(depth + 1) + ")";
            }
        }
    }

    std::string Expression(int depth) {
        std::string out;
        if (Chance(15)) out += Chance(50) ? "-" : "+";
        out += Operand(depth);
        const int terms = Pick(depth < 2 ? 5 : 3);
        for (int i = 0; i < terms; ++i) {
            const std::string op = kOperators[Pick(std::size(kOperators))];
            out += op;
            if (op == "^" && Chance(25)) out += Chance(50) ? "-" : "+";
            if (Chance(1)) out += kOperators[Pick(std::size(kOperators))];  // an operator too many
            out += Operand(depth);
            if (Chance(3)) out += Operand(depth);  // juxtaposed: 2x, (x)(y)
            if (Chance(1)) out += kStrays[Pick(std::size(kStrays))];
        }
        if (Chance(1)) out += kOperators[Pick(std::size(kOperators))];  // a dangling operator
        return out;
    }
};

}  // namespace ostrel::test
