// zerkon-window, the windowed solver: its main form MAINFORM with the
// equation list, the two bound fields, the run and delete buttons and the
// help command; the result form FORM2 on which a run's roots are drawn;
// and the equation list file "DvEquation.txt".
#pragma once

#include "forms.h"

#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zerkon::window {

// Form descriptions in the program's folder.
inline constexpr const char *kMainFormFile = "mainform.ui";
inline constexpr const char *kResultFormFile = "form2.ui";

// The root list has room for 17 roots; the library stores at most 10.
inline constexpr int kRootListSize = 17;

// The last run that ended without a fatal code: what the plot form shows.
struct CompletedRun {
    std::uint64_t serial = 0;  // 0: none yet; each completed run counts up
    std::string equation;
    double xlow = 0.0;
    double xhigh = 0.0;
    double y = 0.0;
    double z = 0.0;
    std::int32_t code = 0;
    std::int32_t rootCount = 0;
    double roots[kRootListSize] = {};
};

// The program's process-wide state. Text is code page 932.
struct ProgramState {
    std::string equation;
    double xlow = 0.0;   // lower bound of x (EDIT2)
    double xhigh = 0.0;  // upper bound of x (EDIT1)
    double y = 0.0;
    double z = 0.0;
    std::int32_t rootCount = 0;
    double roots[kRootListSize] = {};
    std::int32_t returnCode = 0;
    std::string listFileName;
    // Set when the list file exists but could not be read at start: the
    // end handler then leaves it alone rather than replace what it holds.
    bool listFileUnread = false;
    // The entries as the start handler read them: what this program added
    // and deleted since is merged into the file as it is at the end.
    std::vector<std::string> loadedEntries;
    QPointer<QWidget> combo;  // COMBO1
    QPointer<QWidget> edit1;  // EDIT1, upper bound
    QPointer<QWidget> edit2;  // EDIT2, lower bound
    std::unique_ptr<forms::Form> resultForm;
    // The library and function the run button calls.
    std::string library = "Ostrel.dll";
    CompletedRun lastRun;
};
ProgramState &State();

// The event handlers, and the table that binds them to the events'
// names (FE$MAINFORM_START, ...).
void MainFormStart(forms::Form &form);
void MainFormEnd(forms::Form &form);
void Button1On(forms::Form &form);
void Button2On(forms::Form &form);
void Edit1Change(forms::Form &form);
void Edit2Change(forms::Form &form);
void HelpOn(forms::Form &form);
forms::HandlerTable MainFormHandlers();

// Builds MAINFORM from its description with the handler table, starts the
// program's state afresh and keeps the references to COMBO1, EDIT1 and
// EDIT2. nullptr when the description cannot be read.
std::unique_ptr<forms::Form> LoadMainForm();

// Title bar with system menu, sizing border and minimize box; no maximize
// box.
void SetWindowButtons(QWidget *window);

// Shows a run's outcome on the result form (loaded when it is not open)
// and places it at the main form's lower right corner. `count` roots of
// `roots` are drawn (never more than the list holds).
void ShowOutcome(forms::Form &mainForm, std::unique_ptr<forms::Form> &resultForm, const std::string &equation,
                 std::int32_t code, std::int32_t count, const double *roots);

}  // namespace zerkon::window
