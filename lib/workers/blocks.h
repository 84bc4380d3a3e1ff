// The shared-memory blocks between the library and its worker programs,
// and the state-word protocol of "$$share". Included by the library, the
// compiler module and the workers, which must agree on every byte.
//
// Every block of a host carries the host's process id in its name
// ("/$$share.<pid>"), so that two hosts never meet in one block, and is
// readable and writable by its owner only.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace ostrel::workers {

static_assert(std::endian::native == std::endian::little,
              "the blocks are little-endian by layout");

constexpr char kShareBase[] = "/$$share";  // ShareBlock
constexpr char kBrentBase[] = "/$$Brent";  // BrentBlock, one search call only
// The compiler module leaves the checked formula text here for the workers
// (FormulaStore); the library removes it when it is unloaded.
constexpr char kFormulaStoreBase[] = "/$$Mekdal";

// Values of the state word of ShareBlock.
constexpr int16_t kStateIdle = 0;
constexpr int16_t kStateRequest = 1;  // x, y, z are written; the worker answers
constexpr int16_t kStateQuit = 2;     // the worker ends
constexpr int16_t kStateReady = 3;    // the worker started and waits for requests

// "$$share", 48 bytes.
struct ShareBlock {
    int16_t state;    // written by both sides, through LoadState / StoreState only
    uint8_t unused1[2];
    int32_t code;     // the worker's return code of the last evaluation
    double x;
    double y;
    double z;
    double result;    // the worker's value of the formula
    int32_t host;     // the host's process id
    uint8_t unused2[4];
};
static_assert(sizeof(ShareBlock) == 48);
static_assert(offsetof(ShareBlock, state) == 0);
static_assert(offsetof(ShareBlock, code) == 4);
static_assert(offsetof(ShareBlock, x) == 8);
static_assert(offsetof(ShareBlock, y) == 16);
static_assert(offsetof(ShareBlock, z) == 24);
static_assert(offsetof(ShareBlock, result) == 32);
static_assert(offsetof(ShareBlock, host) == 40);

constexpr int kBrentRootRoom = 16;

// "$$Brent", 168 bytes.
struct BrentBlock {
    double xlow;
    double xhigh;
    uint8_t notUsed[16];  // zero in a new block
    int32_t count;        // the number of roots the worker found
    int32_t searchCode;   // the worker's code of the search (the library passes fatal ones on)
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

// The state word is the only field both sides write. Writes publish what
// was written before them (release); reads make the other side's earlier
// writes visible (acquire).
inline int16_t LoadState(const ShareBlock *block) {
    return __atomic_load_n(&block->state, __ATOMIC_ACQUIRE);
}
inline void StoreState(ShareBlock *block, int16_t state) {
    __atomic_store_n(&block->state, state, __ATOMIC_RELEASE);
}

}  // namespace ostrel::workers
