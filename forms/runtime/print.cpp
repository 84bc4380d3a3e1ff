// Print statements: the default output window of a program without forms,
// or standard output when there is no display; stop and end.
#include "forms.h"

#include "textcodec.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPointer>

#include <cstdio>
#include <cstdlib>

namespace zerkon::forms {

namespace {

// A read-only window that lists the printed lines in a fixed-width
// Japanese font, so that columns of numbers line up.
class OutputWindow : public QPlainTextEdit {
public:
    OutputWindow() {
        setReadOnly(true);
        setWindowTitle(QApplication::applicationName());
        QFont font(QString::fromUtf8("ＭＳ ゴシック"));
        font.setStyleHint(QFont::Monospace);
        font.setPixelSize(16);
        setFont(font);
        resize(640, 400);
    }
    QEventLoop *stopLoop = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override {
        if (stopLoop != nullptr) stopLoop->quit();
        QPlainTextEdit::closeEvent(event);
    }
};

QPointer<OutputWindow> outputWindow;

OutputWindow &TheOutputWindow() {
    if (outputWindow == nullptr) outputWindow = new OutputWindow;
    if (!outputWindow->isVisible()) outputWindow->show();
    return *outputWindow;
}

bool PrintsToWindow() { return HasDisplay() && QApplication::instance() != nullptr; }

}  // namespace

void Print(std::string_view cp932) {
    if (PrintsToWindow()) {
        TheOutputWindow().appendPlainText(ToQString(cp932));
        return;
    }
    const std::string line = text::ToUser(cp932) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
}

std::string IntegerItem(std::int32_t value) { return std::to_string(value); }

void Stop() {
    std::fflush(stdout);
    if (outputWindow == nullptr || !outputWindow->isVisible()) return;
    QEventLoop loop;
    outputWindow->stopLoop = &loop;
    loop.exec();
    if (outputWindow != nullptr) outputWindow->stopLoop = nullptr;
}

// Ends at once once the output is out: tearing Qt down from here, with the
// application still alive on the caller's stack, would crash in static
// destructors, and nothing else needs to run.
void End(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace zerkon::forms
