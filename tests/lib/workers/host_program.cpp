// A host of the out-of-process entries as a separate program, for tests
// that run several hosts at once (in PID namespaces of their own, too):
//
//   workers_host_program FACTOR
//
// It sends many requests to its serving worker, and one-shot evaluations
// and searches between them, each with a formula of its own factor, and
// checks every answer. Before it ends it prints the names of its blocks,
// one a line (they are removed as it ends), and it exits with 0 when every
// answer was right, 1 otherwise.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ostrel.h"

namespace {

constexpr int kRequests = 300;
constexpr int kOneShotEvery = 30;

int WrongAnswers(double factor) {
    std::string serving = "x*" + std::to_string(factor);
    std::string oneShot = "x+" + std::to_string(factor);
    std::string search = "x-" + std::to_string(factor);
    int wrong = 0;
    for (int i = 0; i < kRequests; ++i) {
        double value = 0;
        if (Num_Form_CalcCr(serving.c_str(), i, 0, 0, &value) != 0 || value != i * factor) ++wrong;
        if (i % kOneShotEvery != 0) continue;
        if (Num_Form_CalcTh(oneShot.c_str(), i, 0, 0, &value) != 0 || value != i + factor) ++wrong;
        int32_t count = 0;
        double roots[16] = {};
        if (Num_Form_CalcBr(search.c_str(), 0, 10, &count, roots) != 0 || count != 1 ||
            std::abs(roots[0] - factor) > 0.006)
            ++wrong;
    }
    return wrong;
}

// The blocks this process has mapped: its "$$share" and "$$Mekdal".
void PrintBlockNames() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    const std::string folder = "/dev/shm/";
    while (std::getline(maps, line)) {
        auto at = line.find(folder + "$$");
        if (at != std::string::npos) std::printf("%s\n", line.substr(at + folder.size() - 1).c_str());
    }
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) return 2;
    int wrong = WrongAnswers(std::atof(argv[1]));
    PrintBlockNames();
    if (wrong != 0) std::fprintf(stderr, "%d wrong answers\n", wrong);
    return wrong == 0 ? 0 : 1;
}
