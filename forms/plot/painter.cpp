// The painter of a plot: title and legend, the shaded stretches, the grid
// and the x axis, the curve, the roots, the ticks. It paints with a
// QPainter alone, so a widget, an image and an SVG file get the same
// picture.
#include "plot.h"

#include "textcodec.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace zerkon::plot {

namespace {

// Pixels beyond the plot area that a line may reach before it is held
// there; the clip hides it, and the painter's numbers stay small.
constexpr double kFarPixels = 100000.0;
constexpr int kScannedMarkHeight = 9;
// Points in one piece of a drawn polyline. Pieces start 15 points apart, so each shares its end
// point with the next and no gap shows: 40 points give pieces starting at 0, 15 and 30 with 16, 16
// and 10 points.
constexpr qsizetype kPieceLength = 16;

// ---- Shapes of the markers ---------------------------------------------------------

void DrawDisc(QPainter &painter, QPointF centre, QColor colour) {
    painter.setPen(QPen(Qt::white, 1.0));
    painter.setBrush(colour);
    painter.drawEllipse(centre, kMarkerRadius, kMarkerRadius);
}

void DrawDiamond(QPainter &painter, QPointF centre, QColor colour) {
    // One pixel more than the disc's radius, to make up for the smaller area of a diamond: 2 * 6 *
    // 6 = 72 square pixels against about 78 for a disc of radius 5, where a diamond of 5 would
    // have only 50.
    const double r = kMarkerRadius + 1;
    const QPolygonF diamond({centre + QPointF(0, -r), centre + QPointF(r, 0), centre + QPointF(0, r),
                             centre + QPointF(-r, 0)});
    painter.setPen(QPen(Qt::white, 1.0));
    painter.setBrush(colour);
    painter.drawPolygon(diamond);
}

// A faint triangle just below the axis, pointing up at x.
void DrawScannedMark(QPainter &painter, QPointF onAxis) {
    // The apex starts 7 pixels below the axis, beyond the 5 of a disc and the 6 of a diamond
    // centred on it, so a scanned root stays visible under a root marker at the same x.
    const QPointF apex = onAxis + QPointF(0, kMarkerRadius + 2);
    const QPolygonF triangle({apex, apex + QPointF(-kMarkerRadius, kScannedMarkHeight),
                              apex + QPointF(kMarkerRadius, kScannedMarkHeight)});
    painter.setPen(Qt::NoPen);
    painter.setBrush(kScannedColour);
    painter.drawPolygon(triangle);
}

void DrawSwatch(QPainter &painter, QRectF box, QColor colour) {
    painter.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1.0));
    painter.setBrush(colour);
    painter.drawRect(box);
}

QColor ShadeOf(BreakKind kind) {
    switch (kind) {
    case BreakKind::Pole: return kPoleShade;
    case BreakKind::Jump: return kJumpShade;
    case BreakKind::Hole: return kNoValueShade;
    }
    // Reached only by a value outside the enumerators. Without a default label, the compiler can
    // warn when a new kind has no case.
    return kNoValueShade;
}

// ---- Pieces of the picture ------------------------------------------------------------

QString Utf8(const std::string &text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

void DrawTitle(QPainter &painter, const Layout &layout, const Picture &picture) {
    const Problem &p = picture.problem;
    // The formula is held as code page 932 bytes, while QString::fromStdString expects UTF-8, so
    // it is converted before being joined to the rest.
    const QString equation = QString::fromStdString(text::Convert(p.formula, "CP932", "UTF-8")) +
                             QStringLiteral(" = 0,  ") + Utf8(ShortestText(p.xlow)) + QStringLiteral(" ≤ x ≤ ") +
                             Utf8(ShortestText(p.xhigh));
    QString outcome;
    // After a fatal code the outcome stays empty; its width is then 0 and the equation gets the
    // whole title but for the 16 pixel gap.
    if (!OSTREL_IS_FATAL(picture.all.code))
        outcome = QStringLiteral("解 %1 個  コード %2").arg(picture.all.count).arg(picture.all.code);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(painter.font());
    const int outcomeWidth = metrics.horizontalAdvance(outcome);
    // The outcome is measured first and keeps its full width; the equation is shortened with an
    // ellipsis to fit what is left, so the two texts cannot overlap.
    const QRect equationBox = layout.title.adjusted(0, 0, -outcomeWidth - 16, 0);
    painter.drawText(equationBox, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(equation, Qt::ElideRight, equationBox.width()));
    painter.drawText(layout.title, Qt::AlignRight | Qt::AlignVCenter, outcome);
}

bool HasBreakOf(const Curve &curve, BreakKind kind) {
    return std::any_of(curve.breaks.begin(), curve.breaks.end(), [kind](const Break &b) { return b.kind == kind; });
}

void DrawLegend(QPainter &painter, const Layout &layout, const Picture &picture) {
    const QFontMetrics metrics(painter.font());
    const double y = layout.legend.center().y() + 0.5;
    // x is the centre of the next marker. Starting 6 pixels in puts the left corner of a diamond
    // just at the legend's edge.
    double x = layout.legend.left() + kMarkerRadius + 1;
    // Writes the label to the right of the marker at x, then moves x on to the next marker's
    // centre, so a marker must be drawn before its text call. A label 40 pixels wide moves x by 5
    // + 5 + 40 + 16 = 66.
    auto text = [&](const QString &label) {
        painter.setPen(Qt::black);
        painter.drawText(QPointF(x + kMarkerRadius + 5, y + metrics.ascent() / 2.0 - 1), label);
        x += kMarkerRadius + 5 + metrics.horizontalAdvance(label) + 16;
    };
    DrawDisc(painter, {x, y}, kCrossingColour);
    text(QStringLiteral("符号が変わる解"));
    DrawDiamond(painter, {x, y}, kTouchingColour);
    text(QStringLiteral("0 に接する解"));
    if (picture.showScanned) {
        // DrawScannedMark puts its apex 7 pixels below the point it is given. Passing y - 11 makes
        // the triangle run from y - 4 to y + 5, about centred on the legend's row.
        DrawScannedMark(painter, {x, y - kMarkerRadius - 6});
        text(QStringLiteral("実行 (Brent) の解"));
    }
    const QSizeF swatch(9, 9);
    auto shade = [&](QColor colour, const QString &label) {
        DrawSwatch(painter, QRectF(QPointF(x - 4.5, y - 4.5), swatch), colour);
        text(label);
    };
    // Shades are explained only when the curve has them, in contrast to the two root markers
    // above, which are listed for every picture.
    if (HasBreakOf(picture.curve, BreakKind::Pole)) shade(kPoleShade, QStringLiteral("極"));
    if (HasBreakOf(picture.curve, BreakKind::Jump)) shade(kJumpShade, QStringLiteral("跳び"));
    // Stretches without a value and single holes are painted in the same shade, so they share one
    // entry.
    if (!picture.curve.noValue.empty() || HasBreakOf(picture.curve, BreakKind::Hole))
        shade(kNoValueShade, QStringLiteral("値なし"));
}

// A band between two x values over the whole plot height, at least
// `minWidth` pixels wide.
void ShadeBand(QPainter &painter, const Layout &layout, const View &view, double xlow, double xhigh, double minWidth,
               QColor colour) {
    const QRect &area = layout.plotArea;
    // Deep zooming can put an x value very far from the area, so the edges are held 10 pixels
    // outside it. That margin also keeps an off-screen break hidden: both edges land at left - 10,
    // and widening to 7 pixels brings the band only to left - 6.5.
    double left = std::clamp(ToPixel(area, view, xlow, 0).x(), area.left() - 10.0, area.right() + 10.0);
    double right = std::clamp(ToPixel(area, view, xhigh, 0).x(), area.left() - 10.0, area.right() + 10.0);
    // A break passes the same x twice and so has no width here; it is widened evenly about its
    // middle.
    if (right - left < minWidth) {
        const double middle = (left + right) / 2;
        left = middle - minWidth / 2;
        right = middle + minWidth / 2;
    }
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, so the
    // 1 is needed to cover that row.
    painter.fillRect(QRectF(QPointF(left, area.top()), QPointF(right, area.bottom() + 1)), colour);
}

void DrawShading(QPainter &painter, const Layout &layout, const Picture &picture) {
    const View &view = picture.view;
    const Problem &p = picture.problem;
    if (view.xmin < p.xlow) ShadeBand(painter, layout, view, view.xmin, p.xlow, 0, kOutsideShade);
    if (view.xmax > p.xhigh) ShadeBand(painter, layout, view, p.xhigh, view.xmax, 0, kOutsideShade);
    // Later bands paint over earlier ones, and the shades are opaque, so a break inside or beside
    // a stretch without a value keeps its own colour.
    for (const Stretch &s : picture.curve.noValue) ShadeBand(painter, layout, view, s.xlow, s.xhigh, 3, kNoValueShade);
    for (const Break &b : picture.curve.breaks) ShadeBand(painter, layout, view, b.x, b.x, kBreakBandWidth, ShadeOf(b.kind));
}

void DrawGrid(QPainter &painter, const Layout &layout, const View &view) {
    const QRect &area = layout.plotArea;
    painter.setPen(QPen(kGridColour, 0));
    for (const Tick &tick : layout.xTicks) {
        // Rounding and adding a half puts the line on a pixel centre, so antialiasing fills one
        // column instead of blurring over two: 100.3 becomes 100.5, which covers 100 to 101.
        const double px = std::round(ToPixel(area, view, tick.value, 0).x()) + 0.5;
        painter.drawLine(QPointF(px, area.top()), QPointF(px, area.bottom()));
    }
    for (const Tick &tick : layout.yTicks) {
        const double py = std::round(ToPixel(area, view, 0, tick.value).y()) + 0.5;
        painter.drawLine(QPointF(area.left(), py), QPointF(area.right(), py));
    }
    // Drawn after the grid so that it covers the grid line at 0, and left out when the view does
    // not contain y = 0.
    if (view.ymin <= 0.0 && view.ymax >= 0.0) {
        const double py = std::round(ToPixel(area, view, 0, 0).y()) + 0.5;
        painter.setPen(QPen(kAxisColour, 1.0));
        painter.drawLine(QPointF(area.left(), py), QPointF(area.right() + 1, py));
    }
}

// Collects the points of one stretch of the curve, keeping per pixel column
// only the first, lowest, highest and last point: what a line through all
// of them would draw there.
class Polyline {
public:
    void Add(QPointF p) {
        // Samples at 12.2 and 12.9 both belong to column 12. Only the column before is compared,
        // which is enough because the samples arrive in ascending x.
        const double column = std::floor(p.x());
        if (count_ > 0 && column == column_) {
            if (p.y() < low_.y()) low_ = p;
            if (p.y() > high_.y()) high_ = p;
            last_ = p;
            ++count_;
            return;
        }
        // Must come before the assignments below, since it stores the finished column from the
        // same four points that they overwrite.
        Flush();
        column_ = column;
        first_ = low_ = high_ = last_ = p;
        count_ = 1;
    }
    void Draw(QPainter &painter) {
        Flush();
        if (points_.size() == 1) painter.drawPoint(points_.front());
        // In short pieces: the stroke of a long line that folds on itself
        // (an oscillation) costs the rasteriser far more than its pieces.
        for (qsizetype start = 0; start + 1 < points_.size(); start += kPieceLength - 1)
            painter.drawPolyline(points_.constData() + start,
                                 static_cast<int>(std::min(kPieceLength, points_.size() - start)));
        // Leaves the object empty, so DrawCurve can use it again for the next stretch without
        // joining the two.
        points_.clear();
    }

private:
    void Flush() {
        if (count_ == 0) return;
        points_ << first_;
        // The lowest and highest points go in by their x, so the line through the column does not
        // run backwards. If the high point is at 12.3 and the low one at 12.8, the high one is
        // stored first.
        const bool lowFirst = low_.x() <= high_.x();
        points_ << (lowFirst ? low_ : high_) << (lowFirst ? high_ : low_);
        points_ << last_;
        // Marks the column as stored; another Flush before the next Add then does nothing.
        count_ = 0;
    }
    QPolygonF points_;
    double column_ = 0;
    int count_ = 0;
    QPointF first_, low_, high_, last_;
};

// The samples after which the curve is cut, ascending.
std::vector<double> Cuts(const Curve &curve) {
    std::vector<double> cuts;
    // A NaN cut needs no entry, as the sample without a value ends the stretch by itself. It must
    // also stay out because NaN has no order, which sorting and binary search rely on.
    for (const Break &b : curve.breaks)
        if (!std::isnan(b.cutAfter)) cuts.push_back(b.cutAfter);
    std::sort(cuts.begin(), cuts.end());
    return cuts;
}

void DrawCurve(QPainter &painter, const Layout &layout, const Picture &picture) {
    const View &view = picture.view;
    const std::vector<double> cuts = Cuts(picture.curve);
    // A one-pixel pen: the rasteriser's fast path. A wider one costs ten
    // times as much on an oscillation drawn as thousands of folds.
    painter.setPen(QPen(kCurveColour, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    Polyline line;
    for (const Sample &s : picture.curve.samples) {
        // Ends the stretch at a sample without a value. Several in a row do no harm, since drawing
        // an empty Polyline paints nothing.
        if (!s.hasValue) {
            line.Draw(painter);
            continue;
        }
        QPointF p = ToPixel(layout.plotArea, view, s.x, s.y);
        // Pixel y grows downwards, so a value too large for a finite pixel goes to -100000, above
        // the plot, and a negative one to 100000, below it. The steep line toward a pole is thus
        // kept while its coordinates stay bounded.
        p.setY(std::isfinite(p.y()) ? std::clamp(p.y(), -kFarPixels, kFarPixels) : (s.y > 0 ? -kFarPixels : kFarPixels));
        line.Add(p);
        // Tested after Add, so the sample before the leap is still the end of its own stretch. The
        // comparison is exact: cutAfter has to equal a sample's x, not merely lie near it.
        if (std::binary_search(cuts.begin(), cuts.end(), s.x)) line.Draw(painter);
    }
    // The last stretch usually has no cut or missing value after it, so it is drawn here.
    line.Draw(painter);
}

void DrawRoots(QPainter &painter, const Layout &layout, const Picture &picture) {
    const View &view = picture.view;
    // The scanned marks are painted first, leaving the root markers on top where they meet.
    if (picture.showScanned)
        for (double x : picture.scanned) DrawScannedMark(painter, ToPixel(layout.plotArea, view, x, 0));
    for (const Root &root : picture.all.roots) {
        const QPointF centre = ToPixel(layout.plotArea, view, root.x, 0);
        if (root.kind == RootKind::Touching) DrawDiamond(painter, centre, kTouchingColour);
        else DrawDisc(painter, centre, kCrossingColour);
    }
}

void DrawFrameAndTicks(QPainter &painter, const Layout &layout, const View &view) {
    const QRect &area = layout.plotArea;
    const QFontMetrics metrics(painter.font());
    painter.setPen(QPen(kAxisColour, 0));
    // DrawLegend leaves its last brush set, and drawRect would fill the plot area with that colour
    // and hide the curve.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
    for (const Tick &tick : layout.xTicks) {
        const double px = std::round(ToPixel(area, view, tick.value, 0).x()) + 0.5;
        painter.drawLine(QPointF(px, area.bottom()), QPointF(px, area.bottom() + 4));
        const int width = metrics.horizontalAdvance(tick.label);
        // Centres the label under its tick. drawText takes the baseline, so the ascent is added to
        // bring the top of the text below the tick's end.
        painter.drawText(QPointF(px - width / 2.0, area.bottom() + 5 + metrics.ascent()), tick.label);
    }
    for (const Tick &tick : layout.yTicks) {
        const double py = std::round(ToPixel(area, view, 0, tick.value).y()) + 0.5;
        painter.drawLine(QPointF(area.left() - 4, py), QPointF(area.left(), py));
        const int width = metrics.horizontalAdvance(tick.label);
        painter.drawText(QPointF(area.left() - 6 - width, py + metrics.ascent() / 2.0 - 1), tick.label);
    }
}

}  // namespace

void PaintPicture(QPainter &painter, const QRect &target, const Picture &picture) {
    painter.save();
    const Layout layout = ComputeLayout(target, picture.view);
    painter.fillRect(target, Qt::white);
    painter.setFont(PlotFont());
    painter.setRenderHint(QPainter::Antialiasing, true);
    DrawTitle(painter, layout, picture);
    DrawLegend(painter, layout, picture);

    painter.save();
    // Reaches one pixel further right and down, as the axis line and the shaded bands do.
    painter.setClipRect(layout.plotArea.adjusted(0, 0, 1, 1));
    // Back to front: the shades are opaque and would hide the grid, the curve and the roots if
    // painted after them.
    DrawShading(painter, layout, picture);
    DrawGrid(painter, layout, picture.view);
    DrawCurve(painter, layout, picture);
    DrawRoots(painter, layout, picture);
    painter.restore();

    // Needs the clip lifted by the restore above, because ticks and labels lie outside the plot
    // area. The frame also covers the ends of the lines at the edge.
    DrawFrameAndTicks(painter, layout, picture.view);
    painter.restore();
}

}  // namespace zerkon::plot
