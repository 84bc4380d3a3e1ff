// Compiled formulas used from eight threads at once: every thread compiles
// its own formulas (and texts that do not compile), evaluates them point by
// point and in arrays, searches their roots, and does the same with
// formulas that all threads share, also through a search on a C function
// that evaluates a shared formula. Every answer must equal the one a single
// thread got before the threads started, to the bit. Built once more under
// ThreadSanitizer, which then also reports any access that races.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ostrel.h"

namespace {

constexpr int kThreads = 8;
constexpr int kPoints = 64;
constexpr int kRootRoom = 64;

const char *const kFormulas[] = {
    "x^2-2",           "sin(x)*exp(-x/4)", "(x-1)^2*(x+2)",      "tan(x)-x",
    "log(x)+sqr(x)-1", "cosh(x)-2*y",      "1/(x-0.5)+z",        "atan(x)^3-0.5",
};
constexpr int kFormulaCount = sizeof kFormulas / sizeof kFormulas[0];

struct BadText {
    const char *text;
    int32_t code;
    int32_t offset;
};
const BadText kBadTexts[] = {{"x + q", OSTREL_BAD_WORD, 4}, {"sin(x", OSTREL_MISSING_CLOSING, 3},
                             {"x*(+)", OSTREL_BAD_OPERAND, 3}};

// What one formula answers; the single-threaded run fills it first.
struct Answers {
    double values[kPoints];
    int32_t codes[kPoints];
    int32_t rootCode;
    int32_t rootCount;
    double roots[kRootRoom];
    int32_t kinds[kRootRoom];
};

double PointX(int i) { return -4.0 + 0.13 * i; }

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

double SharedFormulaAt(double x, void *context, int32_t *code) {
    double value = 0.0;
    *code = ostrel_eval(static_cast<const ostrel_formula *>(context), x, 1.5, 0.25, &value);
    return value;
}

// Evaluates and searches formula; by the callback when viaFunction.
Answers Answer(const ostrel_formula *formula, bool viaFunction) {
    Answers a{};
    double xs[kPoints];
    for (int i = 0; i < kPoints; ++i) xs[i] = PointX(i);
    if (viaFunction) {
        for (int i = 0; i < kPoints; ++i) {
            a.codes[i] = 0;
            a.values[i] = SharedFormulaAt(xs[i], const_cast<ostrel_formula *>(formula), &a.codes[i]);
        }
        a.rootCode = ostrel_roots_of(SharedFormulaAt, const_cast<ostrel_formula *>(formula), -4.0, 4.0, kRootRoom,
                                     &a.rootCount, a.roots, a.kinds);
    } else {
        ostrel_eval_array(formula, kPoints, xs, nullptr, nullptr, 1.5, 0.25, a.values, a.codes);
        a.rootCode = ostrel_roots(formula, -4.0, 4.0, 1.5, 0.25, kRootRoom, &a.rootCount, a.roots, a.kinds);
    }
    return a;
}

bool Same(const Answers &a, const Answers &b) {
    if (a.rootCode != b.rootCode || a.rootCount != b.rootCount) return false;
    for (int i = 0; i < kPoints; ++i) {
        if (a.codes[i] != b.codes[i] || !SameBits(a.values[i], b.values[i])) return false;
    }
    for (int i = 0; i < a.rootCount && i < kRootRoom; ++i) {
        if (!SameBits(a.roots[i], b.roots[i]) || a.kinds[i] != b.kinds[i]) return false;
    }
    return true;
}

// Rounds per thread: ZERKON_THREAD_ROUNDS, else 3.
int Rounds() {
    const char *text = std::getenv("ZERKON_THREAD_ROUNDS");
    const int rounds = text != nullptr ? std::atoi(text) : 0;
    return rounds > 0 ? rounds : 3;
}

TEST(Threads, EightThreadsGetTheSingleThreadedAnswers) {
    std::vector<ostrel_formula *> shared;
    std::vector<Answers> expected;
    std::vector<Answers> expectedViaFunction;
    for (const char *text : kFormulas) {
        shared.push_back(ostrel_compile(text, OSTREL_TEXT_UTF8, nullptr));
        ASSERT_NE(shared.back(), nullptr) << text;
        expected.push_back(Answer(shared.back(), false));
        expectedViaFunction.push_back(Answer(shared.back(), true));
    }

    const int rounds = Rounds();
    std::atomic<int> differences{0};
    std::atomic<long> compiles{0};
    std::atomic<long> searches{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < rounds; ++r) {
                const int k = (t + r) % kFormulaCount;
                ostrel_formula *own = ostrel_compile(kFormulas[k], OSTREL_TEXT_UTF8, nullptr);
                const BadText &bad = kBadTexts[(t + r) % 3];
                ostrel_error error{};
                error.language = OSTREL_LANGUAGE_ENGLISH;
                ostrel_formula *none = ostrel_compile(bad.text, OSTREL_TEXT_UTF8, &error);
                compiles += 2;
                if (own == nullptr || none != nullptr || error.code != bad.code || error.offset != bad.offset ||
                    std::strcmp(error.message, ostrel_code_message(bad.code, OSTREL_LANGUAGE_ENGLISH)) != 0) {
                    ++differences;
                }
                if (own != nullptr && !Same(Answer(own, false), expected[static_cast<size_t>(k)])) ++differences;
                ostrel_free(own);
                const int s = (t * 3 + r) % kFormulaCount;
                if (!Same(Answer(shared[static_cast<size_t>(s)], false), expected[static_cast<size_t>(s)])) ++differences;
                if (!Same(Answer(shared[static_cast<size_t>(s)], true), expectedViaFunction[static_cast<size_t>(s)])) {
                    ++differences;
                }
                searches += 3;
            }
        });
    }
    for (std::thread &thread : threads) thread.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (ostrel_formula *formula : shared) ostrel_free(formula);

    EXPECT_EQ(differences.load(), 0);
    std::printf("%d threads x %d rounds: %ld compiles, %ld root searches, %ld point evaluations "
                "outside the searches, %.2f s\n",
                kThreads, rounds, compiles.load(), searches.load(), 3L * kPoints * kThreads * rounds, seconds);
}

}  // namespace
