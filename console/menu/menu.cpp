/*
 * Repeats one round until choice 4 or the end of input: draw the menu, read a choice, perhaps take
 * a new equation or new bounds, run Brent and show what it found. The functions share one
 * process-wide state. The entry functions write the equation and bounds into it, RunSearch hands
 * them to Brent and stores the code and roots there, and DrawMenu and ShowResult read them back,
 * so values carry over from round to round. A failed read comes back as false and makes RunMenu
 * return.
 */
#include "menu.h"

#include <cstdint>

#include "ostrel.h"
#include "screen.h"
#include "texts.h"

namespace zerkon::menu {

namespace {

using console::Console;

constexpr int kTitleIndent = 6;
constexpr int kItemIndent = 9;
constexpr int kEntryIndent = 3;

// Choice 2 has no constant because RunMenu does not test for it: it is what remains after 1, 3 and
// 4, and it falls through to the search.
constexpr std::int32_t kChoiceEquation = 1;
constexpr std::int32_t kChoiceBounds = 3;
constexpr std::int32_t kChoiceEnd = 4;

// The program's state, process-wide for the whole run.
struct MenuState {
    // The starting equation and bounds let choice 2 run a search before anything has been typed.
    char equation[console::kEquationCapacity] = "x*sin(1/x)+0.1";
    double xlow = -10.0;
    double xhigh = 10.0;
    double y = 0.0;
    double z = 0.0;
    // One buffer serves the menu choice and both bounds, so each line must be converted before the
    // next one is read over it.
    char entry[console::kEntryCapacity] = "";
    std::int32_t choice = 0;
    std::int32_t returnCode = 0;
    std::int32_t rootCount = 0;
    double roots[console::kRootArraySize] = {};
};

MenuState state;

void DrawMenu(const Console &console) {
    console::ClearScreen(console);
    console::LineEnd(console);
    console::LineEnd(console);
    console::Indent(console, kTitleIndent);
    console::WriteLine(console, console::texts::kMenuTitle);
    console::LineEnd(console);

    console::Indent(console, kItemIndent);
    console::Write(console, console::texts::kMenuEquationHead);
    console::Write(console, state.equation);
    console::WriteLine(console, console::texts::kMenuClose);

    console::Indent(console, kItemIndent);
    console::Write(console, console::texts::kMenuRunHead);
    console::Write(console, state.equation);
    console::WriteLine(console, console::texts::kMenuRunTail);

    console::Indent(console, kItemIndent);
    console::Write(console, console::texts::kMenuBoundsHead);
    console::WriteNumber(console, state.xlow);
    console::Write(console, console::texts::kMenuBoundsMiddle);
    console::WriteNumber(console, state.xhigh);
    console::WriteLine(console, console::texts::kMenuClose);

    console::Indent(console, kItemIndent);
    console::WriteLine(console, console::texts::kMenuEnd);

    console::Indent(console, kEntryIndent);
}

// Both ends are included: 1 and 4 pass, 0 and 5 do not, and 2 passes although it has no constant
// of its own.
bool IsMenuChoice(std::int32_t choice) {
    return choice >= kChoiceEquation && choice <= kChoiceEnd;
}

// Reads lines until one gives a choice from 1 to 4; other entries are
// ignored without a word. Returns false at end of input.
bool ReadChoice(const Console &console) {
    do {
        // On a failed read state.choice still holds the previous value, so the caller must act on
        // the false result before looking at it.
        if (!console::ReadLine(console, state.entry, sizeof state.entry)) return false;
        state.choice = console::MenuChoice(state.entry);
    } while (!IsMenuChoice(state.choice));
    return true;
}

bool EnterEquation(const Console &console) {
    console::WriteLine(console, console::texts::kAskEquation);
    console::Indent(console, kEntryIndent);
    // Reads into state.equation itself rather than the shared entry buffer, so the search and the
    // next DrawMenu both use the new text.
    return console::ReadEquation(console, state.equation, sizeof state.equation);
}

// The bounds are taken as typed; the search itself rejects a lower bound
// that is not below the upper one.
bool EnterBounds(const Console &console) {
    console::WriteLine(console, console::texts::kBoundsTitle);
    console::Indent(console, kEntryIndent);
    console::Write(console, console::texts::kAskLowerBound);
    if (!console::ReadLine(console, state.entry, sizeof state.entry)) return false;
    // Stored before the upper bound is asked for. If input ends in between, only the lower bound
    // has changed, and the false result ends the menu before a search could use the mixed pair.
    state.xlow = console::EntryNumber(state.entry);
    console::Indent(console, kEntryIndent);
    console::Write(console, console::texts::kAskUpperBound);
    if (!console::ReadLine(console, state.entry, sizeof state.entry)) return false;
    state.xhigh = console::EntryNumber(state.entry);
    return true;
}

void RunSearch(const Console &console) {
    console::LineEnd(console);
    // Cleared first so that the count of the previous search cannot be shown again if Brent
    // returns without storing one.
    state.rootCount = 0;
    state.returnCode = Brent(state.equation, state.xlow, state.xhigh, state.y, state.z,
                             &state.rootCount, state.roots);
}

void ShowResult(const Console &console) {
    console::ClearScreen(console);
    console::WriteReturnCodeLine(console, state.returnCode);
    console::LineEnd(console);
    // A fatal code ends the output with the error line, so neither the equation nor any root is
    // listed for it.
    if (OSTREL_IS_FATAL(state.returnCode)) {
        console::WriteErrorLine(console);
        return;
    }
    // Success, a warning or a negative code: the roots are listed.
    console::Write(console, console::texts::kEquationHead);
    console::Write(console, state.equation);
    console::WriteLine(console, console::texts::kEquationTail);
    console::WriteRootLines(console, state.rootCount, state.roots);
    if (state.rootCount == 0) console::WriteLine(console, console::texts::kMenuZeroRoots);
}

}  // namespace

int RunMenu(const Console &console) {
    for (;;) {
        DrawMenu(console);
        if (!ReadChoice(console)) return 0;
        console::ClearScreen(console);
        if (state.choice == kChoiceEnd) return 0;
        // The && calls the entry function only for its own choice; for the others the test is
        // false and control moves on.
        if (state.choice == kChoiceEquation && !EnterEquation(console)) return 0;
        if (state.choice == kChoiceBounds && !EnterBounds(console)) return 0;
        // Choices 1 and 3 go on to the search, as choice 2 does at once.
        RunSearch(console);
        ShowResult(console);
        // The next DrawMenu clears the screen, so this pause is what leaves the result there to be
        // read.
        if (!console::Pause(console)) return 0;
    }
}

}  // namespace zerkon::menu
