// The plot's roots: the all-roots search's with their kinds, the Brent
// scan's beside them, and the texts of the list.
#include "plot.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zerkon::plot {

namespace {

// The Brent scan's first step: its roots lie within it of the true ones
// wherever the formula is not flat.
constexpr double kScannedMatch = 0.01;

bool HasRootNear(const AllRoots &all, double x) {
    return std::any_of(all.roots.begin(), all.roots.end(),
                       [x](const Root &root) { return std::fabs(root.x - x) <= kScannedMatch; });
}

}  // namespace

AllRoots FindAllRoots(const LibraryEntries &entries, const Problem &problem) {
    AllRoots all;
    std::vector<double> xs(kRootListCapacity);
    std::vector<std::int32_t> flags(kRootListCapacity);
    std::int32_t count = 0;
    all.code = entries.allRoots(problem.formula.c_str(), problem.xlow, problem.xhigh, problem.y, problem.z,
                                kRootListCapacity, &count, xs.data(), flags.data());
    if (OSTREL_IS_FATAL(all.code)) return all;
    all.count = std::max<std::int32_t>(count, 0);
    const std::int32_t listed = std::min(all.count, kRootListCapacity);
    for (std::int32_t i = 0; i < listed; ++i)
        all.roots.push_back({xs[static_cast<size_t>(i)], flags[static_cast<size_t>(i)] == 2 ? RootKind::Touching
                                                                                            : RootKind::Crossing});
    return all;
}

std::vector<double> FindScannedRoots(const LibraryEntries &entries, const Problem &problem, std::int32_t *code) {
    // The scan stores at most 10; the front-ends give it room for 17.
    double roots[17] = {};
    std::int32_t count = 0;
    *code = entries.scan(problem.formula.c_str(), problem.xlow, problem.xhigh, problem.y, problem.z, &count, roots);
    if (OSTREL_IS_FATAL(*code)) return {};
    count = std::clamp<std::int32_t>(count, 0, 17);
    return std::vector<double>(roots, roots + count);
}

bool ScannedRootsDiffer(const std::vector<double> &scanned, const AllRoots &all) {
    if (static_cast<std::int32_t>(scanned.size()) != all.count) return true;
    return !std::all_of(scanned.begin(), scanned.end(), [&all](double x) { return HasRootNear(all, x); });
}

std::string ShortestText(double value) {
    char text[64];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
}

std::string RootListText(const AllRoots &all) {
    std::string text;
    for (const Root &root : all.roots) text += ShortestText(root.x) + "\n";
    return text;
}

}  // namespace zerkon::plot
