// Where the library finds its companions (libMekdal.so and the workers):
// beside itself in the build tree, where everything shares one folder, and
// in the private folder of an installed tree, found from the library's own
// folder by a relative path so that a moved tree still works.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "workers/outside.h"

namespace ostrel::workers {

namespace {

constexpr int kPathSize = 4096;

// Whether folder/fileName exists; false when the path does not fit.
bool HoldsFile(const char *folder, const char *fileName) {
    char path[kPathSize];
    int written = std::snprintf(path, sizeof path, "%s/%s", folder, fileName);
    return written > 0 && written < static_cast<int>(sizeof path) && access(path, F_OK) == 0;
}

}  // namespace

const char kInstalledCompanionFolder[] = ZERKON_LIBRARY_TO_COMPANIONS;

void ChooseCompanionFolder(const char *fileName, const char *ownFolder, char *folder, int size) {
    std::snprintf(folder, static_cast<size_t>(size), "%s", ownFolder);
    if (HoldsFile(ownFolder, fileName)) return;
    char installed[kPathSize];
    int written = std::snprintf(installed, sizeof installed, "%s/%s", ownFolder,
                                kInstalledCompanionFolder);
    if (written <= 0 || written >= static_cast<int>(sizeof installed) || written >= size) return;
    if (HoldsFile(installed, fileName)) std::snprintf(folder, static_cast<size_t>(size), "%s", installed);
}

}  // namespace ostrel::workers
