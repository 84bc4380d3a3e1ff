// The main form MAINFORM and its handlers: start, run, delete, the two
// bound fields, help and end.
#include "window.h"

#include "bound_value.h"
#include "list_entry.h"
#include "long_work.h"
#include "plot_form.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

#include <cerrno>
#include <cstddef>
#include <sys/stat.h>
#include <unistd.h>

namespace zerkon::window {

namespace {

using BrentFunction = std::int32_t(const char *formula, double xlow, double xhigh, double y, double z,
                                   std::int32_t *count, double *roots);

constexpr const char *kListFileName = "DvEquation.txt";
// A list typed by hand stays far below this; a larger file is no such list
// and is left as it is, so that start stays fast and small.
constexpr std::size_t kListFileLimit = 1024 * 1024;
constexpr int kComboFontHeight = 13;

const QColor kEtchShadow(0x80, 0x80, 0x80);
const QColor kEtchLight(0xFF, 0xFF, 0xFF);

// What the start handler finds under the list file's name.
enum class ListFile { Missing, Readable, Unreadable };

// A directory of that name counts as no file. Anything else that is not a
// plain file (a named pipe, a device) could block or never end a read, so
// it counts as a file that cannot be read.
ListFile LookForListFile(const std::string &name) {
    struct stat info {};
    if (stat(name.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? ListFile::Missing : ListFile::Unreadable;
    if (S_ISDIR(info.st_mode)) return ListFile::Missing;
    return S_ISREG(info.st_mode) ? ListFile::Readable : ListFile::Unreadable;
}

// A list file whose permissions forbid writing: its owner keeps it as it
// is (replacing it through the folder would be possible, and wrong).
bool IsReadOnly(const std::string &path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return false;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.c_str(), W_OK) != 0;
}

void ShowListFileProblem(QWidget *owner, const std::string &textUtf8) {
    forms::ShowMessageBox(owner, forms::Cp932("方程式の一覧"), forms::Cp932(textUtf8), forms::Buttons::Ok,
                          forms::Icon::Exclamation);
}

void ShowListFileTooLarge(QWidget *owner) {
    ShowListFileProblem(owner, State().listFileName +
                                   " は大きすぎる（1 MiB を超える）ため、方程式の一覧として読み込みません。"
                                   "一覧は空で始まり、このファイルはそのまま残します。");
}

// Loads the list: every field of the file is appended to COMBO1; the
// text of COMBO1 becomes the first one.
void LoadList(forms::Form &form) {
    ProgramState &state = State();
    std::vector<std::string> entries;
    switch (forms::ReadListFile(state.listFileName, kListFileLimit, entries)) {
    case forms::ListFileRead::Read: break;
    case forms::ListFileRead::Missing: return;
    case forms::ListFileRead::TooLarge:
        state.listFileUnread = true;
        ShowListFileTooLarge(form.Window());
        return;
    case forms::ListFileRead::Failed:
        state.listFileUnread = true;
        ShowListFileProblem(form.Window(), state.listFileName +
                                               " を読み込めません。方程式の一覧は空で始まり、このファイルは"
                                               "終了時にも書き換えません。");
        return;
    }
    state.loadedEntries = entries;
    for (const std::string &entry : entries) {
        forms::AppendEntry(state.combo, entry);
        if (forms::EntryCount(state.combo) == 1) forms::SetControlText(state.combo, entry);
    }
}

std::vector<std::string> ListEntries() {
    std::vector<std::string> entries;
    const int count = forms::EntryCount(State().combo);
    for (int i = 0; i < count; ++i) entries.push_back(forms::EntryText(State().combo, i));
    return entries;
}

// What became of the list at the end.
enum class SaveOutcome { Saved, FileTooLarge, FileUnreadable, FileReadOnly, WriteFailed };

// Writes the list at the end, merged with the file as it is now: another
// program on the same file may have added or deleted entries since this one
// read it, and nothing either added is lost. The folder's lock keeps the
// read, the merge and the write of two programs apart; it is held for no
// longer than that, never while a box waits for the user.
SaveOutcome MergeIntoListFile(const ProgramState &state) {
    const forms::ListFolderLock lock(state.listFileName);
    std::vector<std::string> onDisk;
    switch (forms::ReadListFile(state.listFileName, kListFileLimit, onDisk)) {
    case forms::ListFileRead::Read:
    case forms::ListFileRead::Missing: break;
    case forms::ListFileRead::TooLarge: return SaveOutcome::FileTooLarge;
    case forms::ListFileRead::Failed: return SaveOutcome::FileUnreadable;
    }
    if (IsReadOnly(forms::LinkTarget(state.listFileName))) return SaveOutcome::FileReadOnly;
    const std::vector<std::string> merged = MergeEntries(state.loadedEntries, ListEntries(), onDisk);
    // A temporary file renamed over the old one: a failed write leaves the
    // old list as it was.
    if (!forms::WriteListFile(state.listFileName, ListFileLines(merged))) return SaveOutcome::WriteFailed;
    return SaveOutcome::Saved;
}

// Saves the list and says what kept it from the file. The owners of the
// boxes are gone: the main form is closing.
void SaveList(const ProgramState &state) {
    switch (MergeIntoListFile(state)) {
    case SaveOutcome::Saved: return;
    case SaveOutcome::FileTooLarge: ShowListFileTooLarge(nullptr); return;
    case SaveOutcome::FileUnreadable:
        ShowListFileProblem(nullptr, state.listFileName +
                                         " を読み込めなくなったので、方程式の一覧を保存しません。ファイルは元のままです。");
        return;
    case SaveOutcome::FileReadOnly:
        ShowListFileProblem(nullptr, state.listFileName +
                                         " は書き込みが禁止されているので、方程式の一覧を保存しません。ファイルは元のままです。");
        return;
    case SaveOutcome::WriteFailed:
        ShowListFileProblem(nullptr, state.listFileName +
                                         " に方程式の一覧を書き込めません。ファイルは元のままです。");
        return;
    }
}

// Appends `text` unless an entry is equal to it byte for byte.
void AppendOnce(const std::string &text) {
    QWidget *combo = State().combo;
    const int count = forms::EntryCount(combo);
    for (int i = 0; i < count; ++i)
        if (forms::EntryText(combo, i) == text) return;
    forms::AppendEntry(combo, text);
}

// The library's Brent, or nullptr after telling the user why it cannot be
// called.
BrentFunction *FindBrent(forms::Form &form) {
    std::string failure;
    void *address = forms::FindDllFunction(State().library, "Brent", failure);
    if (address == nullptr) {
        forms::ShowMessageBox(form.Window(), forms::Cp932("致命的エラー"),
                              forms::Cp932("方程式を解くライブラリを呼び出せません。\n" + failure),
                              forms::Buttons::Ok, forms::Icon::Error);
    }
    return reinterpret_cast<BrentFunction *>(address);
}

// The form's own menu (the context menu here) gets, after a separator, the
// command that copies the form's picture to the clipboard.
void AddCopyCommand(QWidget *window) {
    auto *separator = new QAction(window);
    separator->setSeparator(true);
    auto *copy = new QAction(forms::ToQString(forms::Cp932("コピー(&Y)")), window);
    QObject::connect(copy, &QAction::triggered, window,
                     [window] { QGuiApplication::clipboard()->setPixmap(window->grab()); });
    window->addAction(separator);
    window->addAction(copy);
    window->setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Enter in the equation's field or a bound field presses the run button,
// as in any form. The key is taken before the combo box sees it: the box
// would pick a list entry that differs from the typed text in letter case.
class EnterPressesButton : public QObject {
public:
    EnterPressesButton(QPushButton *button, QObject *parent) : QObject(parent), button_(button) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        if (button_ != nullptr) button_->click();
        return true;
    }

private:
    QPointer<QPushButton> button_;
};

void RunOnEnter(forms::Form &form) {
    auto *button = qobject_cast<QPushButton *>(form.Control("BUTTON1"));
    auto *filter = new EnterPressesButton(button, form.Window());
    auto *combo = qobject_cast<QComboBox *>(State().combo.data());
    for (QWidget *field : {static_cast<QWidget *>(combo != nullptr ? combo->lineEdit() : nullptr),
                           State().edit1.data(), State().edit2.data()})
        if (field != nullptr) field->installEventFilter(filter);
}

constexpr forms::HandlerEntry kHandlers[] = {
    {"FE$MAINFORM_START", MainFormStart}, {"FE$MAINFORM_END", MainFormEnd}, {"FE$BUTTON1_ON", Button1On},
    {"FE$BUTTON2_ON", Button2On},         {"FE$EDIT1_CHANGE", Edit1Change}, {"FE$EDIT2_CHANGE", Edit2Change},
    {"FE$HELP_ON", HelpOn},               {"FE$GRAPH_ON", GraphOn},
};

}  // namespace

ProgramState &State() {
    static ProgramState state;
    return state;
}

forms::HandlerTable MainFormHandlers() { return kHandlers; }

std::unique_ptr<forms::Form> LoadMainForm() {
    std::unique_ptr<forms::Form> form = forms::LoadForm(kMainFormFile, MainFormHandlers());
    ProgramState &state = State();
    state = ProgramState{};
    if (form == nullptr) return nullptr;
    SetWindowButtons(form->Window());
    AddCopyCommand(form->Window());
    state.combo = form->Control("combo1");
    state.edit1 = form->Control("Edit1");
    state.edit2 = form->Control("Edit2");
    RunOnEnter(*form);
    return form;
}

void MainFormStart(forms::Form &form) {
    ProgramState &state = State();
    // An etched line along the top edge, under the menu bar.
    form.DrawLine(0, 0, 500, 0, kEtchShadow);
    form.DrawLine(0, 1, 500, 1, kEtchLight);
    forms::SetFontHeight(state.combo, kComboFontHeight);
    form.Move(150, 100);
    // The fields keep their texts "-10" and "10", which give these values.
    state.xlow = -10.0;
    state.xhigh = 10.0;
    state.y = 0.0;
    state.z = 0.0;
    state.listFileName = kListFileName;
    {
        // A write of the list killed half-way left its temporary file.
        const forms::ListFolderLock lock(state.listFileName);
        forms::RemoveLeftoverTemporaries(state.listFileName);
    }

    switch (LookForListFile(state.listFileName)) {
    case ListFile::Missing: return;
    case ListFile::Unreadable:
        state.listFileUnread = true;
        ShowListFileProblem(form.Window(), state.listFileName +
                                               " は読み込めるファイルではありません。方程式の一覧は空で始まり、"
                                               "このファイルは終了時にも書き換えません。");
        return;
    case ListFile::Readable: LoadList(form); break;
    }
    forms::SelectIndex(state.combo, 0);
    forms::SetFocus(state.combo);
}

void Button1On(forms::Form &form) {
    ProgramState &state = State();
    state.equation = forms::ControlText(state.combo);
    BrentFunction *brent = FindBrent(form);
    if (brent == nullptr) return;
    const std::string formula = state.equation;  // the library gets a copy
    state.returnCode = RunLongWork(form.Window(), state.library, forms::ToQString(forms::Cp932("方程式を解いています…")),
                                   [&] {
                                       return brent(formula.c_str(), state.xlow, state.xhigh, state.y, state.z,
                                                    &state.rootCount, &state.roots[0]);
                                   });
    // The library has shown its box for a fatal code; nothing changes. A
    // search stopped by the user shows nothing either.
    if (OSTREL_IS_FATAL(state.returnCode)) return;

    ShowOutcome(form, state.resultForm, state.equation, state.returnCode, state.rootCount, state.roots);
    AppendOnce(forms::ControlText(state.combo));
    forms::SetFocus(state.combo);
    PlotFormFollowsRun(form);
    if (state.rootCount == 0) {
        forms::ShowMessageBox(form.Window(), forms::Cp932("解の数が０"),
                              forms::Cp932("解の下限値、上限値を変更するか方程式に解が存在するかどうかを調べて下さい。"),
                              forms::Buttons::Ok, forms::Icon::Exclamation);
    }
}

void Button2On(forms::Form &form) {
    QWidget *combo = State().combo;
    if (forms::EntryCount(combo) == 0) return;
    const int index = forms::SelectedIndex(combo);
    if (index < 0) return;
    const std::string question =
        forms::Cp932("方程式 ") + forms::EntryText(combo, index) + forms::Cp932(" を削除しますか");
    const forms::Answer answer = forms::ShowMessageBox(form.Window(), forms::Cp932("方程式の削除"), question,
                                                       forms::Buttons::YesNo, forms::Icon::Question);
    if (answer == forms::Answer::Yes) forms::RemoveEntry(combo, index);
}

void Edit1Change(forms::Form &) { State().xhigh = BoundValue(forms::ControlText(State().edit1)); }

void Edit2Change(forms::Form &) { State().xlow = BoundValue(forms::ControlText(State().edit2)); }

void MainFormEnd(forms::Form &) {
    ProgramState &state = State();
    if (forms::EntryCount(state.combo) == 0) return;
    // The main form is closing: its boxes have no owner.
    if (state.listFileUnread) {
        ShowListFileProblem(nullptr, state.listFileName +
                                         " を読み込めなかったので、方程式の一覧を保存しません。");
        return;
    }
    SaveList(state);
}

}  // namespace zerkon::window
