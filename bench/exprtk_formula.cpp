// ExprTk behind peers::ExprtkFormula (see peer_engines.h). Only the
// features the benchmark's formulas use are kept, which shortens the
// compilation without touching the evaluation.
#define exprtk_disable_string_capabilities
#define exprtk_disable_rtl_io
#define exprtk_disable_rtl_io_file
#define exprtk_disable_rtl_vecops
#define exprtk_disable_return_statement
#define exprtk_disable_break_continue
#include "exprtk.hpp"

#include "peer_engines.h"

namespace peers {

// The symbol table refers to x and y by address, so a Parts must not move once the constructor has
// registered them; the class forbids copying and keeps it on the heap. The order of the fields
// matters too: expression is destroyed before symbols, and symbols before the variables.
struct ExprtkFormula::Parts {
    double x = 0.0;
    double y = 0.0;
    exprtk::symbol_table<double> symbols;
    exprtk::expression<double> expression;
    bool compiled = false;
};

ExprtkFormula::ExprtkFormula(const char *text) : parts_(new Parts) {
    parts_->symbols.add_variable("x", parts_->x);
    parts_->symbols.add_variable("y", parts_->y);
    parts_->expression.register_symbol_table(parts_->symbols);
    exprtk::parser<double> parser;
    parts_->compiled = parser.compile(text, parts_->expression);
}

ExprtkFormula::~ExprtkFormula() { delete parts_; }

bool ExprtkFormula::Compiled() const { return parts_->compiled; }

double ExprtkFormula::Evaluate(double x, double y) {
    // value() takes no arguments: the compiled expression reads x and y through the registered
    // references, so both are stored first.
    parts_->x = x;
    parts_->y = y;
    return parts_->expression.value();
}

double ExprtkFormula::Sum(const double *xs, int count, double y) {
    Parts &p = *parts_;
    p.y = y;
    double sum = 0.0;
    // A count of 0 or less gives 0.
    for (int k = 0; k < count; ++k) {
        p.x = xs[k];
        sum += p.expression.value();
    }
    return sum;
}

}  // namespace peers
