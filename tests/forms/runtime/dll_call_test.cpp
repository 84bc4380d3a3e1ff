#include "forms.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

namespace forms = zerkon::forms;

struct NameCase {
    const char *name;
    const char *declared;
    const char *file;
};
// Test names carry the row's name; print nothing else for it.
void PrintTo(const NameCase &row, std::ostream *out) { *out << row.name; }


class LibraryName : public testing::TestWithParam<NameCase> {};

// The suffix is cut whatever its letter case, then "lib" and ".so" go around the rest:
// "Mekdal.DLL" gives "libMekdal.so". A name that is nothing but ".dll" has no stem left, so it is
// kept whole and gives "lib.dll.so".
TEST_P(LibraryName, MapsToTheSharedObject) {
    EXPECT_EQ(forms::LibraryFileName(GetParam().declared), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(Table, LibraryName,
                         testing::Values(NameCase{"Ostrel", "Ostrel.dll", "libOstrel.so"},
                                         NameCase{"CapitalSuffix", "Mekdal.DLL", "libMekdal.so"},
                                         NameCase{"NoSuffix", "Ostrel", "libOstrel.so"},
                                         NameCase{"OnlySuffix", ".dll", "lib.dll.so"}),
                         [](const testing::TestParamInfo<NameCase> &info) { return std::string(info.param.name); });

class StubFolder : public testing::Test {
protected:
    void SetUp() override { forms::SetLibraryFolderForTesting(ZERKON_STUB_DIR); }
    // Without this the ProgramFolder test would look for the real library among the stubs.
    void TearDown() override { forms::SetLibraryFolderForTesting(""); }
};

TEST_F(StubFolder, LoadsOnceAndKeepsTheLibrary) {
    using Brent = int(const char *, double, double, double, double, int *, double *);
    auto *first = forms::DllFunctionAs<Brent>("stub_brent_warning.dll", "Brent");
    auto *second = forms::DllFunctionAs<Brent>("stub_brent_warning.dll", "Brent");
    EXPECT_EQ(first, second);
    int count = 0;
    double roots[17] = {};
    EXPECT_EQ(first("x", -10, 10, 0, 0, &count, roots), 10);
    EXPECT_EQ(count, 2);
    // Still loaded: RTLD_NOLOAD finds it without loading it again.
    void *handle = dlopen((std::string(ZERKON_STUB_DIR) + "/libstub_brent_warning.so").c_str(),
                          RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    // A successful dlopen takes a reference even with RTLD_NOLOAD, so this gives back only the
    // test's own one.
    dlclose(handle);
}

// DllFunction ends the process, so the call runs in a child whose exit status and standard error
// are matched.
TEST_F(StubFolder, MissingLibraryIsRunTimeError5) {
    EXPECT_EXIT(forms::DllFunction("NoSuchLibrary.dll", "Brent"), testing::ExitedWithCode(5),
                "実行時エラー 5.*NoSuchLibrary.dll \\(libNoSuchLibrary.so\\)");
}

TEST_F(StubFolder, MissingFunctionIsRunTimeError5) {
    EXPECT_EXIT(forms::DllFunction("stub_no_brent.dll", "Brent"), testing::ExitedWithCode(5),
                "実行時エラー 5.*stub_no_brent.dll.*Brent");
}

// stub_no_brent.dll does export NotBrent, as the next test shows, so a missing function is not
// what fails here.
TEST_F(StubFolder, NameWithAFolderIsRunTimeError5) {
    EXPECT_EXIT(forms::DllFunction("../stubs/stub_no_brent.dll", "NotBrent"), testing::ExitedWithCode(5),
                "実行時エラー 5");
}

TEST_F(StubFolder, FindReportsTheFailureAndTheProgramGoesOn) {
    std::string failure;
    EXPECT_EQ(forms::FindDllFunction("NoSuchLibrary.dll", "Brent", failure), nullptr);
    EXPECT_NE(failure.find("libNoSuchLibrary.so"), std::string::npos) << failure;
    failure.clear();
    EXPECT_EQ(forms::FindDllFunction("stub_no_brent.dll", "Brent", failure), nullptr);
    EXPECT_NE(failure.find("Brent"), std::string::npos) << failure;
    failure.clear();
    // The text was cleared just before, so the empty string below shows that a successful lookup
    // writes no failure.
    EXPECT_NE(forms::FindDllFunction("stub_no_brent.dll", "NotBrent", failure), nullptr);
    EXPECT_EQ(failure, "");
}

TEST(ProgramFolder, LoadsTheRealLibraryBesideTheProgram) {
    using Calc = int(const char *, double, double, double, double *);
    auto *calc = forms::DllFunctionAs<Calc>("Ostrel.dll", "Num_Form_Calc");
    double result = 0;
    EXPECT_EQ(calc("1+2", 0, 0, 0, &result), 0);
    EXPECT_EQ(result, 3.0);
}

}  // namespace
