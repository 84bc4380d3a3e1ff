// The state word of "$$share" between the host and its serving worker: how
// each side changes it and waits for the other to change it.
//
// A side that waits spins for a short while (an answer takes microseconds,
// and calls that follow each other at once meet a worker that is still
// awake), then marks itself sleeping and sleeps on the block's wake-up word
// until the other side changes the state and, seeing the mark, wakes it.
// The change of the state and the look at the mark on one side, the mark
// and the look at the state on the other, are sequentially consistent, so
// that one of the two sides always sees the other: no wake-up is lost, and
// nobody is woken while nobody sleeps.
#pragma once

#include <cstdint>

#include "platform/process.h"
#include "platform/sharedmemory.h"
#include "workers/blocks.h"

namespace ostrel::workers {

enum class Side { Host, Worker };

// The state word is the only field both sides write. A change publishes
// what was written before it; a read makes the other side's earlier writes
// visible.
inline int16_t LoadState(const ShareBlock *block) {
    return __atomic_load_n(&block->state, __ATOMIC_SEQ_CST);
}

// Sets the state without waking anyone: for a value the other side does
// not wait for.
inline void StoreState(ShareBlock *block, int16_t state) {
    __atomic_store_n(&block->state, state, __ATOMIC_SEQ_CST);
}

inline uint8_t *SleepMark(ShareBlock *block, Side side) {
    return side == Side::Host ? &block->hostSleeps : &block->workerSleeps;
}

// Sets the state and wakes the other side when it sleeps.
inline void ChangeState(ShareBlock *block, int16_t state, Side other) {
    StoreState(block, state);
    if (__atomic_load_n(SleepMark(block, other), __ATOMIC_SEQ_CST) != 0) {
        __atomic_add_fetch(&block->wakeups, 1, __ATOMIC_SEQ_CST);
        platform::WakeWordWaiters(&block->wakeups);
    }
}

// Waits as side until done(state) holds: spins for spinNanoseconds, then
// sleeps once, at most sleepMilliseconds (negative: until woken). True when
// done(state) holds; false after a sleep without it, so that the caller
// can look at the time and at the other side before it waits again.
template <typename Done>
bool AwaitState(ShareBlock *block, Side side, Done done, int64_t spinNanoseconds,
                int64_t sleepMilliseconds) {
    constexpr int kRoundsPerClockLook = 64;
    int64_t spinEnd = platform::MonotonicNanoseconds() + spinNanoseconds;
    for (int round = 1; !done(LoadState(block)); ++round) {
        if (round % kRoundsPerClockLook == 0 && platform::MonotonicNanoseconds() > spinEnd) {
            uint8_t *mark = SleepMark(block, side);
            uint32_t seen = __atomic_load_n(&block->wakeups, __ATOMIC_SEQ_CST);
            __atomic_store_n(mark, 1, __ATOMIC_SEQ_CST);
            if (!done(LoadState(block)))
                platform::AwaitWordChange(&block->wakeups, seen, sleepMilliseconds);
            __atomic_store_n(mark, 0, __ATOMIC_SEQ_CST);
            return done(LoadState(block));
        }
        platform::CpuRelax();
    }
    return true;
}

}  // namespace ostrel::workers
