// Shared memory blocks on POSIX shared memory objects (Linux: the files of
// /dev/shm). A block in use is marked by a shared file lock that its
// creator holds on its own descriptor: the system drops it when the creator
// ends or replaces its program (the descriptor closes on exec), so that a
// block without it is provably abandoned. The lock is flock's, which
// belongs to that one open descriptor; a lock of fcntl's would go whenever
// the process closed any other descriptor of the same block. Sleeping on a
// word is a futex.
#include "platform/sharedmemory.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <cstdio>
#include <cstring>

namespace ostrel::platform {

namespace {

constexpr char kSharedMemoryFolder[] = "/dev/shm";
constexpr std::size_t kRandomBytes = 16;  // 32 hexadecimal digits
constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

bool forcedFailure = false;

bool SystemRandomness(unsigned char *bytes, std::size_t size) {
    return getrandom(bytes, size, 0) == static_cast<ssize_t>(size);
}

NameRandomness nameRandomness = &SystemRandomness;

bool NewName(const char *base, char *name) {
    unsigned char bytes[kRandomBytes];
    if (!nameRandomness(bytes, sizeof bytes)) return false;
    int written = std::snprintf(name, kBlockNameSize, "%s.", base);
    if (written <= 0 || static_cast<std::size_t>(written) + 2 * kRandomBytes >= kBlockNameSize)
        return false;
    for (unsigned char byte : bytes) {
        written += std::snprintf(name + written, kBlockNameSize - static_cast<std::size_t>(written),
                                 "%02x", byte);
    }
    return true;
}

// True when name still stands for the object open as descriptor.
bool StandsFor(const char *name, int descriptor) {
    int other = shm_open(name, O_RDONLY | O_NONBLOCK, 0);
    if (other < 0) return false;
    struct stat mine {};
    struct stat theirs {};
    bool same = fstat(descriptor, &mine) == 0 && fstat(other, &theirs) == 0 &&
                mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
    close(other);
    return same;
}

bool MapDescriptor(int descriptor, const char *name, std::size_t size, SharedBlock *block) {
    void *view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    if (view == MAP_FAILED) return false;
    block->view = view;
    block->size = size;
    block->descriptor = descriptor;
    std::snprintf(block->name, sizeof block->name, "%s", name);
    return true;
}

// Makes the newly created object under name the block: marked in use,
// owner-only, size bytes, mapped. False when a remover took it in the
// moment between its creation and the mark (the name is then gone or about
// to go) or the system refuses; the object is then closed.
bool ClaimCreatedObject(int descriptor, const char *name, std::size_t size, SharedBlock *block) {
    if (flock(descriptor, LOCK_SH | LOCK_NB) != 0 || !StandsFor(name, descriptor)) {
        close(descriptor);
        return false;
    }
    // The umask can only narrow 0600; set it explicitly all the same.
    if (fchmod(descriptor, kOwnerOnly) != 0 ||
        ftruncate(descriptor, static_cast<off_t>(size)) != 0 ||
        !MapDescriptor(descriptor, name, size, block)) {
        shm_unlink(name);
        close(descriptor);
        return false;
    }
    return true;
}

// Takes the exclusive lock of descriptor, waiting at most milliseconds
// for its holders to let go.
bool LockWithin(int descriptor, int64_t milliseconds) {
    constexpr long kPauseNanoseconds = 1'000'000;
    for (int64_t waited = 0;; ++waited) {
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) return true;
        if (waited >= milliseconds) return false;
        timespec pause {0, kPauseNanoseconds};
        nanosleep(&pause, nullptr);
    }
}

}  // namespace

bool CreateSharedBlock(const char *base, std::size_t size, SharedBlock *block) {
    if (forcedFailure || block->view != nullptr) return false;
    for (int attempt = 0; attempt < kBlockNameAttempts; ++attempt) {
        char name[kBlockNameSize];
        if (!NewName(base, name)) return false;
        int descriptor = shm_open(name, O_RDWR | O_CREAT | O_EXCL, kOwnerOnly);
        if (descriptor < 0) {
            if (errno == EEXIST) continue;  // taken: never ours to reuse or remove
            return false;
        }
        if (ClaimCreatedObject(descriptor, name, size, block)) return true;
    }
    return false;
}

bool IsBlockNameOf(const char *name, const char *base) {
    std::size_t length = std::strlen(base);
    if (std::strncmp(name, base, length) != 0 || name[length] != '.') return false;
    const char *digits = name + length + 1;
    for (std::size_t i = 0; i < 2 * kRandomBytes; ++i) {
        char c = digits[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return digits[2 * kRandomBytes] == '\0';
}

bool OpenSharedBlock(const char *name, std::size_t size, SharedBlock *block) {
    if (forcedFailure || block->view != nullptr) return false;
    int descriptor = shm_open(name, O_RDWR | O_NONBLOCK, 0);
    if (descriptor < 0) return false;
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != geteuid() || (status.st_mode & (S_IRWXG | S_IRWXO)) != 0 ||
        status.st_size < static_cast<off_t>(size) ||
        !MapDescriptor(descriptor, name, size, block)) {
        close(descriptor);
        return false;
    }
    return true;
}

bool NameStandsFor(const SharedBlock &block) {
    return block.view != nullptr && StandsFor(block.name, block.descriptor);
}

void ReleaseSharedBlock(SharedBlock *block, bool removeName) {
    if (block->view == nullptr) return;
    if (removeName && NameStandsFor(*block)) shm_unlink(block->name);
    munmap(block->view, block->size);
    close(block->descriptor);
    *block = SharedBlock{};
}

bool RemoveAbandonedBlock(const char *name, int64_t milliseconds) {
    // Not blocking: a name of the right shape could be a pipe that someone
    // else planted.
    int descriptor = shm_open(name, O_RDONLY | O_NONBLOCK, 0);
    if (descriptor < 0) return false;
    struct stat status {};
    // The exclusive lock is refused while a creator holds its mark, and
    // keeps a creator from marking the block while the name is removed.
    bool removed = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
                   status.st_uid == geteuid() && LockWithin(descriptor, milliseconds) &&
                   StandsFor(name, descriptor) && shm_unlink(name) == 0;
    close(descriptor);
    return removed;
}

void RemoveAbandonedBlocks(const char *const bases[], int count) {
    DIR *folder = opendir(kSharedMemoryFolder);
    if (folder == nullptr) return;
    while (const dirent *entry = readdir(folder)) {
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
        char name[kBlockNameSize];
        int written = std::snprintf(name, sizeof name, "/%s", entry->d_name);
        if (written <= 0 || static_cast<std::size_t>(written) >= sizeof name) continue;
        for (int i = 0; i < count; ++i) {
            if (IsBlockNameOf(name, bases[i])) {
                RemoveAbandonedBlock(name);
                break;
            }
        }
    }
    closedir(folder);
}

void AwaitWordChange(const uint32_t *word, uint32_t value, int64_t milliseconds) {
    timespec limit {};
    timespec *timeout = nullptr;
    if (milliseconds >= 0) {
        limit.tv_sec = static_cast<time_t>(milliseconds / 1000);
        limit.tv_nsec = static_cast<long>(milliseconds % 1000) * 1'000'000;
        timeout = &limit;
    }
    // Not FUTEX_PRIVATE_FLAG: the word is shared with other processes.
    syscall(SYS_futex, word, FUTEX_WAIT, value, timeout, nullptr, 0);
}

void WakeWordWaiters(const uint32_t *word) {
    syscall(SYS_futex, word, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

void ForceSharedMemoryFailure(bool fail) { forcedFailure = fail; }

void UseNameRandomnessForTesting(NameRandomness randomness) {
    nameRandomness = randomness != nullptr ? randomness : &SystemRandomness;
}

}  // namespace ostrel::platform
