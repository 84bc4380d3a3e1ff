// zerkon_bench_arrays: the library's array evaluation for the benchmark.
//
// The array evaluation is internal to the library (a caller reaches it
// through the searches), so the benchmark carries an engine of its own in
// this small shared library: every name but the two below stays hidden
// (array_engine.map), and the benchmark's Num_Form_Calc remains the one of
// libOstrel.so.
#include <cstdint>

#include "array_engine.h"
#include "engine/engine.h"
#include "engine/evaluate_array.h"

namespace {

ostrel::engine::ArrayWork work;
const ostrel::engine::EvaluationRecord *record = nullptr;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int zerkon_bench_array_prepare(const char *formula, double y, double z) {
    using namespace ostrel::engine;
    double value = 0.0;
    CalculateShowingFatal(formula, 0.5, y, z, &value);
    record = RecordAnsweringText(formula);
    return record != nullptr && record->fatalCode == 0;
}

__attribute__((visibility("default"))) void zerkon_bench_array_evaluate(const double *xs, int count, double y,
                                                                        double z, double *values, int16_t *codes) {
    ostrel::engine::ArrayPoints points;
    points.x = xs;
    points.yFixed = y;
    points.zFixed = z;
    points.count = count;
    ostrel::engine::EvaluateArray(*record, points, work, values, codes);
}

}  // extern "C"
