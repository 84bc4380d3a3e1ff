// zerkon-report: solves "x*sin(1/x)+0.2" = 0 for x between -10 and 10 with
// the library's Brent and prints the equation, the return code and the
// roots (or an error line) with the runtime's print statements.
#include "forms.h"

#include <cstdint>

namespace {

using BrentFunction = std::int32_t(const char *formula, double xlow, double xhigh, double y, double z,
                                   std::int32_t *count, double *roots);

// The program's variables.
std::string MOJ;           // the equation
double XLOW, XHIG;         // bounds of x
double Y, Z;               // values of y and z
std::int32_t ANSNUM;       // root count
double ANSAR[17];          // the roots; Brent stores at most 10
std::int32_t RET;          // Brent's return code
std::string A;             // one formatted root

void Report() {
    namespace forms = zerkon::forms;
    MOJ = "x*sin(1/x)+0.2";
    XLOW = -10;
    XHIG = 10;
    Y = 0;
    Z = 0;
    ANSNUM = 0;
    auto *brent = forms::DllFunctionAs<BrentFunction>("Ostrel.dll", "Brent");
    const std::string formula = MOJ;  // the library gets a copy, never MOJ itself
    RET = brent(formula.c_str(), XLOW, XHIG, Y, Z, &ANSNUM, &ANSAR[0]);

    forms::Print(forms::Cp932("方程式     ＝ ") + MOJ);
    forms::Print(forms::Cp932("復帰コード ＝ ") + forms::IntegerItem(RET));
    if (RET == 0) {
        forms::Print(forms::Cp932("解の数     ＝ ") + forms::IntegerItem(ANSNUM));
        forms::Print(forms::Cp932("解"));
        forms::Print("");
        // The loop limit is ANSNUM - 1 as a 16-bit integer; the roots that
        // exist are at most the array's 17.
        const int limit = ANSNUM - 1;
        for (int I = 0; I <= limit && I < 17; ++I) {
            A = forms::FormatNumber(ANSAR[I], "####.#####");
            forms::Print(A);
        }
    } else {
        forms::Print(forms::Cp932("何らかの誤りがあります。zerkon.chm（ヘルプファイル）のリターンコードを参照して下さい。"));
    }
}

}  // namespace

int main(int argc, char **argv) {
    zerkon::forms::Application application(argc, argv, zerkon::forms::Uses::PrintOnly);
    Report();
    zerkon::forms::Stop();
    zerkon::forms::End(0);
}
