// Shared memory blocks on POSIX shared memory objects.
#include "platform/sharedmemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ostrel::platform {

namespace {

bool forcedFailure = false;

bool MapDescriptor(int descriptor, const char *name, std::size_t size, SharedBlock *block) {
    void *view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    if (view == MAP_FAILED) {
        close(descriptor);
        return false;
    }
    block->view = view;
    block->size = size;
    block->descriptor = descriptor;
    std::snprintf(block->name, sizeof block->name, "%s", name);
    return true;
}

// True when name still stands for the object open as descriptor.
bool NameStandsFor(const char *name, int descriptor) {
    int other = shm_open(name, O_RDONLY, 0);
    if (other < 0) return false;
    struct stat mine {};
    struct stat theirs {};
    bool same = fstat(descriptor, &mine) == 0 && fstat(other, &theirs) == 0 &&
                mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
    close(other);
    return same;
}

}  // namespace

void BlockName(const char *base, long pid, char *name) {
    std::snprintf(name, kBlockNameSize, "%s.%ld", base, pid);
}

bool CreateSharedBlock(const char *name, std::size_t size, SharedBlock *block) {
    if (forcedFailure || block->view != nullptr) return false;
    // A leftover of the same name can only come from an ended process that
    // had our process id; an object of another user cannot be removed, and
    // then O_EXCL refuses to take it over.
    shm_unlink(name);
    int descriptor = shm_open(name, O_RDWR | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (descriptor < 0) return false;
    // The umask can only narrow 0600; set it explicitly all the same.
    if (fchmod(descriptor, S_IRUSR | S_IWUSR) != 0 ||
        ftruncate(descriptor, static_cast<off_t>(size)) != 0) {
        close(descriptor);
        shm_unlink(name);
        return false;
    }
    if (!MapDescriptor(descriptor, name, size, block)) {
        shm_unlink(name);
        return false;
    }
    return true;
}

bool OpenSharedBlock(const char *name, std::size_t size, SharedBlock *block) {
    if (forcedFailure || block->view != nullptr) return false;
    int descriptor = shm_open(name, O_RDWR, 0);
    if (descriptor < 0) return false;
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || status.st_uid != geteuid() ||
        (status.st_mode & (S_IRWXG | S_IRWXO)) != 0 ||
        status.st_size < static_cast<off_t>(size)) {
        close(descriptor);
        return false;
    }
    return MapDescriptor(descriptor, name, size, block);
}

void ReleaseSharedBlock(SharedBlock *block, bool removeName) {
    if (block->view == nullptr) return;
    if (removeName && NameStandsFor(block->name, block->descriptor)) shm_unlink(block->name);
    munmap(block->view, block->size);
    close(block->descriptor);
    *block = SharedBlock{};
}

void ForceSharedMemoryFailure(bool fail) { forcedFailure = fail; }

}  // namespace ostrel::platform
