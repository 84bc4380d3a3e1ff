// Long work with a progress window that appears after half a second.
#include "long_work.h"

#include "forms.h"
#include "ostrel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>

#include <algorithm>
#include <memory>

namespace zerkon::window {

namespace {

constexpr qint64 kQuietMilliseconds = 500;   // work this short shows nothing
constexpr qint64 kEventMilliseconds = 30;    // windows answer at least this often
constexpr int kProgressSteps = 1000;

struct LongWork {
    bool running = false;
    QElapsedTimer started;
    QElapsedTimer sinceEvents;
    QPointer<QWidget> owner;
    QString what;
    std::unique_ptr<QProgressDialog> dialog;
};

LongWork &Work() {
    static LongWork work;
    return work;
}

void ShowProgressWindow(LongWork &work) {
    work.dialog = std::make_unique<QProgressDialog>(work.what, forms::ToQString(forms::Cp932("中止")), 0,
                                                    kProgressSteps, work.owner);
    QProgressDialog &dialog = *work.dialog;
    dialog.setWindowTitle(QStringLiteral("zerkon"));
    // Input goes to the progress window alone: nothing may start another
    // call into the library while this one runs.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    // Escape stops the work like the button.
    QObject::connect(&dialog, &QDialog::rejected, &dialog, &QProgressDialog::cancel);
    dialog.show();
    work.sinceEvents.start();
    QCoreApplication::processEvents();
}

// The library's progress hook: 0 goes on, anything else stops the search.
int LibraryProgress(double done) { return PollLongWork(done) ? 1 : 0; }

using SetProgress = OstrelProgressHandler (*)(OstrelProgressHandler);

// The library's hook installer, when it has one.
SetProgress FindSetProgress(const std::string &library) {
    std::string failure;
    return reinterpret_cast<SetProgress>(forms::FindDllFunction(library, "Num_Form_SetProgress", failure));
}

// The stop button, Escape and closing the progress window all stop the work.
bool StopRequested(const LongWork &work) { return work.dialog != nullptr && work.dialog->wasCanceled(); }

}  // namespace

bool LibraryBusy() { return Work().running; }

bool PollLongWork(double done) {
    LongWork &work = Work();
    if (!work.running) return false;
    if (StopRequested(work)) return true;
    if (work.started.elapsed() < kQuietMilliseconds) return false;
    if (work.dialog == nullptr) ShowProgressWindow(work);
    if (work.sinceEvents.elapsed() < kEventMilliseconds) return StopRequested(work);
    work.sinceEvents.restart();
    work.dialog->setValue(static_cast<int>(std::clamp(done, 0.0, 1.0) * kProgressSteps));
    QCoreApplication::processEvents();
    return StopRequested(work);
}

std::int32_t RunLongWork(QWidget *owner, const std::string &library, const QString &what,
                         const std::function<std::int32_t()> &work) {
    LongWork &state = Work();
    if (state.running) return kStoppedByHost;
    state.running = true;
    state.owner = owner;
    state.what = what;
    state.started.start();

    const SetProgress setProgress = FindSetProgress(library);
    const OstrelProgressHandler previous = setProgress != nullptr ? setProgress(&LibraryProgress) : nullptr;
    const std::int32_t result = work();
    if (setProgress != nullptr) setProgress(previous);

    state.dialog.reset();
    state.running = false;
    return result;
}

QWidget *ProgressWindow() { return Work().dialog.get(); }

}  // namespace zerkon::window
