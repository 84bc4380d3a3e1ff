/*
 * Finds a worker program, starts it with the host's block names as its start message, and bounds
 * the wait for its end. RunOneShot chains these steps and judges success by the answer word, not
 * by an exit status.
 */
#include "workers/launch.h"

#include <cstdio>

#include "workers/outside.h"

namespace ostrel::workers {

namespace {

constexpr int kPathSize = 4096;

}  // namespace

bool StartWorker(const char *program, const char *argument, const HostBlockNames &names,
                 platform::Process *worker) {
    char folder[kPathSize];
    bool searchFurther = true;
    bool known = CompanionFolder(program, folder, sizeof folder, &searchFurther);
    char path[kPathSize];
    if (!platform::FindProgram(program, known ? folder : nullptr, searchFurther, path,
                               sizeof path))
        return false;
    // argv needs writable strings, so the name is copied; one over 4095 characters is cut here,
    // after the lookup has used it whole.
    char programName[kPathSize];
    std::snprintf(programName, sizeof programName, "%s", program);
    // With a null argument the list ends after the program name, giving the worker an argc of 1.
    char *argv[] = {programName, const_cast<char *>(argument), nullptr};
    return platform::StartProcess(path, argv, &names, sizeof names, worker);
}

Ending AwaitEnd(platform::Process *worker, int64_t limit) {
    if (platform::AwaitProcessEnd(worker, limit)) return Ending::Ended;
    // Left running, a late worker could still write into the host's blocks after the caller gave
    // up.
    platform::KillProcess(worker);
    return Ending::TimedOut;
}

int16_t RunOneShot(const char *program, const char *argument, const HostBlockNames &names,
                   int64_t limit, const int32_t *answerCode) {
    platform::Process worker;
    if (!StartWorker(program, argument, names, &worker)) return kWorkerNotStarted;
    if (AwaitEnd(&worker, limit) == Ending::TimedOut) return kWorkerTooSlow;
    // Any written code counts as an answer, even a fatal one such as 104, so the caller must set
    // kNoAnswer before the start. The acquire pairs with the release store in $Pelnor4, making its
    // roots and count visible too.
    return __atomic_load_n(answerCode, __ATOMIC_ACQUIRE) != kNoAnswer ? 0 : kWorkerVanished;
}

}  // namespace ostrel::workers
