// One call from a formula to a PNG or SVG file, as a program that links
// the library makes it.
#include "box_recorder.h"
#include "plot.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

namespace plot = zerkon::plot;

const plot::LibraryEntries kEntries{&Num_Form_Calc, &BrentAll, &Brent};

// Gives each test a folder and a box recorder of its own, so neither files nor counted boxes carry
// over from one test to the next.
class PlotFile : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zerkon-plot-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    // rmdir removes only an empty folder, so the files go first. A test that writes under another
    // name must remove that file itself. Removing a file that was not written does no harm.
    void TearDown() override {
        std::remove(Path("plot.png").c_str());
        std::remove(Path("plot.svg").c_str());
        rmdir(folder_.c_str());
    }
    std::string Path(const char *name) const { return folder_ + "/" + name; }

    size_t Boxes() const { return zerkon::testing::RecordedBoxes().size(); }

    std::string folder_;
    zerkon::testing::BoxRecorder boxes_;
};

TEST_F(PlotFile, PngOfTheGivenSizeWithTheRootsWhereTheyAre) {
    const QSize size(640, 400);
    const plot::RenderOutcome outcome = plot::RenderPlotFile(kEntries, "x^3-3*x+1", -10, 10, Path("plot.png"), size);
    ASSERT_TRUE(outcome.written) << outcome.failureUtf8;
    EXPECT_EQ(outcome.code, 0);
    const QImage image(QString::fromStdString(Path("plot.png")));
    ASSERT_EQ(image.size(), size);
    // The same problem gives the same picture: its roots' markers are at
    // the pixels its layout computes.
    plot::Problem problem;
    problem.formula = "x^3-3*x+1";
    // The null pointer hands in no scanned roots. Formula and size must match the call above, or
    // the pixels computed here would not be those of the file.
    const plot::Picture picture = plot::BuildPicture(kEntries, problem, nullptr, size);
    const QRect area = plot::ComputeLayout(QRect(QPoint(0, 0), size), picture.view).plotArea;
    ASSERT_EQ(picture.all.roots.size(), 3u);
    for (const plot::Root &root : picture.all.roots) {
        // A root lies on the x axis, so its marker is centred at y = 0 of the view.
        const QPoint pixel = plot::ToPixel(area, picture.view, root.x, 0).toPoint();
        EXPECT_EQ(image.pixelColor(pixel).rgb(), plot::kCrossingColour.rgb()) << root.x;
    }
    EXPECT_EQ(Boxes(), 0u);
}

TEST_F(PlotFile, SvgWhenTheNameSaysSo) {
    // The range holds both the pole at pi/2, about 1.571, and the root at pi, about 3.142.
    const plot::RenderOutcome outcome = plot::RenderPlotFile(kEntries, "tan(x)", 1, 4, Path("plot.svg"));
    ASSERT_TRUE(outcome.written) << outcome.failureUtf8;
    QFile file(QString::fromStdString(Path("plot.svg")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray svg = file.readAll();
    EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).toStdString();
    EXPECT_TRUE(svg.contains("</svg>"));
}

TEST_F(PlotFile, RefusedFormulaWritesNothingAndTheLibrarySaysWhy) {
    // The formula ends after its operator, so the library refuses it with a fatal code and one
    // recorded box.
    const plot::RenderOutcome outcome = plot::RenderPlotFile(kEntries, "x+", -1, 1, Path("plot.png"));
    EXPECT_FALSE(outcome.written);
    EXPECT_TRUE(OSTREL_IS_FATAL(outcome.code)) << outcome.code;
    EXPECT_FALSE(outcome.failureUtf8.empty());
    EXPECT_EQ(Boxes(), 1u);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("plot.png"))));
    // Bounds out of order are the library's to refuse, too.
    EXPECT_FALSE(plot::RenderPlotFile(kEntries, "x", 1, -1, Path("plot.png")).written);
    // The recorder adds up over the whole test: one box for the formula, one more for the bounds.
    EXPECT_EQ(Boxes(), 2u);
}

TEST_F(PlotFile, UnwritablePathIsSaid) {
    // Nothing creates the folder in between, so the file cannot be opened. The formula itself is
    // good, which leaves the path as the only cause, and the text must name it.
    const std::string path = Path("missing-folder/plot.png");
    const plot::RenderOutcome outcome = plot::RenderPlotFile(kEntries, "x", -1, 1, path);
    EXPECT_FALSE(outcome.written);
    EXPECT_NE(outcome.failureUtf8.find(path), std::string::npos) << outcome.failureUtf8;
}

TEST_F(PlotFile, EntriesMissingAreSaid) {
    // Empty braces hand over none of the library's functions. The call must come back with a text.
    const plot::RenderOutcome outcome = plot::RenderPlotFile({}, "x", -1, 1, Path("plot.png"));
    EXPECT_FALSE(outcome.written);
    EXPECT_FALSE(outcome.failureUtf8.empty());
}

}  // namespace
