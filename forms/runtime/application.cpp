// Start-up of a form program: fonts, display, the Qt application, and the
// conversion of text at the widget edge.
#include "forms.h"

#include "textcodec.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zerkon::forms {

namespace {

bool IsSet(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

bool FileExists(const std::string &path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The fonts our form descriptions name and the Japanese fonts that stand in
// for them.
// fontconfig learns the same aliases from fonts/zerkon-fonts.conf; these
// substitutions cover a user who points FONTCONFIG_FILE elsewhere.
struct FontAlias {
    const char *formFontName;  // UTF-8
    const char *family;
};
constexpr FontAlias kFontAliases[] = {
    {"MS UI Gothic", "IPAPGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"MS PGothic", "IPAPGothic"},
    {"ＭＳ ゴシック", "IPAGothic"},
    {"MS Gothic", "IPAGothic"},
};

// Our fontconfig file includes the system's configuration and adds the
// aliases. fontconfig reads FONTCONFIG_FILE when Qt first asks it for a
// font, so it must be set before the application exists.
void UseProjectFontConfig() {
    if (IsSet("FONTCONFIG_FILE")) return;
    const std::string path = DataFile("fonts/zerkon-fonts.conf", ProgramFolder());
    if (FileExists(path)) setenv("FONTCONFIG_FILE", path.c_str(), 1);
}

// Qt ends the process when it cannot reach a display; a program started
// without one runs offscreen instead (it prints to standard output).
void AvoidMissingDisplay() {
    if (IsSet("QT_QPA_PLATFORM")) return;
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// Qt takes every category of the user's locale; numbers must keep the C
// notation (a point before the decimals), both in this program and in the
// library it loads, which reads the numbers of a formula with strtod.
void KeepNumbersInCNotation() { setlocale(LC_NUMERIC, "C"); }

}  // namespace

struct Application::Impl {
    explicit Impl(int &argc, char **argv) : app(argc, argv) {
        // The programs speak Japanese whatever the user's locale: Qt's own
        // texts too (the buttons of message boxes, the edit menus).
        if (qtTexts.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QApplication::installTranslator(&qtTexts);
    }
    QApplication app;
    QTranslator qtTexts;  // destroyed before the application
};

Application::Application(int &argc, char **argv, Uses uses) {
    // The user's encoding for standard output, as Qt would set it.
    setlocale(LC_ALL, "");
    if (uses == Uses::PrintOnly && !HasDisplay()) {
        KeepNumbersInCNotation();
        return;
    }
    UseProjectFontConfig();
    AvoidMissingDisplay();
    impl_ = std::make_unique<Impl>(argc, argv);
    KeepNumbersInCNotation();
    QApplication::setQuitOnLastWindowClosed(false);
    for (const FontAlias &alias : kFontAliases)
        QFont::insertSubstitution(QString::fromUtf8(alias.formFontName), QString::fromUtf8(alias.family));
}

Application::~Application() = default;

bool HasDisplay() {
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && (std::strncmp(platform, "offscreen", 9) == 0 ||
                                std::strncmp(platform, "minimal", 7) == 0))
        return false;
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

bool DisplayMissing() { return !IsSet("QT_QPA_PLATFORM") && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY"); }

void WriteError(std::string_view cp932) {
    const std::string text = text::ToUser(cp932) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

std::string ProgramFolder() {
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return "./";
    std::string path(buffer, static_cast<size_t>(length));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string InstalledLibraryFolder(const std::string &programFolder) {
    return programFolder + ZERKON_BIN_TO_LIB + "/";
}

std::string InstalledDataFolder(const std::string &programFolder) {
    return programFolder + ZERKON_BIN_TO_DATA + "/";
}

std::string DataFile(const std::string &name, const std::string &programFolder) {
    const std::string beside = programFolder + name;
    if (FileExists(beside)) return beside;
    const std::string installed = InstalledDataFolder(programFolder) + name;
    return FileExists(installed) ? installed : beside;
}

std::string Cp932(std::string_view utf8) { return text::Convert(utf8, "UTF-8", "CP932"); }

QString ToQString(std::string_view cp932) {
    return QString::fromStdString(text::Convert(cp932, "CP932", "UTF-8"));
}

std::string FromQString(const QString &text) { return Cp932(text.toStdString()); }

}  // namespace zerkon::forms
