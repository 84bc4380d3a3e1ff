// The state word of "$$share" between the host and its serving worker: how
// each side changes it and waits for the other to change it.
//
// Both sides wait at the pace of platform::Pace: for a short while they
// only give the processor up, since an answer takes microseconds and calls
// that follow each other at once meet a worker that is still awake. Past
// that the host sleeps in short steps (it waits only during a call), while
// the worker marks itself sleeping and sleeps on the block's wake-up word
// until the host changes the state and, seeing the mark, wakes it: an idle
// worker is never woken for nothing, and while calls follow each other
// nobody is woken at all.
//
// The host's change of the state and look at the mark, and the worker's
// mark and look at the state, are sequentially consistent, so that one of
// the two always sees the other: no wake-up is lost.
#pragma once

#include <cstdint>

#include "platform/process.h"
#include "platform/sharedmemory.h"
#include "workers/blocks.h"

namespace ostrel::workers {

// The state word is the only field both sides write. A change publishes
// what was written before it; a read makes the other side's earlier writes
// visible.
inline int16_t LoadState(const ShareBlock *block) {
    return __atomic_load_n(&block->state, __ATOMIC_SEQ_CST);
}

inline void StoreState(ShareBlock *block, int16_t state) {
    __atomic_store_n(&block->state, state, __ATOMIC_SEQ_CST);
}

// The host sets a state that the worker waits for, and wakes the worker
// when it sleeps.
inline void ChangeStateForWorker(ShareBlock *block, int16_t state) {
    StoreState(block, state);
    if (__atomic_load_n(&block->workerSleeps, __ATOMIC_SEQ_CST) == 0) return;
    __atomic_add_fetch(&block->wakeups, 1, __ATOMIC_SEQ_CST);
    platform::WakeWordWaiters(&block->wakeups);
}

// The worker waits until done(state) holds, for as long as it takes.
template <typename Done>
void AwaitStateAsWorker(ShareBlock *block, Done done) {
    platform::Pace pace;
    while (!done(LoadState(block))) {
        if (platform::GiveWayWhileYoung(&pace)) continue;
        uint32_t seen = __atomic_load_n(&block->wakeups, __ATOMIC_SEQ_CST);
        __atomic_store_n(&block->workerSleeps, 1, __ATOMIC_SEQ_CST);
        if (!done(LoadState(block))) platform::AwaitWordChange(&block->wakeups, seen, -1);
        __atomic_store_n(&block->workerSleeps, 0, __ATOMIC_SEQ_CST);
    }
}

}  // namespace ostrel::workers
