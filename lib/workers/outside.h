// The library's side of out-of-process evaluation: the binding of the
// compiler module libMekdal.so, the worker programs' records, and the
// seams through which tests point them at other files.
#pragma once

#include <cstdint>

#include "ostrel.h"
#include "workers/blocks.h"

namespace ostrel::workers {

// Codes of the out-of-process entries' own failures. None of them ends
// or hangs the host.
constexpr int16_t kModuleMissing = OSTREL_MODULE_MISSING;          // libMekdal.so cannot be loaded
constexpr int16_t kCompileMissing = OSTREL_COMPILE_MISSING;        // libMekdal.so has no Compile
constexpr int16_t kWorkerNotStarted = OSTREL_WORKER_NOT_STARTED;  // a worker (or its block) cannot be set up
constexpr int16_t kWorkerVanished = OSTREL_WORKER_VANISHED;       // a worker ended without answering
constexpr int16_t kWorkerTooSlow = OSTREL_WORKER_TOO_SLOW;        // a worker did not answer in time

// Time limits in milliseconds. An evaluation takes microseconds and a
// worker starts in milliseconds, so these only stop a worker that hangs;
// the root search may scan a wide range and gets more.
constexpr int64_t kEvaluationLimit = 10'000;  // start, one answer, one-shot run, quitting
constexpr int64_t kSearchLimit = 120'000;     // one run of the root-search worker

// Loads libMekdal.so (the companion folder first, then the ordinary
// search), tells it the name of the block where it leaves the accepted
// formula for the workers (formulaStore), calls its Compile with formula
// and releases it. Returns the low 16 bits of Compile's result. When the
// module or the function Compile is missing it writes the message to
// standard output and returns 120 or 121; a module that cannot be told
// where to leave the formula gives 122.
int16_t CompileThroughModule(const char *formula, const char *formulaStore);

// The folder where the library looks for its companion fileName
// (libMekdal.so or a worker) first; false when unknown. searchFurther tells
// whether the ordinary search (dlopen's, PATH) follows.
bool CompanionFolder(const char *fileName, char *folder, int size, bool *searchFurther);

// The private folder of an installed tree, relative to the library's own
// folder ("../libexec/zerkon" in the usual layout).
extern const char kInstalledCompanionFolder[];

// Writes into folder (size bytes) where fileName is looked for, given the
// library's own folder: the own folder when the file lies there, else the
// installed private folder from it when the file lies there, else the own
// folder.
void ChooseCompanionFolder(const char *fileName, const char *ownFolder, char *folder, int size);

// Stops a running "$Pelnor2" worker and releases every block of this host.
// Runs when the library is unloaded.
void ReleaseOutsideResources();

// ---- For tests -----------------------------------------------------------

// Looks for libMekdal.so and the workers in folder alone; nullptr restores
// the library's own folder followed by the ordinary search.
void UseCompanionFolderForTesting(const char *folder);

// Replaces every time limit above by milliseconds; 0 restores them.
void UseTimeLimitForTesting(int64_t milliseconds);

// The process id of the running "$Pelnor2" worker, or 0 when none runs.
int ServingWorkerForTesting();

// The names of this host's open blocks ("$$Brent" lives only during a
// call, so it is always empty here).
HostBlockNames BlockNamesForTesting();

// How many times the compiler module has been called by this process.
int CompileCountForTesting();

}  // namespace ostrel::workers
