// Long work of the windowed solver: a call into the library (a root search)
// or the plot's sampling that may take a while. After half a second a
// progress window with a stop button appears; from then on the windows are
// painted and the stop button answers between steps of the work, while the
// progress window keeps every other window from input. The library has one
// process-wide state: while the work runs nothing else may call it, so a
// second piece of long work waits (LibraryBusy) instead of starting.
#pragma once

#include "ostrel.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace zerkon::window {

// The code of a search that its host stopped.
inline constexpr std::int32_t kStoppedByHost = OSTREL_STOPPED_BY_HOST;

// True while long work runs.
bool LibraryBusy();

// Runs `work` as long work and returns its result: the library's searches
// report their progress to the progress window through the hook that
// `library` exports (Num_Form_SetProgress; without it they run as before),
// and end with kStoppedByHost when the user stops them. `owner` is the
// window the progress window belongs to, `what` its text. While other long
// work runs, nothing is called and the result is kStoppedByHost.
std::int32_t RunLongWork(QWidget *owner, const std::string &library, const QString &what,
                         const std::function<std::int32_t()> &work);

// The poll of work that the window does itself between library calls:
// `done` from 0 to 1; true once the user has stopped the work. Outside
// long work it never stops anything.
bool PollLongWork(double done);

// Tests: the progress window while it is shown, else nullptr.
QWidget *ProgressWindow();

}  // namespace zerkon::window
