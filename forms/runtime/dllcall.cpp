// Calls into a library by its file name and function name, and the
// runtime's run-time errors.
#include "forms.h"

#include "ostrel.h"

#include <QApplication>

#include <cstdio>
#include <dlfcn.h>
#include <map>
#include <strings.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace zerkon::forms {

namespace {

// Libraries stay loaded for the life of the program, as their state (the
// engine's compile cache) must.
std::map<std::string, void *> &LoadedLibraries() {
    static std::map<std::string, void *> libraries;
    return libraries;
}

std::string &LibraryFolderOverride() {
    static std::string folder;
    return folder;
}

QWidget *ActiveWindow() { return QApplication::instance() != nullptr ? QApplication::activeWindow() : nullptr; }

// The library's message boxes (code page 932) shown as the runtime's boxes.
void ShowLibraryMessageBox(const char *title, const char *text, int icon) {
    ShowMessageBox(ActiveWindow(), title != nullptr ? title : "", text != nullptr ? text : "",
                   Buttons::Ok, icon == OSTREL_ICON_WARNING ? Icon::Exclamation : Icon::Error);
}

void InstallMessageBoxHandler(void *library) {
    using SetMessageBox = OstrelMessageBoxHandler (*)(OstrelMessageBoxHandler);
    auto set = reinterpret_cast<SetMessageBox>(dlsym(library, "Num_Form_SetMessageBox"));
    if (set != nullptr) set(&ShowLibraryMessageBox);
}

// The folders a library is looked for in before the ordinary search: the
// program's own (the build tree keeps everything there) and the installed
// tree's library folder.
std::vector<std::string> LibraryFolders() {
    if (!LibraryFolderOverride().empty()) return {LibraryFolderOverride() + "/"};
    const std::string program = ProgramFolder();
    return {program, InstalledLibraryFolder(program)};
}

// The names a library may have: its plain name, then the name with the
// major version, which is all an installation of the library without its
// development files holds.
std::vector<std::string> LibraryNames(const std::string &fileName) {
    return {fileName, fileName + "." + std::to_string(OSTREL_VERSION_MAJOR)};
}

void *OpenLibrary(const std::string &fileName, std::string &failure) {
    const std::vector<std::string> names = LibraryNames(fileName);
    // A library that is there but does not load says why; that reason
    // matters more than the search path's.
    std::string presentButFailing;
    for (const std::string &folder : LibraryFolders()) {
        for (const std::string &name : names) {
            const std::string path = folder + name;
            if (void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
            const char *reason = dlerror();
            if (presentButFailing.empty() && access(path.c_str(), F_OK) == 0)
                presentButFailing = reason != nullptr ? reason : path;
        }
    }
    std::string searchFailure = fileName;
    for (const std::string &name : names) {
        if (void *handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
        const char *reason = dlerror();
        if (&name == &names.front() && reason != nullptr) searchFailure = reason;
    }
    failure = presentButFailing.empty() ? searchFailure : presentButFailing;
    return nullptr;
}

}  // namespace

std::string LibraryFileName(std::string_view declaredName) {
    std::string_view stem = declaredName;
    if (stem.size() > 4 && strncasecmp(stem.data() + stem.size() - 4, ".dll", 4) == 0)
        stem.remove_suffix(4);
    return "lib" + std::string(stem) + ".so";
}

void *FindDllFunction(std::string_view library, std::string_view function, std::string &failureUtf8) {
    const std::string fileName = LibraryFileName(library);
    // A name with a path in it is not a library of the program's.
    if (fileName.find('/') != std::string::npos) {
        failureUtf8 = std::string(library) + " を読み込めません。";
        return nullptr;
    }

    void *&handle = LoadedLibraries()[fileName];
    if (handle == nullptr) {
        std::string failure;
        handle = OpenLibrary(fileName, failure);
        if (handle == nullptr) {
            failureUtf8 = std::string(library) + " (" + fileName + ") を読み込めません。\n" + failure;
            return nullptr;
        }
        InstallMessageBoxHandler(handle);
    }
    void *address = dlsym(handle, std::string(function).c_str());
    if (address == nullptr)
        failureUtf8 = std::string(library) + " に関数 " + std::string(function) + " がありません。";
    return address;
}

void *DllFunction(std::string_view library, std::string_view function) {
    std::string failure;
    void *address = FindDllFunction(library, function, failure);
    if (address == nullptr) RunTimeError(kIllegalFunctionCall, failure);
    return address;
}

void RunTimeError(int number, std::string_view detailUtf8) {
    const std::string message = "実行時エラー " + std::to_string(number) + ": 関数呼び出しが正しくありません。\n" +
                                std::string(detailUtf8);
    std::fflush(stdout);
    // Without a display the box itself goes to standard error.
    if (HasDisplay()) std::fprintf(stderr, "%s\n", message.c_str());
    ShowMessageBox(ActiveWindow(), Cp932("実行時エラー"), Cp932(message), Buttons::Ok, Icon::Error);
    End(number);
}

void SetLibraryFolderForTesting(const std::string &folder) { LibraryFolderOverride() = folder; }

}  // namespace zerkon::forms
