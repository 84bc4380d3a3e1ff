// The shared-memory blocks between the library and its worker programs,
// and the state-word protocol of "$$share". Included by the library, the
// compiler module and the workers, which must agree on every byte.
//
// Every block of a host has a name of its own with a random part
// ("/$$share.<32 hexadecimal digits>"), so that two hosts never meet in one
// block, even with equal process ids, and nobody can take a host's names
// before it; the host hands the names to each worker it starts
// (HostBlockNames). Every block is readable and writable by its owner only.
#pragma once

#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>

#include "platform/process.h"
#include "platform/sharedmemory.h"

namespace ostrel::workers {

static_assert(std::endian::native == std::endian::little,
              "the blocks are little-endian by layout");

constexpr char kShareBase[] = "/$$share";  // ShareBlock
constexpr char kBrentBase[] = "/$$Brent";  // BrentBlock, one search call only
// The compiler module leaves the checked formula text here for the workers
// (FormulaStore). The library creates it, tells the module its name, and
// removes it when it is unloaded.
constexpr char kFormulaStoreBase[] = "/$$Mekdal";
// Every name that a host gives its blocks starts with one of these.
constexpr const char *kBlockBases[] = {kShareBase, kBrentBase, kFormulaStoreBase};

// Values of the state word of ShareBlock.
constexpr int16_t kStateIdle = 0;
constexpr int16_t kStateRequest = 1;  // x, y, z are written; the worker answers
constexpr int16_t kStateQuit = 2;     // the worker ends
constexpr int16_t kStateReady = 3;    // the worker started and waits for requests

// What code (and searchCode) hold until a worker wrote its answer: no
// return code is outside the 16-bit range. A one-shot worker's answer is
// read from the block, never from its exit status, which the host's own
// handling of SIGCHLD may take.
constexpr int32_t kNoAnswer = INT32_MIN;

// "$$share", 48 bytes. The bytes at offsets 2 and 44, unused by the
// layout, let the serving worker sleep until the host changes the state
// word and wakes it (stateword.h).
struct ShareBlock {
    int16_t state;         // written by both sides, through stateword.h only
    uint8_t workerSleeps;  // 1 while the serving worker sleeps until the state changes
    uint8_t unused1;
    int32_t code;          // the worker's return code of the last evaluation
    double x;
    double y;
    double z;
    double result;         // the worker's value of the formula
    int32_t host;          // the host's process id
    uint32_t wakeups;      // counts the wake-ups; the word that sleepers sleep on
};
static_assert(sizeof(ShareBlock) == 48);
static_assert(offsetof(ShareBlock, state) == 0);
static_assert(offsetof(ShareBlock, workerSleeps) == 2);
static_assert(offsetof(ShareBlock, code) == 4);
static_assert(offsetof(ShareBlock, x) == 8);
static_assert(offsetof(ShareBlock, y) == 16);
static_assert(offsetof(ShareBlock, z) == 24);
static_assert(offsetof(ShareBlock, result) == 32);
static_assert(offsetof(ShareBlock, host) == 40);
static_assert(offsetof(ShareBlock, wakeups) == 44);

constexpr int kBrentRootRoom = 16;

// "$$Brent", 168 bytes.
struct BrentBlock {
    double xlow;
    double xhigh;
    uint8_t notUsed[16];  // zero in a new block
    int32_t count;        // the number of roots the worker found
    int32_t searchCode;   // the worker's code of the search (the library passes fatal ones
                          // on), written last: kNoAnswer until the worker has answered
    double roots[kBrentRootRoom];
};
static_assert(sizeof(BrentBlock) == 168);
static_assert(offsetof(BrentBlock, xlow) == 0);
static_assert(offsetof(BrentBlock, xhigh) == 8);
static_assert(offsetof(BrentBlock, count) == 32);
static_assert(offsetof(BrentBlock, searchCode) == 36);
static_assert(offsetof(BrentBlock, roots) == 40);

// The formula text as the compiler module accepted it, zero-terminated.
constexpr int kFormulaStoreSize = 1000;
struct FormulaStore {
    char formula[kFormulaStoreSize];
};

// The names of a host's blocks, handed to each worker through the start
// message of its line (platform/process.h); an empty name: no such block.
struct HostBlockNames {
    char share[platform::kBlockNameSize];
    char formulaStore[platform::kBlockNameSize];
    char brent[platform::kBlockNameSize];
};
static_assert(sizeof(HostBlockNames) <= platform::kStartMessageSize);

}  // namespace ostrel::workers
