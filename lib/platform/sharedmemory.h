// Named blocks of shared memory between the library and its worker
// programs. A block is created by one process (owner-only access,
// zero-filled) under a name of its own that nobody can guess, and opened by
// name by the processes it hands the name to; each side maps it with read
// and write access. A process that sleeps until a word of a block changes
// is woken by the one that changes it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrel::platform {

constexpr std::size_t kBlockNameSize = 64;

// How many random names a creation tries before it gives up: a random
// name is taken only by someone who saw it, so two tries fail only on
// purpose.
constexpr int kBlockNameAttempts = 8;

struct SharedBlock {
    void *view = nullptr;  // the mapping, nullptr while closed
    std::size_t size = 0;
    int descriptor = -1;   // kept open: it marks the block as in use, and the
                           // block can be compared with its name
    char name[kBlockNameSize] = {};
};

// Creates a block of size bytes under a new name, base followed by "." and
// 32 random hexadecimal digits, readable and writable by its owner only,
// and maps it. A name that is taken is never reused or removed: another
// one is tried. The block counts as in use for as long as the creator (or
// a child forked from it) keeps it open. Returns false (block stays
// closed) when no free name is found or the system refuses.
bool CreateSharedBlock(const char *base, std::size_t size, SharedBlock *block);

// Whether name is base followed by "." and 32 hexadecimal digits: the
// shape of the names that CreateSharedBlock gives.
bool IsBlockNameOf(const char *name, const char *base);

// Opens and maps an existing block of at least size bytes that belongs to
// this process's user and is closed to everyone else. Returns false when
// there is none, it is smaller, or it belongs to or is open to others.
bool OpenSharedBlock(const char *name, std::size_t size, SharedBlock *block);

// Whether the block's name still stands for this very block (nobody
// removed the name, for example at the end of the user's session).
bool NameStandsFor(const SharedBlock &block);

// Unmaps the block and, with removeName, removes its name (only if the
// name still stands for this very block). Does nothing on a closed block.
void ReleaseSharedBlock(SharedBlock *block, bool removeName);

// Removes the name when it stands for an abandoned block: one of this
// process's user that no running process created and keeps open. A block
// still held is waited for, at most milliseconds: a creator that is ending
// lets go of its blocks a moment after other signs of its end. Returns
// true when it removed the name.
bool RemoveAbandonedBlock(const char *name, int64_t milliseconds = 0);

// Removes every abandoned block whose name has the shape of the names of
// one of the bases (IsBlockNameOf): what creators that ended abnormally
// left behind. Blocks of other users, blocks in use and other names are
// left alone.
void RemoveAbandonedBlocks(const char *const bases[], int count);

// Sleeps while *word (a word of a shared block) holds value, at most
// milliseconds (negative: no limit). Another process that changes the word
// wakes the sleeper with WakeWordWaiters. May return early without cause,
// so the caller looks at the word again.
void AwaitWordChange(const uint32_t *word, uint32_t value, int64_t milliseconds);

// Wakes every process that sleeps in AwaitWordChange on *word.
void WakeWordWaiters(const uint32_t *word);

// ---- For tests -----------------------------------------------------------

// While set, creating and opening blocks fail as if the system refused them.
void ForceSharedMemoryFailure(bool fail);

// Fills bytes with the random part of a new name; false when it cannot.
using NameRandomness = bool (*)(unsigned char *bytes, std::size_t size);

// Replaces the system's randomness for new names; nullptr restores it.
void UseNameRandomnessForTesting(NameRandomness randomness);

}  // namespace ostrel::platform
