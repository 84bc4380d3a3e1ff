// The serving worker of Num_Form_CalcCr as a caller meets it:
//
//   CalcCrBackToBack     one round trip (request, evaluation, answer) when
//                        calls follow each other at once
//   CalcCrAfterIdle/5    one round trip after 5 ms without calls (the worker
//                        has gone to sleep); only the call is timed
//   ServingWorkerIdle    the worker's wake-ups per second (context switches of
//                        all its threads, from /proc) while no call comes
//
// The round trips come with the median and the 90th percentile of the
// calls (p50_us, p90_us) beside the mean.
//
//   zerkon-outside-bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//
// The workers and libMekdal.so are found beside libOstrel.so.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ostrel.h"

namespace {

constexpr char kFormula[] = "x*x-2*x+1";

void StartServingWorker() {
    double value = 0;
    if (Num_Form_CalcCr(kFormula, 1, 0, 0, &value) != 0) std::abort();
}

// Times every call; the counters p50_us and p90_us are the median and the
// 90th percentile of the calls' round trips (the mean, in the time column,
// also holds the moments when a busy machine ran something else).
class RoundTrips {
public:
    void Time(double x) {
        auto start = std::chrono::steady_clock::now();
        double value = 0;
        benchmark::DoNotOptimize(Num_Form_CalcCr(kFormula, x, 0, 0, &value));
        benchmark::DoNotOptimize(value);
        last_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        seconds_.push_back(last_);
    }
    double Last() const { return last_; }
    void Report(benchmark::State &state) {
        if (seconds_.empty()) return;
        std::sort(seconds_.begin(), seconds_.end());
        state.counters["p50_us"] = seconds_[seconds_.size() / 2] * 1e6;
        state.counters["p90_us"] = seconds_[seconds_.size() * 9 / 10] * 1e6;
    }

private:
    std::vector<double> seconds_;
    double last_ = 0;
};

void CalcCrBackToBack(benchmark::State &state) {
    StartServingWorker();
    RoundTrips trips;
    double x = 0;
    for (auto _ : state) {
        trips.Time(x);
        x += 0.001;
    }
    trips.Report(state);
}
BENCHMARK(CalcCrBackToBack);

void CalcCrAfterIdle(benchmark::State &state) {
    StartServingWorker();
    const auto pause = std::chrono::milliseconds(state.range(0));
    RoundTrips trips;
    double x = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(pause);
        trips.Time(x);
        state.SetIterationTime(trips.Last());
        x += 0.001;
    }
    trips.Report(state);
}
BENCHMARK(CalcCrAfterIdle)->Arg(5)->UseManualTime()->Iterations(400);

// The child of this process that runs "$Pelnor2", or 0.
int ServingWorker() {
    DIR *proc = opendir("/proc");
    if (proc == nullptr) return 0;
    int found = 0;
    while (dirent *entry = readdir(proc)) {
        int pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...
        auto close = line.rfind(')');
        if (close == std::string::npos || line.find("($Pelnor2)") == std::string::npos) continue;
        int parent = 0;
        char state = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 &&
            parent == getpid())
            found = pid;
    }
    closedir(proc);
    return found;
}

// Voluntary and involuntary context switches of every thread of pid.
long ContextSwitches(int pid) {
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *folder = opendir(tasks.c_str());
    if (folder == nullptr) return -1;
    long total = 0;
    while (dirent *entry = readdir(folder)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream status(tasks + "/" + entry->d_name + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::atol(line.c_str() + line.find(':') + 1);
        }
    }
    closedir(folder);
    return total;
}

void ServingWorkerIdle(benchmark::State &state) {
    StartServingWorker();
    int worker = ServingWorker();
    if (worker == 0) {
        state.SkipWithError("no serving worker found");
        return;
    }
    // Let the worker settle after its last answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    constexpr double kSeconds = 3.0;
    long switches = 0;
    for (auto _ : state) {
        long before = ContextSwitches(worker);
        std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
        switches = ContextSwitches(worker) - before;
    }
    state.counters["wakeups_per_s"] = static_cast<double>(switches) / kSeconds;
}
BENCHMARK(ServingWorkerIdle)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
