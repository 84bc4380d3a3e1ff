// Brent–Dekker refinement of a change of sign (see brent_dekker.h): the
// bracket [b, c] with the last iterate a, an interpolation step d and the
// step e before it; an interpolation is taken only when it stays well
// inside the bracket and shrinks faster than bisection would.

#include "roots/allroots/brent_dekker.h"

#include <cmath>
#include <cstdint>

#include "roots/allroots/noise.h"
#include "roots/allroots/samples.h"

namespace ostrel::roots::allroots {

void RefineSignChange(AllRootsState &s, int32_t l, int32_t r) {
    double a = X(s, l), fa = F(s, l);
    double b = X(s, r), fb = F(s, r);
    double c = a, fc = fa;
    double d = b - a, e = d;
    for (int32_t step = 0; step < kBracketLimit; ++step) {
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b, fa = fb;
            b = c, fb = fc;
            c = a, fc = fa;
        }
        const double tol = Tolerance(s, b);
        const double m = 0.5 * c - 0.5 * b;
        if (std::fabs(m) <= tol || fb == 0.0) {
            ++s.gridIntervals[GridInterval(s, b)].signChanges;
            return;
        }
        if (std::fabs(e) < tol || std::fabs(fa) <= std::fabs(fb)) {
            d = e = m;
        } else {
            double ratio = fb / fa, p, q;
            if (a == c) {
                p = 2.0 * m * ratio;
                q = 1.0 - ratio;
            } else {
                const double qa = fa / fc, rb = fb / fc;
                p = ratio * (2.0 * m * qa * (qa - rb) - (b - a) * (rb - 1.0));
                q = (qa - 1.0) * (rb - 1.0) * (ratio - 1.0);
            }
            if (p > 0.0) {
                q = -q;
            } else {
                p = -p;
            }
            const double earlier = e;
            e = d;
            if (2.0 * p < 3.0 * m * q - std::fabs(tol * q) && p < std::fabs(0.5 * earlier * q)) {
                d = p / q;
            } else {
                d = e = m;
            }
        }
        a = b, fa = fb;
        b += std::fabs(d) > tol ? d : (m > 0.0 ? tol : -tol);
        const int32_t n = SampleWatchingNoise(s, l, b);
        if (n == kNone || !HasValue(s, n)) return;
        if (InNoise(s, n)) {
            // The change of sign lies in a band of noise: a root all the same.
            ++s.gridIntervals[GridInterval(s, b)].signChanges;
            return;
        }
        fb = F(s, n);
        if (Negative(fb) == Negative(fc) && fb != 0.0 && fc != 0.0) {
            c = a, fc = fa;
            d = e = b - a;
        }
    }
}

}  // namespace ostrel::roots::allroots
