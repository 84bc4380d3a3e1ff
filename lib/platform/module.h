// Loading a module (shared library) at run time and finding a function in
// it, and the folder that the running code was loaded from.
#pragma once

#include <cstddef>

namespace ostrel::platform {

// Loads the module fileName from folder (when not null), then, with
// ordinarySearch, through the system's ordinary search. Returns nullptr
// when it cannot be loaded.
void *LoadModule(const char *fileName, const char *folder, bool ordinarySearch);

// The address of the function name in module, or nullptr when it has none.
void *FindModuleFunction(void *module, const char *name);

// Releases a loaded module. Does nothing with nullptr.
void ReleaseModule(void *module);

// Writes the folder of the library or program that holds this code into
// folder (size bytes, no trailing "/"). Returns false when it is unknown.
bool OwnFolder(char *folder, std::size_t size);

// For tests: while set, LoadModule fails as if the module were missing.
void ForceModuleLoadFailure(bool fail);

}  // namespace ostrel::platform
