// The library's version query: the version of ostrel.h the library was
// built with, which the build holds equal to the project's version.
#include "ostrel.h"

extern "C" OSTREL_API const char *ostrel_version(void) { return OSTREL_VERSION; }
