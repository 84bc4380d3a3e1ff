// The plot's view: its home ranges, the ticks and labels of the axes, the
// layout of a picture, and the moves between data and pixels.
#include "plot.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zerkon::plot {

namespace {

constexpr double kYMargin = 0.06;       // share of the y range added above and below
constexpr int kXTickSpacing = 90;       // pixels wanted between x ticks at least
constexpr int kYTickSpacing = 40;
constexpr int kLabelGap = 14;           // pixels between neighbouring x labels at least
constexpr int kOuterMargin = 8;
constexpr int kTickLength = 4;
// Narrowest width a view may have: a few hundred doubles across.
constexpr double kNarrowestUlps = 256.0;
constexpr double kWidest = 1e300;
// Labels of ticks between these magnitudes are plain decimals.
constexpr double kPlainLabelsFrom = 1e-4;
constexpr double kPlainLabelsBelow = 1e7;

double Ulp(double x) { return std::nextafter(std::fabs(x), INFINITY) - std::fabs(x); }

// 1, 2 or 5 times a power of ten, at least `rough`.
double NiceStep(double rough) {
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= rough) return factor * power;
    return 10.0 * power;
}

// A label that tells neighbouring ticks apart: plain decimals with as many
// places as the step needs ("-0.5", "1000"), or scientific notation with
// as many digits as the step needs at the values' magnitude when that is
// very large or very small.
QString TickLabel(double value, double step, double magnitude) {
    if (std::fabs(value) < step / 2) value = 0.0;  // never "-0" or "1e-17"
    char text[64];
    if (magnitude >= kPlainLabelsBelow || magnitude < kPlainLabelsFrom) {
        const int digits = std::clamp(static_cast<int>(std::ceil(std::log10(magnitude / step))) + 1, 1, 17);
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        return QString::fromLatin1(text);
    }
    const int places = std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 17);
    std::snprintf(text, sizeof text, "%.*f", places, value);
    QString label = QString::fromLatin1(text);
    if (label.contains(QLatin1Char('.'))) {
        while (label.endsWith(QLatin1Char('0'))) label.chop(1);
        if (label.endsWith(QLatin1Char('.'))) label.chop(1);
    }
    return label;
}

std::vector<Tick> TicksWithStep(double low, double high, double step) {
    std::vector<Tick> ticks;
    const double magnitude = std::max({std::fabs(low), std::fabs(high), step});
    const double first = std::ceil(low / step);
    for (double k = first; k * step <= high && ticks.size() < 200; k += 1.0) {
        const double value = k * step;
        ticks.push_back({value, TickLabel(value, step, magnitude)});
    }
    return ticks;
}

// Ticks at least `spacing` pixels apart over `pixels`; on the x axis
// (`labelsAcross`) also wide enough apart for their labels.
std::vector<Tick> MakeTicks(double low, double high, int pixels, int spacing, bool labelsAcross) {
    if (!(high > low) || pixels <= 0) return {};
    double step = NiceStep((high - low) * spacing / pixels);
    const QFontMetrics metrics(PlotFont());
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::vector<Tick> ticks = TicksWithStep(low, high, step);
        if (!labelsAcross) return ticks;
        int widest = 0;
        for (const Tick &tick : ticks) widest = std::max(widest, metrics.horizontalAdvance(tick.label));
        if ((widest + kLabelGap) * (high - low) / pixels <= step) return ticks;
        step = NiceStep(step * 1.5);
    }
    return TicksWithStep(low, high, step);
}

// A range with the middle `centre` and the half-width `half`, widened to
// what doubles there can still resolve and narrowed to what they can hold.
void Limit(double &low, double &high) {
    double centre = low / 2 + high / 2;
    double half = high / 2 - low / 2;
    if (!std::isfinite(centre)) centre = 0.0;
    half = std::clamp(half, kNarrowestUlps * Ulp(centre) / 2, kWidest);
    if (!(half > 0.0)) half = 1.0;
    low = centre - half;
    high = centre + half;
}

View Limited(View view) {
    Limit(view.xmin, view.xmax);
    Limit(view.ymin, view.ymax);
    return view;
}

}  // namespace

View HomeView(const Problem &problem, const Curve &curve) {
    View view;
    view.xmin = problem.xlow;
    view.xmax = problem.xhigh;
    double low = curve.suggestedYLow, high = curve.suggestedYHigh;
    if (std::isnan(low) || std::isnan(high)) {
        low = -1.0;
        high = 1.0;
    }
    const double margin = (high - low) * kYMargin;
    view.ymin = low - margin;
    view.ymax = high + margin;
    return Limited(view);
}

QFont PlotFont() {
    QFont font;
    font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP"),
                      QStringLiteral("DejaVu Sans")});
    font.setPixelSize(12);
    return font;
}

Layout ComputeLayout(const QRect &target, const View &view) {
    Layout layout;
    const QFontMetrics metrics(PlotFont());
    const int line = metrics.height();
    layout.title = QRect(target.left() + kOuterMargin, target.top() + kOuterMargin / 2, target.width() - 2 * kOuterMargin,
                         line + 2);
    layout.legend = QRect(layout.title.left(), layout.title.bottom() + 1, layout.title.width(), line + 2);

    const int top = layout.legend.bottom() + kOuterMargin;
    const int bottom = target.bottom() - kOuterMargin - line - kTickLength;
    layout.yTicks = MakeTicks(view.ymin, view.ymax, std::max(bottom - top, 1), kYTickSpacing, false);
    int widest = 0;
    for (const Tick &tick : layout.yTicks) widest = std::max(widest, metrics.horizontalAdvance(tick.label));
    const int left = target.left() + kOuterMargin + widest + kTickLength + 4;
    const int right = target.right() - kOuterMargin - metrics.horizontalAdvance(QStringLiteral("0000")) / 2;
    layout.plotArea = QRect(QPoint(left, top), QPoint(std::max(right, left + 1), std::max(bottom, top + 1)));
    layout.xTicks = MakeTicks(view.xmin, view.xmax, layout.plotArea.width(), kXTickSpacing, true);
    return layout;
}

QPointF ToPixel(const QRect &plotArea, const View &view, double x, double y) {
    const double px = plotArea.left() + (x - view.xmin) / (view.xmax - view.xmin) * plotArea.width();
    const double py = plotArea.top() + (view.ymax - y) / (view.ymax - view.ymin) * plotArea.height();
    return {px, py};
}

double XAtPixel(const QRect &plotArea, const View &view, double px) {
    return view.xmin + (px - plotArea.left()) / plotArea.width() * (view.xmax - view.xmin);
}

double YAtPixel(const QRect &plotArea, const View &view, double py) {
    return view.ymax - (py - plotArea.top()) / plotArea.height() * (view.ymax - view.ymin);
}

View ZoomAbout(const View &view, double x, double y, double factor) {
    View zoomed;
    zoomed.xmin = x - (x - view.xmin) * factor;
    zoomed.xmax = x + (view.xmax - x) * factor;
    zoomed.ymin = y - (y - view.ymin) * factor;
    zoomed.ymax = y + (view.ymax - y) * factor;
    return Limited(zoomed);
}

View ZoomToBox(const QRect &plotArea, const View &view, const QRectF &pixelBox) {
    const QRectF box = pixelBox.normalized();
    View zoomed;
    zoomed.xmin = XAtPixel(plotArea, view, box.left());
    zoomed.xmax = XAtPixel(plotArea, view, box.right());
    zoomed.ymin = YAtPixel(plotArea, view, box.bottom());
    zoomed.ymax = YAtPixel(plotArea, view, box.top());
    return Limited(zoomed);
}

View Pan(const QRect &plotArea, const View &view, QPointF pixelDelta) {
    const double dx = pixelDelta.x() / plotArea.width() * (view.xmax - view.xmin);
    const double dy = pixelDelta.y() / plotArea.height() * (view.ymax - view.ymin);
    return Limited({view.xmin - dx, view.xmax - dx, view.ymin + dy, view.ymax + dy});
}

}  // namespace zerkon::plot
