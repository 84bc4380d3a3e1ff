// Modules on POSIX: dlopen, dlsym, dladdr.
#include "platform/module.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ostrel::platform {

namespace {

bool forcedLoadFailure = false;

constexpr std::size_t kPathSize = 4096;

}  // namespace

void *LoadModule(const char *fileName, const char *folder, bool ordinarySearch) {
    if (forcedLoadFailure) return nullptr;
    if (folder != nullptr) {
        char path[kPathSize];
        int written = std::snprintf(path, sizeof path, "%s/%s", folder, fileName);
        if (written > 0 && static_cast<std::size_t>(written) < sizeof path) {
            if (void *module = dlopen(path, RTLD_NOW | RTLD_LOCAL)) return module;
        }
    }
    return ordinarySearch ? dlopen(fileName, RTLD_NOW | RTLD_LOCAL) : nullptr;
}

void *FindModuleFunction(void *module, const char *name) { return dlsym(module, name); }

void ReleaseModule(void *module) {
    if (module != nullptr) dlclose(module);
}

bool OwnFolder(char *folder, std::size_t size) {
    Dl_info info {};
    if (dladdr(reinterpret_cast<void *>(&OwnFolder), &info) == 0 || info.dli_fname == nullptr)
        return false;
    // Inside a program (not a library) the name is the program's argv[0],
    // which may be bare or relative to a folder left since: the kernel
    // knows the real file.
    const char *file = info.dli_fname[0] == '/' ? info.dli_fname : "/proc/self/exe";
    char *resolved = realpath(file, nullptr);
    if (resolved == nullptr) return false;
    char *slash = std::strrchr(resolved, '/');
    bool fits = slash != nullptr && static_cast<std::size_t>(slash - resolved) < size;
    if (fits) {
        std::size_t length = static_cast<std::size_t>(slash - resolved);
        std::memcpy(folder, resolved, length);
        folder[length] = '\0';
        if (length == 0) std::snprintf(folder, size, "/");
    }
    std::free(resolved);
    return fits;
}

void ForceModuleLoadFailure(bool fail) { forcedLoadFailure = fail; }

}  // namespace ostrel::platform
