// The expression engines the benchmark compares the library with, behind a
// small interface each: ExprTk lives in a translation unit of its own
// (exprtk_formula.cpp), because its header takes minutes to compile; the
// benchmark builds it once.
#pragma once

namespace peers {

// One formula compiled by ExprTk over the variables x and y.
class ExprtkFormula {
  public:
    explicit ExprtkFormula(const char *text);
    ~ExprtkFormula();
    ExprtkFormula(const ExprtkFormula &) = delete;
    ExprtkFormula &operator=(const ExprtkFormula &) = delete;

    bool Compiled() const;
    double Evaluate(double x, double y);
    // The sum of the values at count points with y fixed: the benchmark's
    // loop, kept in ExprTk's translation unit so that its evaluation is
    // inlined there as a user of ExprTk would have it.
    double Sum(const double *xs, int count, double y);

  private:
    struct Parts;
    Parts *parts_;
};

}  // namespace peers
