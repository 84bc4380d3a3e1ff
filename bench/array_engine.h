// The benchmark's own copy of the library's array evaluation (see
// array_engine.cpp).
#pragma once

#include <stdint.h>

extern "C" {
// Compiles formula (its record made at x = 0.5); 1 when it has a record
// without a fatal code, which zerkon_bench_array_evaluate then evaluates.
int zerkon_bench_array_prepare(const char *formula, double y, double z);
// The values and codes of the prepared formula at count points x with y
// and z fixed; values[i] is written only where codes[i] is 0.
void zerkon_bench_array_evaluate(const double *xs, int count, double y, double z, double *values,
                                 int16_t *codes);
}
