// A picture built from a problem, and the one call that writes it to a
// PNG or SVG file.
#include "plot.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cctype>
#include <clocale>
#include <cmath>
#include <memory>

namespace zerkon::plot {

namespace {

// The plot area's size within a target of `size`, for the sampling (the
// labels' widths are not known before the view is).
QSize SamplingSize(const Picture &picture, QSize size) {
    return ComputeLayout(QRect(QPoint(0, 0), size), picture.view).plotArea.size();
}

// Only the text is lowered before comparing, so the suffix must be given in lower case: "plot.SVG"
// ends with ".svg" here.
bool EndsWith(const std::string &text, const std::string &suffix) {
    // Without this test the unsigned subtraction below would wrap round for a text shorter than
    // the suffix and index far outside it.
    if (text.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + i])) != suffix[i]) return false;
    return true;
}

// Null means that the process already has an application, which stays its owner's. Otherwise the
// caller owns the new one and must keep it alive for as long as it lays out or paints.
std::unique_ptr<OffscreenApplication> GuiApplicationIfNone() {
    if (QGuiApplication::instance() != nullptr) return nullptr;
    return std::make_unique<OffscreenApplication>();
}

bool WriteSvg(const Picture &picture, const std::string &path, QSize size) {
    QSvgGenerator generator;
    generator.setFileName(QString::fromStdString(path));
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setTitle(QStringLiteral("zerkon plot"));
    QPainter painter;
    // Fails when the file cannot be opened for writing, and false then becomes the caller's
    // "cannot be written".
    if (!painter.begin(&generator)) return false;
    PaintPicture(painter, QRect(QPoint(0, 0), size), picture);
    return painter.end();
}

bool WritePng(const Picture &picture, const std::string &path, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPicture(painter, QRect(QPoint(0, 0), size), picture);
    // The painter has to finish with the image before it is saved.
    painter.end();
    return image.save(QString::fromStdString(path), "PNG");
}

}  // namespace

// Numbers keep the C notation, which the library's reading of a formula
// relies on (the application takes the user's locale).
OffscreenApplication::OffscreenApplication() : application_(argc_, argv_) { std::setlocale(LC_NUMERIC, "C"); }

OffscreenApplication::~OffscreenApplication() = default;

Picture BuildPicture(const LibraryEntries &entries, const Problem &problem, const std::vector<double> *scanned,
                     QSize size, const ProgressPoll &poll) {
    Picture picture;
    picture.problem = problem;
    // The y range of -1 to 1 is provisional: SamplingSize needs some view to lay out the plot
    // area, and the real range is known only once the curve has been sampled.
    picture.view = {problem.xlow, problem.xhigh, -1.0, 1.0};
    picture.all = FindAllRoots(entries, problem);
    if (OSTREL_IS_FATAL(picture.all.code)) return picture;

    // A given list is used even when it is empty; only a null pointer leads to a scan.
    if (scanned != nullptr) {
        picture.scanned = *scanned;
    } else if (entries.scan != nullptr) {
        std::int32_t code = 0;
        picture.scanned = FindScannedRoots(entries, problem, &code);
        // Only a fatal code of the scan is kept, in place of the all-roots code; a warning from it
        // is dropped.
        if (OSTREL_IS_FATAL(code)) {
            picture.all.code = code;
            return picture;
        }
    }
    // With no list and no scan entry the scanned roots are merely empty. Comparing them would
    // report a difference from whatever roots were found, so the source is tested first.
    picture.showScanned = (scanned != nullptr || entries.scan != nullptr) &&
                           ScannedRootsDiffer(picture.scanned, picture.all);

    const QSize area = SamplingSize(picture, size);
    // The two NANs leave the y range to the sampling, whereas Resample passes the range of the
    // current view.
    picture.curve = SampleCurve(entries, problem, problem.xlow, problem.xhigh, NAN, NAN, area.width(), area.height(),
                                poll);
    if (OSTREL_IS_FATAL(picture.curve.code)) picture.all.code = picture.curve.code;
    picture.view = HomeView(problem, picture.curve);
    return picture;
}

void Resample(const LibraryEntries &entries, Picture &picture, QSize size, const ProgressPoll &poll) {
    const QSize area = SamplingSize(picture, size);
    const View &v = picture.view;
    // Sampled into a local curve, so the picture's own is replaced only after the result has
    // passed the test below.
    Curve curve = SampleCurve(entries, picture.problem, v.xmin, v.xmax, v.ymin, v.ymax, area.width(), area.height(),
                              poll);
    // A sampling that was stopped or failed keeps the curve there was.
    if (curve.stopped || OSTREL_IS_FATAL(curve.code)) return;
    picture.curve = std::move(curve);
}

RenderOutcome RenderPlotFile(const LibraryEntries &entries, const std::string &formula, double xlow, double xhigh,
                             const std::string &path, QSize size) {
    RenderOutcome outcome;
    // Checked before an application is made or a search is run, so this refusal leaves
    // outcome.code at 0.
    if (entries.calculate == nullptr || entries.allRoots == nullptr) {
        outcome.failureUtf8 = "the library's Num_Form_Calc and BrentAll are needed";
        return outcome;
    }
    // Made before BuildPicture, whose layout already measures text with fonts, and held until the
    // file has been written.
    const std::unique_ptr<OffscreenApplication> application = GuiApplicationIfNone();
    Problem problem;
    problem.formula = formula;
    problem.xlow = xlow;
    problem.xhigh = xhigh;
    const Picture picture = BuildPicture(entries, problem, nullptr, size);
    // Copied for warnings too: with code 30 the plot is still written and the caller sees the
    // code.
    outcome.code = picture.all.code;
    if (OSTREL_IS_FATAL(picture.all.code)) {
        outcome.failureUtf8 = "the formula or its bounds were refused (code " + std::to_string(picture.all.code) + ")";
        return outcome;
    }
    // The name decides the format, and everything but ".svg" gets PNG data, even a path such as
    // "plot.jpg".
    outcome.written = EndsWith(path, ".svg") ? WriteSvg(picture, path, size) : WritePng(picture, path, size);
    if (!outcome.written) outcome.failureUtf8 = path + " cannot be written";
    return outcome;
}

}  // namespace zerkon::plot
