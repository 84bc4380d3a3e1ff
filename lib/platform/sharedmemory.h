// Named blocks of shared memory between the library and its worker
// programs. A block is created by one process (owner-only access,
// zero-filled) and opened by name by the others; each side maps it with
// read and write access.
#pragma once

#include <cstddef>

namespace ostrel::platform {

constexpr std::size_t kBlockNameSize = 64;

struct SharedBlock {
    void *view = nullptr;  // the mapping, nullptr while closed
    std::size_t size = 0;
    int descriptor = -1;   // kept open so that the block can be compared with its name
    char name[kBlockNameSize] = {};
};

// Writes "<base>.<pid>" into name (kBlockNameSize bytes). The names of
// one host's blocks carry its process id, so two hosts never share one.
void BlockName(const char *base, long pid, char *name);

// Creates the block under name with size bytes, readable and writable by
// its owner only, and maps it. A block of the same name left over by an
// ended process of ours is replaced. Returns false (block stays closed)
// when the name is taken by someone else or the system refuses.
bool CreateSharedBlock(const char *name, std::size_t size, SharedBlock *block);

// Opens and maps an existing block of at least size bytes that belongs to
// this process's user. Returns false when there is none, it is smaller,
// or it belongs to another user.
bool OpenSharedBlock(const char *name, std::size_t size, SharedBlock *block);

// Unmaps the block and, with removeName, removes its name (only if the
// name still stands for this very block). Does nothing on a closed block.
void ReleaseSharedBlock(SharedBlock *block, bool removeName);

// For tests: while set, creating and opening blocks fail as if the system
// refused them.
void ForceSharedMemoryFailure(bool fail);

}  // namespace ostrel::platform
