// The help command. The help is looked for where a user of the program
// would put it and shown in the first way that works:
//   1. zerkon.chm of the current directory, else the one beside the
//      program or in the installed tree's data folder, in the desktop's
//      viewer for it (without waiting);
//   2. the help's pages in a help window of the program's own, opening on
//      the list of return codes that the programs' error lines refer to;
//   3. a box that says the help cannot be shown.
#include "help.h"

#include "window.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace zerkon::window {

namespace {

constexpr const char *kHelpFile = "zerkon.chm";
// The pages' folder, beside the program in a build, in the data folder of
// the installed tree.
constexpr const char *kPagesFolder = "help/";
constexpr const char *kFirstPage = "ja/codes.html";
constexpr int kHelpWidth = 760;
constexpr int kHelpHeight = 560;

std::string &FolderForTesting() {
    static std::string folder;
    return folder;
}

std::string HelpFolder() { return FolderForTesting().empty() ? forms::ProgramFolder() : FolderForTesting(); }

bool IsFile(const std::string &path) { return QFileInfo(QString::fromStdString(path)).isFile(); }

// zerkon.chm of the current directory, else the one beside the program,
// else the installed one; "" when there is none.
std::string FindHelpFile() {
    if (IsFile(kHelpFile)) return kHelpFile;
    const std::string found = forms::DataFile(kHelpFile, HelpFolder());
    return IsFile(found) ? found : "";
}

// The folder of the help's pages, ending in '/'; "" when there is none.
std::string FindPagesFolder() {
    for (const std::string &data : {HelpFolder(), forms::InstalledDataFolder(HelpFolder())}) {
        const std::string candidate = data + kPagesFolder;
        if (IsFile(candidate + kFirstPage)) return candidate;
    }
    return "";
}

QPushButton *AddButton(QHBoxLayout *row, const char *captionUtf8) {
    auto *button = new QPushButton(forms::ToQString(forms::Cp932(captionUtf8)));
    row->addWidget(button);
    return button;
}

// A window of the main form's (it closes with it) with a text browser over
// the pages and the buttons back, forward and to the first page.
QWidget *BuildHelpWindow(QWidget *owner, const std::string &pagesFolder) {
    auto *window = new QWidget(owner, Qt::Window);
    window->setObjectName(kHelpWindowName);
    window->setWindowTitle(forms::ToQString(forms::Cp932("zerkon ヘルプ")));
    window->resize(kHelpWidth, kHelpHeight);
    auto *browser = new QTextBrowser(window);
    auto *row = new QHBoxLayout;
    QPushButton *back = AddButton(row, "戻る");
    QPushButton *forward = AddButton(row, "進む");
    QPushButton *home = AddButton(row, "リターンコード");
    row->addStretch();
    back->setEnabled(false);
    forward->setEnabled(false);
    QObject::connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
    QObject::connect(forward, &QPushButton::clicked, browser, &QTextBrowser::forward);
    QObject::connect(home, &QPushButton::clicked, browser, &QTextBrowser::home);
    QObject::connect(browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    QObject::connect(browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    auto *layout = new QVBoxLayout(window);
    layout->addLayout(row);
    layout->addWidget(browser);
    browser->setSource(QUrl::fromLocalFile(QString::fromStdString(pagesFolder + kFirstPage)));
    return window;
}

// Shows the help window, built at the first call and raised afterwards.
// False when there are no pages to show.
bool ShowHelpWindow(QWidget *owner) {
    auto *window = owner->findChild<QWidget *>(kHelpWindowName, Qt::FindDirectChildrenOnly);
    if (window == nullptr) {
        const std::string pages = FindPagesFolder();
        if (pages.empty()) return false;
        window = BuildHelpWindow(owner, pages);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

}  // namespace

void SetHelpFolderForTesting(const std::string &folder) { FolderForTesting() = folder; }

void HelpOn(forms::Form &form) {
    const std::string helpFile = FindHelpFile();
    if (!helpFile.empty() && forms::OpenDocument(helpFile)) return;
    if (ShowHelpWindow(form.Window())) return;
    forms::ShowMessageBox(form.Window(), forms::Cp932("ヘルプ"),
                          forms::Cp932(std::string("ヘルプファイル ") + kHelpFile +
                                       " を開けません。ファイルか表示するプログラムがなく、"
                                       "ヘルプのページも見つかりません。"),
                          forms::Buttons::Ok, forms::Icon::Exclamation);
}

}  // namespace zerkon::window
