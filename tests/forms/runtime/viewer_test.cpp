// Whether the desktop has a viewer for a document: desktop entries and
// mimeapps.list files in a fresh set of XDG folders, one case per row.
#include "forms.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace forms = zerkon::forms;

struct ViewerCase {
    const char *name;
    // Files below the fresh XDG root: "data/applications/x.desktop", "config/mimeapps.list", ...
    std::vector<std::pair<std::string, std::string>> files;
    // Created directly below the root. Its content is the same in every row, so only the name can
    // tell the types apart.
    const char *document;
    bool expected;
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ViewerCase; it keeps the file texts out of the test listing.
void PrintTo(const ViewerCase &row, std::ostream *out) { *out << row.name; }

// SetUp saves and redirects these four; a further variable redirected there must be listed here
// too, or it would not be restored.
const char *const kXdgVariables[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"};

class DesktopViewer : public testing::TestWithParam<ViewerCase> {
protected:
    // Saves the environment, then points it at fresh folders. The order matters: the type database
    // has to be located while the variables still hold the system's values.
    void SetUp() override {
        for (const char *name : kXdgVariables) {
            const char *value = std::getenv(name);
            saved_.emplace_back(name, value == nullptr ? std::nullopt : std::optional<std::string>(value));
        }
        // The system's database of document types stays in view, its
        // applications do not.
        const QString types = QStandardPaths::locate(QStandardPaths::GenericDataLocation, "mime",
                                                     QStandardPaths::LocateDirectory);
        // A machine without the type database stops here, before the body of any row runs;
        // TearDown still restores what was saved.
        ASSERT_FALSE(types.isEmpty());
        const std::string root = folder_.Path() + "/";
        std::filesystem::create_directories(root + "types");
        // Only the mime folder is linked, below a "types" folder of its own. With that folder in
        // XDG_DATA_DIRS the database is found, but no applications folder comes along with it.
        std::filesystem::create_directory_symlink(types.toStdString(), root + "types/mime");
        setenv("XDG_DATA_HOME", (root + "data").c_str(), 1);
        // Neither system-data nor data is created here; they exist only in rows that write files
        // into them, so the lookup must also cope with missing folders.
        setenv("XDG_DATA_DIRS", (root + "system-data:" + root + "types").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "config").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (root + "system-config").c_str(), 1);
    }
    // An empty optional means the variable was unset before, so it is removed again and not left
    // as an empty string.
    void TearDown() override {
        for (const auto &[name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }
    // Creates the missing parent folders, so a row can name a path of any depth, such as
    // system-data/applications/vendor/viewer.desktop. The stream is a temporary and closes at the
    // end of its statement, so the text is on disk before the lookup reads it.
    void Write(const std::string &relative, const std::string &text) {
        const std::filesystem::path path = folder_.Path() + "/" + relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    // googletest builds a new fixture for each row, so no row sees the desktop files of another.
    zerkon::testutil::TemporaryFolder folder_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_P(DesktopViewer, FindsAnApplicationForTheDocumentsType) {
    for (const auto &[relative, text] : GetParam().files) Write(relative, text);
    Write(GetParam().document, "help");
    EXPECT_EQ(forms::DesktopHasViewerFor(folder_.Path() + "/" + GetParam().document), GetParam().expected);
}

// Has no MimeType key: rows append one, or leave it out to test mimeapps.list alone. The closing
// line feed lets an appended line start a new key in the same group.
const std::string kViewerEntry = "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %f\n";

// Either application/x-chm or application/vnd.ms-htmlhelp counts for zerkon.chm. An association
// only helps if its desktop entry exists: "other.desktop;viewer.desktop;" gives true through the
// second name, since no row writes other.desktop, while gone.desktop alone gives false. A MimeType
// key under [Desktop Action Open] does not count, as it lies outside the [Desktop Entry] group.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopViewer,
    testing::Values(
        ViewerCase{"NoApplicationAtAll", {}, "zerkon.chm", false},
        ViewerCase{"EntryListsTheType",
                   {{"data/applications/viewer.desktop", kViewerEntry + "MimeType=application/vnd.ms-htmlhelp;\n"}},
                   "zerkon.chm", true},
        ViewerCase{"EntryListsAnotherNameOfTheType",
                   {{"system-data/applications/viewer.desktop",
                     kViewerEntry + "MimeType=text/html;application/x-chm;\n"}},
                   "zerkon.chm", true},
        ViewerCase{"EntryInAVendorFolder",
                   {{"system-data/applications/vendor/viewer.desktop", kViewerEntry + "MimeType=application/x-chm\n"}},
                   "zerkon.chm", true},
        ViewerCase{"EntryForOtherTypesOnly",
                   {{"data/applications/viewer.desktop", kViewerEntry + "MimeType=text/html;image/png;\n"}},
                   "zerkon.chm", false},
        ViewerCase{"HiddenEntryCountsAsRemoved",
                   {{"data/applications/viewer.desktop", kViewerEntry + "MimeType=application/x-chm;\nHidden=true\n"}},
                   "zerkon.chm", false},
        ViewerCase{"TypeListedOnlyInAnotherGroup",
                   {{"data/applications/viewer.desktop",
                     kViewerEntry + "[Desktop Action Open]\nMimeType=application/x-chm;\n"}},
                   "zerkon.chm", false},
        ViewerCase{"DefaultApplicationOfMimeappsList",
                   {{"data/applications/viewer.desktop", kViewerEntry},
                    {"config/mimeapps.list", "[Default Applications]\napplication/x-chm=viewer.desktop;\n"}},
                   "zerkon.chm", true},
        ViewerCase{"AddedAssociationOfMimeappsList",
                   {{"data/applications/viewer.desktop", kViewerEntry},
                    {"data/applications/mimeapps.list",
                     "[Added Associations]\napplication/vnd.ms-htmlhelp=other.desktop;viewer.desktop;\n"}},
                   "zerkon.chm", true},
        ViewerCase{"AssociationWithAnApplicationThatIsGone",
                   {{"config/mimeapps.list", "[Default Applications]\napplication/x-chm=gone.desktop;\n"}},
                   "zerkon.chm", false},
        ViewerCase{"RemovedAssociationOpensNothing",
                   {{"data/applications/viewer.desktop", kViewerEntry},
                    {"config/mimeapps.list", "[Removed Associations]\napplication/x-chm=viewer.desktop;\n"}},
                   "zerkon.chm", false},
        ViewerCase{"ViewerOfAnotherTypeOfDocument",
                   {{"data/applications/viewer.desktop", kViewerEntry + "MimeType=application/x-chm;\n"}},
                   "notes.txt", false}),
    [](const testing::TestParamInfo<ViewerCase> &info) { return std::string(info.param.name); });

}  // namespace
