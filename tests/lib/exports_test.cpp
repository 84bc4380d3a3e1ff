// libOstrel.so exports exactly the names of ostrel.h (with C linkage, by their
// plain names) and nothing else; its header is valid C.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "ostrel.h"

extern "C" {
int OstrelCalcFromC(double x, double *value);
int OstrelEmptyFormulaBoxesFromC(void);
int OstrelAllExportsTakenFromC(void);
int OstrelCodeNamesFromC(void);
int OstrelVersionAgreesFromC(void);
}

namespace {

// Every name the library exports. A part that adds an export adds its name
// here, in its group.
const std::set<std::string> kExpectedExports = {
    // Evaluation.
    "Num_Form_Calc", "Num_Form_CalcA", "Num_Form_CalcMs",
    "Num_Form_Calc1", "Num_Form_Calc2", "Num_Form_Calc3",
    // Root searches.
    "Brent", "BrentEx", "Brent_VB1", "Brent_VB2", "Secant", "Secant1",
    // The all-roots search beside them, and the evaluations it made.
    "BrentAll", "ostrel_brent_all_evaluations",
    // Out-of-process evaluation.
    "Num_Form_CalcTh", "Num_Form_CalcCr", "Num_Form_CalcMy", "Num_Form_CalcBr",
    // Message box.
    "Num_Form_SetMessageBox",
    // Progress of a search.
    "Num_Form_SetProgress",
    // Return codes.
    "ostrel_code_name", "ostrel_code_message", "ostrel_codes",
    // Version.
    "ostrel_version",
};

// The defined dynamic symbols of the library, as nm lists them.
std::set<std::string> ExportedNames() {
    std::set<std::string> names;
    std::string command = std::string("nm -D --defined-only '") + OSTREL_LIBRARY_FILE + "'";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name) names.insert(name);
    }
    pclose(pipe);
    return names;
}

TEST(LibraryExports, ExactlyTheInterfaceNames) {
    const std::set<std::string> exported = ExportedNames();
    ASSERT_FALSE(exported.empty()) << "nm listed nothing for " << OSTREL_LIBRARY_FILE;
    for (const std::string &name : exported) {
        EXPECT_TRUE(kExpectedExports.count(name))
            << "unexpected export " << name
            << " (an export of ostrel.h belongs in kExpectedExports of this file)";
    }
    for (const std::string &name : kExpectedExports) {
        EXPECT_TRUE(exported.count(name)) << "missing export " << name;
    }
}

TEST(LibraryHeaderFromC, EveryExportHasItsDeclaredType) { EXPECT_EQ(OstrelAllExportsTakenFromC(), 1); }

TEST(LibraryHeaderFromC, EvaluatesThroughTheLibrary) {
    double value = 0;
    EXPECT_EQ(OstrelCalcFromC(2.5, &value), 0);
    EXPECT_EQ(value, 5.0);
}

TEST(LibraryHeaderFromC, VersionOfTheLibraryIsTheHeaders) { EXPECT_EQ(OstrelVersionAgreesFromC(), 1); }

// What the dynamic linker records for the library, as readelf shows it.
std::string DynamicSection() {
    std::string command = std::string("readelf -d '") + OSTREL_LIBRARY_FILE + "'";
    FILE *pipe = popen(command.c_str(), "r");
    std::string text;
    if (pipe == nullptr) return text;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) text += line;
    pclose(pipe);
    return text;
}

// A program linked with the library records libOstrel.so.1 and keeps
// working with any later 1.x.y library.
TEST(LibraryFile, SonameCarriesTheMajorVersion) {
    const std::string expected = "[libOstrel.so." + std::to_string(OSTREL_VERSION_MAJOR) + "]";
    const std::string dynamic = DynamicSection();
    EXPECT_NE(dynamic.find("(SONAME)"), std::string::npos) << dynamic;
    EXPECT_NE(dynamic.find("Library soname: " + expected), std::string::npos) << dynamic;
}

TEST(LibraryHeaderFromC, HandlerInstalledFromCSeesTheBox) { EXPECT_EQ(OstrelEmptyFormulaBoxesFromC(), 1); }

TEST(LibraryHeaderFromC, CodesHaveTheirNamesAndClasses) { EXPECT_EQ(OstrelCodeNamesFromC(), 1); }

}  // namespace
