// The result form FORM2: the equation, the return code, the root count and
// the roots, laid out from the widths and heights of the texts in the
// form's font.
#include "window.h"

#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace zerkon::window {

namespace {

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kLightGrey(243, 243, 243);
const QColor kBlue(0, 0, 255);
const QColor kAmber(255, 204, 0);

constexpr int kRootLineSpacing = 15;
constexpr const char *kRootPattern = "####.#####";

// Positions are 16-bit: a sum beyond that range (an equation thousands of
// pixels wide, a run-away count) stays at its edge instead of wrapping.
int Pixel(long long value) { return static_cast<int>(std::clamp<long long>(value, -32768, 32767)); }

// A description stores font sizes in whole points; a form that needs an
// exact pixel height says so in its dynamic property "fontPixelHeight".
void ApplyFontPixelHeight(QWidget *window) {
    const QVariant height = window->property("fontPixelHeight");
    if (!height.isValid() || height.toInt() <= 0) return;
    QFont font = window->font();
    font.setPixelSize(height.toInt());
    window->setFont(font);
}

bool LoadResultForm(std::unique_ptr<forms::Form> &resultForm) {
    resultForm = forms::LoadForm(kResultFormFile, {});
    if (resultForm == nullptr) return false;
    ApplyFontPixelHeight(resultForm->Window());
    SetWindowButtons(resultForm->Window());
    resultForm->Show();
    resultForm->SetBackColour(kLightGrey);
    return true;
}

std::string Decimal(std::int32_t value) { return forms::IntegerItem(value); }

// "方程式", the equation in blue, "の解", underlined twice. Returns the
// title end.
int DrawTitle(forms::Form &form, const std::string &equation) {
    const std::string word = forms::Cp932("方程式");
    const std::string tail = forms::Cp932("の解");
    long long x = 20;
    form.DrawText(Pixel(x), 12, word, kBlack);
    form.SetDrawColour(kBlue);
    x = Pixel(x + form.TextWidth(word) + 8);
    form.DrawText(Pixel(x), 12, equation);
    x = Pixel(x + form.TextWidth(equation) + 8);
    form.DrawText(Pixel(x), 12, tail, kBlack);
    const int titleEnd = Pixel(x + form.TextWidth(tail) + 3);
    const int underline = Pixel(14LL + form.TextHeight(word));
    form.DrawLine(17, underline, titleEnd, underline, kBlack);
    form.DrawLine(17, Pixel(underline + 1LL), titleEnd, Pixel(underline + 1LL), kBlack);
    return titleEnd;
}

// "・復帰コード ： " and the code with its kind of end, in white. Returns
// the end of the line.
int DrawReturnCode(forms::Form &form, std::int32_t code) {
    const std::string label = forms::Cp932("・復帰コード ： ");
    const std::string line =
        Decimal(code) + (code == 0 ? forms::Cp932("  （正常終了）") : forms::Cp932(" （警告的終了）"));
    form.DrawText(67, 77, label, kWhite);
    int x2 = Pixel(67LL + form.TextWidth(label));
    form.DrawText(x2, 77, line, kWhite);
    return Pixel(static_cast<long long>(x2) + form.TextWidth(line));
}

// Root i's text: the number pattern, with one more blank in front of a
// root of 0 or above.
std::string RootText(double root) {
    const std::string formatted = forms::FormatNumber(root, kRootPattern);
    return root >= 0.0 ? " " + formatted : formatted;
}

}  // namespace

void SetWindowButtons(QWidget *window) {
    // Changing the flags makes the window anew; its stored geometry stays.
    const QRect geometry = window->geometry();
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window->setGeometry(geometry);
}

void ShowOutcome(forms::Form &mainForm, std::unique_ptr<forms::Form> &resultForm, const std::string &equation,
                 std::int32_t code, std::int32_t count, const double *roots) {
    if (resultForm == nullptr || !resultForm->IsOpen()) {
        if (!LoadResultForm(resultForm)) {
            forms::ShowMessageBox(mainForm.Window(), forms::Cp932("結果"),
                                  forms::Cp932("結果フォーム form2.ui を読み込めません。"), forms::Buttons::Ok,
                                  forms::Icon::Error);
            return;
        }
    }
    forms::Form &form = *resultForm;
    form.Clear();

    const int titleEnd = DrawTitle(form, equation);
    const int y0 = Pixel(113LL + form.TextHeight(forms::Cp932("・解")) + 10);
    const long long countRows = static_cast<long long>(count) * kRootLineSpacing;
    form.FillBox(57, 65, 255, Pixel(y0 + countRows + 8), kBlack);

    form.SetBold(true);
    form.DrawText(44, 39, forms::Cp932("結　　果"), kBlack);
    form.SetBold(false);

    const int x2 = DrawReturnCode(form, code);

    const int width = x2 > titleEnd ? Pixel(x2 + 65LL) : Pixel(titleEnd + 40LL);
    form.SetClientSize(width, Pixel(y0 + countRows + 28));
    const QRect main = mainForm.OuterGeometry();
    form.Move(Pixel(static_cast<long long>(main.left()) + main.width() - 20),
              Pixel(static_cast<long long>(main.top()) + main.height() - 20));

    const std::string countLabel = forms::Cp932("・解　の　数 ： ");
    form.DrawText(67, 94, countLabel, kWhite);
    form.DrawText(Pixel(67LL + form.TextWidth(countLabel)), 94, Decimal(count), kWhite);

    const std::string rootsLabel = forms::Cp932("・解");
    form.DrawText(67, 113, rootsLabel, kWhite);
    const int xr = Pixel(67LL + form.TextWidth(rootsLabel) + 10);

    form.SetDrawColour(kAmber);
    // Only the entries that the root list holds can be drawn, whatever the
    // count says.
    const int drawn = std::clamp<std::int32_t>(count, 0, kRootListSize);
    for (int i = 0; i < drawn; ++i)
        form.DrawText(xr, Pixel(y0 + static_cast<long long>(kRootLineSpacing) * i), RootText(roots[i]));
}

}  // namespace zerkon::window
