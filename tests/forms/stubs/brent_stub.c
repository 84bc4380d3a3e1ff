/* Brent that answers STUB_RETURN with STUB_COUNT roots from a fixed list. */
#include <stdint.h>

static const double kRoots[10] = {0.2547, -0.2547, 0.0, -0.000004, 1.000005,
                                  -9.999995, 2.000005, 0.015625, -0.015625, 9.99999};

__attribute__((visibility("default"))) int32_t Brent(const char *formula, double xlow, double xhigh,
                                                     double y, double z, int32_t *count, double *roots) {
    (void)xlow;
    (void)xhigh;
    (void)y;
    (void)z;
#ifdef STUB_SCRIBBLE
    /* A careless library that writes into the text it was given. */
    ((char *)formula)[0] = 'Q';
#else
    (void)formula;
#endif
    int32_t stored = STUB_COUNT < 10 ? STUB_COUNT : 10;
    for (int32_t i = 0; i < stored; ++i) roots[i] = kRoots[i];
    *count = STUB_COUNT;
    return STUB_RETURN;
}
