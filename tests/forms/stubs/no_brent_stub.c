/* A library that loads but has no Brent. */
#include <stdint.h>

__attribute__((visibility("default"))) int32_t NotBrent(void) { return 0; }
