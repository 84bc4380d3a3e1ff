// The one call in a program that has set up nothing of Qt, as a console
// program makes it: it draws offscreen by itself, whatever the display.
#include "plot.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

TEST(PlotFileAlone, WrittenWithoutAnApplicationOrADisplay) {
    ASSERT_EQ(QGuiApplication::instance(), nullptr);
    // A display that does not exist must not matter.
    setenv("DISPLAY", ":97", 1);
    unsetenv("QT_QPA_PLATFORM");
    const zerkon::plot::LibraryEntries entries{&Num_Form_Calc, &BrentAll, &Brent};
    char pattern[] = "/tmp/zerkon-plot-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    for (const char *name : {"/a.png", "/a.svg"}) {
        const std::string path = folder + name;
        const zerkon::plot::RenderOutcome outcome = zerkon::plot::RenderPlotFile(entries, "cos(x)+1", -10, 10, path);
        EXPECT_TRUE(outcome.written) << name << ": " << outcome.failureUtf8;
        struct stat info {};
        EXPECT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_GT(info.st_size, 1000) << name;
        std::remove(path.c_str());
        EXPECT_EQ(QGuiApplication::instance(), nullptr) << "the call's own application has ended";
    }
    std::remove(folder.c_str());
}

}  // namespace
