// The forms runtime: what the form programs (zerkon-window, zerkon-report)
// need from their platform, over Qt 6 Widgets.
//
//   Application     start-up (fonts, display), one per program
//   Form            a window built from a stored form description (.ui),
//                   its controls, its persistent drawing, its events
//   controls        text and list operations on a control, in CP932
//   ShowMessageBox  modal box through a replaceable seam
//   OpenDocument    the desktop's viewer through a replaceable seam
//   ReadFields / WriteLines / ReadListFile / WriteListFile (formats.h)
//                   sequential files of fields separated by CR LF, "," or ":"
//   Print / Stop / End
//                   print statements to the default output window
//   FormatNumber    the number pattern "####.#####" (formats.h)
//   DllFunction     calls into a library by file and function name
//
// Every text that the programs hand over or get back is code page 932
// bytes, as the library and the list file speak it; the runtime converts
// at the widget edge. Coordinates are pixels, origin at the top left of a
// form's client area, y downward.
#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats.h"  // FormatNumber, ReadFields, WriteLines, list files

class QWidget;
class QMessageBox;

namespace zerkon::forms {

// ---- Application -----------------------------------------------------------

// What a program shows: forms, or only print statements (a program
// without forms, whose lines go to standard output without a display).
enum class Uses { Forms, PrintOnly };

// Sets up the process for forms: points fontconfig at the project's font
// aliases (fonts/zerkon-fonts.conf, see DataFile) and creates the Qt
// application. Without a display, forms run offscreen instead of ending
// the program, and a PrintOnly program does without Qt altogether. Create
// one, first thing in main, and keep it alive.
class Application {
public:
    Application(int &argc, char **argv, Uses uses = Uses::Forms);
    ~Application();
    Application(const Application &) = delete;
    Application &operator=(const Application &) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// True when windows can be seen: DISPLAY or WAYLAND_DISPLAY is set and
// QT_QPA_PLATFORM does not ask for "offscreen" or "minimal". Without a
// display, print statements go to standard output and message boxes to
// standard error.
bool HasDisplay();

// True when no window could be shown and nobody asked for a platform
// without one: DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are all unset
// or empty. A program made of windows then says so and ends instead of
// running offscreen where nobody sees it.
bool DisplayMissing();

// Writes code page 932 text and a line end to standard error, in the
// user's encoding (follows the locale set by setlocale).
void WriteError(std::string_view cp932);

// The folder of the running program (from /proc/self/exe), ending in '/'.
std::string ProgramFolder();

// The folders of an installed tree, found from a program's folder (ending
// in '/') by a relative path, so that a moved tree keeps working; each ends
// in '/'. The library: "../lib/"; the data (form descriptions, fonts/,
// help/, zerkon.chm): "../share/zerkon/".
std::string InstalledLibraryFolder(const std::string &programFolder);
std::string InstalledDataFolder(const std::string &programFolder);

// The path of a file that the program reads (a form description, the font
// aliases), name relative to the data: beside the program, as in the build
// tree, else in the installed tree's data folder; the path beside the
// program when neither holds it.
std::string DataFile(const std::string &name, const std::string &programFolder);

// Converts UTF-8 text (a literal in a source file) to code page 932.
std::string Cp932(std::string_view utf8);
// Converts code page 932 text to a QString for a widget.
QString ToQString(std::string_view cp932);
std::string FromQString(const QString &text);

// ---- Forms, events and drawing ----------------------------------------------

class Form;

// An event handler: gets the form that holds the control raising the event.
using Handler = void (*)(Form &form);
// One row of a program's handler table: "FE$BUTTON1_ON" -> function.
struct HandlerEntry {
    const char *name;
    Handler handler;
};
using HandlerTable = std::span<const HandlerEntry>;

// One recorded drawing operation. Tests read them through Form::Drawing().
struct DrawOp {
    enum class Kind { Text, Line, Box };
    Kind kind;
    int x1, y1;        // text: top-left corner; line: start; box: one corner
    int x2, y2;        // line: end point (drawn); box: the other corner
    QColor colour;
    std::string text;  // Text only: code page 932 as given
    bool bold;         // Text only
};

// The range every coordinate is clamped to, so a run-away layout (an
// equation thousands of pixels wide) draws out of sight instead of
// overflowing anything.
constexpr int kMinCoordinate = -32768;
constexpr int kMaxCoordinate = 32767;

// A window built from a form description. Its name is the description's
// top object name in capitals ("MAINFORM"); events are raised as
// "FE$" + object name + "_" + event: FE$MAINFORM_START, FE$MAINFORM_END,
// FE$<BUTTON>_ON (click), FE$<EDIT or COMBO>_CHANGE (every change of the
// text), FE$<menu action>_ON. Events raised while a handler runs wait
// until it has ended. Closing the window hides it (IsOpen() turns false);
// destroying the Form deletes the window.
class Form {
public:
    ~Form();
    Form(const Form &) = delete;
    Form &operator=(const Form &) = delete;

    const std::string &Name() const;
    QWidget *Window() const;  // the outer window
    QWidget *Client() const;  // the client area that drawing goes to
    bool IsOpen() const;      // shown and not closed by the user
    void Show();              // in the normal state, raised

    // A control by object name, any letter case; nullptr when there is none.
    QWidget *Control(std::string_view name) const;

    // Persistent drawing, kept in order and replayed whenever the form is
    // painted. Text is drawn in the form's font with a transparent
    // background; (x, y) is the top-left corner of the text.
    void DrawText(int x, int y, std::string_view cp932);  // in the drawing colour
    void DrawText(int x, int y, std::string_view cp932, QColor colour);
    void DrawLine(int x1, int y1, int x2, int y2);  // both end points drawn
    void DrawLine(int x1, int y1, int x2, int y2, QColor colour);
    void FillBox(int x1, int y1, int x2, int y2, QColor colour);  // both corners included
    void SetBold(bool bold);
    void SetDrawColour(QColor colour);
    QColor DrawColour() const;
    void SetBackColour(QColor colour);  // what Clear() paints the client area in
    void Clear();                       // drops all drawing
    const std::vector<DrawOp> &Drawing() const;

    // Size of a text in the form's font (with the current bold setting);
    // the height is that of the font's text line, whatever the characters.
    int TextWidth(std::string_view cp932) const;
    int TextHeight(std::string_view cp932) const;

    // Geometry. Move and outer geometry concern the outer window (frame
    // included); client size is the drawing area's.
    void SetClientSize(int width, int height);
    QSize ClientSize() const;
    QRect OuterGeometry() const;
    void Move(int x, int y);  // keeps the size

    struct Impl;

private:
    explicit Form(std::unique_ptr<Impl> impl);
    friend std::unique_ptr<Form> LoadForm(const std::string &, HandlerTable);
    friend int RunMainForm(Form &);
    std::unique_ptr<Impl> impl_;
};

// Builds a form from the form description `fileName` (a .ui file in the
// program's folder unless the name is absolute) and binds its events to
// `handlers`. The form is not shown yet. nullptr when the description
// cannot be read. The table must outlive the form. Font sizes in the
// description are points on a 96 dots-per-inch screen and become fixed
// pixel sizes (9 pt = 12 px), whatever the screen.
std::unique_ptr<Form> LoadForm(const std::string &fileName, HandlerTable handlers);

// Shows the main form, raises its START event, and delivers events until
// the main form is closed; then raises its END event and returns 0.
int RunMainForm(Form &mainForm);

// ---- Controls ------------------------------------------------------------------
// For edit fields, combo boxes, labels, buttons and group boxes. Operations
// that do not apply to a control's kind do nothing and read as empty/0/-1.
// A list entry keeps the bytes it was appended with: EntryText gives them
// back byte for byte, and so does ControlText while the field shows the
// selected entry unchanged, whatever the screen could show of them.

std::string ControlText(QWidget *control);
void SetControlText(QWidget *control, std::string_view cp932);
int EntryCount(QWidget *combo);
std::string EntryText(QWidget *combo, int index);  // "" outside 0..count-1
void AppendEntry(QWidget *combo, std::string_view cp932);
void RemoveEntry(QWidget *combo, int index);  // nothing outside 0..count-1
int SelectedIndex(QWidget *combo);            // -1 when nothing is selected
void SelectIndex(QWidget *combo, int index);
void SetFocus(QWidget *control);  // and makes its form the active window
int FontHeight(QWidget *control);  // pixels
void SetFontHeight(QWidget *control, int pixels);

// ---- Message boxes --------------------------------------------------------------

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Error, Question, Exclamation, Information };
enum class Answer { Ok, Cancel, Yes, No };

struct MessageBoxRequest {
    QWidget *owner;  // may be null
    QString caption;
    QString text;
    Buttons buttons;
    Icon icon;
};
using MessageBoxSeam = std::function<Answer(const MessageBoxRequest &)>;

// Shows a modal box and returns the button pressed. Caption and text are
// code page 932. Closing the box without a button answers Cancel, or No
// with Yes/No buttons.
Answer ShowMessageBox(QWidget *owner, std::string_view caption, std::string_view text,
                      Buttons buttons, Icon icon);
// Replaces how boxes are shown (tests answer them here) and returns the
// seam it replaces. An empty seam restores the default: a QMessageBox with
// a display; without one the box is written to standard error and answered
// with its safe button (OK, No, or Cancel) at once.
MessageBoxSeam SetMessageBoxSeam(MessageBoxSeam seam);
// The dialog the default seam shows for a request, not yet shown: its
// buttons in Japanese (Qt's own translations, loaded by Application), and
// wide enough that every line of the text that fits on the screen stays
// on one line.
std::unique_ptr<QMessageBox> BuildMessageBox(const MessageBoxRequest &request);

// ---- Documents ---------------------------------------------------------------------

// Asks the desktop to open a document with its viewer, without waiting for
// it. A relative path is taken from the current directory. False when the
// file does not exist, the desktop has no viewer for it, or it refuses.
bool OpenDocument(const std::string &path);
using OpenDocumentSeam = std::function<bool(const std::string &absolutePath)>;
OpenDocumentSeam SetOpenDocumentSeam(OpenDocumentSeam seam);

// True when the desktop has an application for the document's type: a
// desktop entry that lists the type, or an association in a mimeapps.list
// with an application that exists. The default OpenDocument asks the
// desktop only then.
bool DesktopHasViewerFor(const std::string &path);

// ---- Print statements -----------------------------------------------------------

// Prints one line (code page 932) to the default output window, or to
// standard output in the user's encoding without a display.
void Print(std::string_view cp932);
// A print statement's integer item: decimal digits, a minus sign when
// negative, no blank in front.
std::string IntegerItem(std::int32_t value);
// The stop statement: with a display, waits until the user has closed the
// default output window; otherwise returns at once.
void Stop();
// The end statement: flushes the output and ends the program with status.
[[noreturn]] void End(int status);

// ---- Library calls ------------------------------------------------------------------

// Maps the library file name a program declares to the file loaded here:
// "Ostrel.dll" -> "libOstrel.so".
std::string LibraryFileName(std::string_view declaredName);

// The address of `function` in the library `library` (the declared file name).
// The library is loaded at the first call, from the program's folder
// first, then from the installed tree's library folder, then from the
// ordinary search path, and stays loaded; in each place under its plain
// name, then under the name with Ostrel's major version (libOstrel.so.1),
// all that an installation without the development files holds. A library
// that exports Num_Form_SetMessageBox gets a handler that shows its boxes
// through ShowMessageBox. When the library or the function cannot be
// found, this raises run-time error 5: the reason is reported (a box with
// a display, standard error always) and the program ends with status 5.
void *DllFunction(std::string_view library, std::string_view function);

// As DllFunction, for a program that goes on without the library: when the
// library or the function cannot be found, nullptr, and `failureUtf8` says
// why. A library that failed to load is tried again at the next call.
void *FindDllFunction(std::string_view library, std::string_view function, std::string &failureUtf8);

template <typename Function>
Function *DllFunctionAs(std::string_view library, std::string_view function) {
    return reinterpret_cast<Function *>(DllFunction(library, function));
}

// Run-time errors of the runtime: reports and ends the program with the
// error number as its status.
constexpr int kIllegalFunctionCall = 5;
[[noreturn]] void RunTimeError(int number, std::string_view detailUtf8);

// Tests: look for libraries in `folder` instead of the program's folder
// ("" restores the program's folder).
void SetLibraryFolderForTesting(const std::string &folder);

}  // namespace zerkon::forms
