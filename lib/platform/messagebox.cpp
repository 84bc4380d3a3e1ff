// The message box seam and its built-in handler for a Linux console.
#include "platform/messagebox.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "textcodec.h"

namespace ostrel::platform {

namespace {

OstrelMessageBoxHandler installedHandler = nullptr;

void WriteAll(int fd, const std::string &text) {
    const char *data = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        left -= static_cast<size_t>(n);
    }
}

// Reads and drops one line: the user's Enter closes the box.
void WaitForEnter(int fd) {
    char c = 0;
    for (;;) {
        ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') return;
    }
}

std::string BoxText(const char *title, const char *text, BoxIcon icon, bool waits) {
    std::string box = "\n";
    box += icon == BoxIcon::Error ? "[x] " : "[!] ";
    box += zerkon::text::ToUser(title);
    box += "\n    ";
    box += zerkon::text::ToUser(text);
    box += waits ? "\n    [ OK ] (Enter) " : "\n";
    return box;
}

// Whether the user sits at the program: its standard input is the
// controlling terminal tty, and the program's process group is the
// terminal's foreground group. A program fed from a file or a pipe, or run
// in the background (where reading the terminal would stop it with
// SIGTTIN), is not interactive.
bool IsInteractive() {
    if (!isatty(STDIN_FILENO)) return false;
    // tcgetsid answers only for the caller's controlling terminal.
    const pid_t session = tcgetsid(STDIN_FILENO);
    if (session < 0 || session != getsid(0)) return false;
    return tcgetpgrp(STDIN_FILENO) == getpgrp();
}

void ShowOnConsole(const char *title, const char *text, BoxIcon icon) {
    // What the program printed before the box stays above it.
    std::fflush(stdout);
    int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0 || !IsInteractive()) {
        if (tty >= 0) close(tty);
        WriteAll(STDERR_FILENO, BoxText(title, text, icon, false));
        return;
    }
    WriteAll(tty, BoxText(title, text, icon, true));
    WaitForEnter(tty);
    close(tty);
}

}  // namespace

void ShowMessageBox(const char *title, const char *text, BoxIcon icon) {
    if (installedHandler != nullptr) {
        installedHandler(title, text, static_cast<int>(icon));
        return;
    }
    ShowOnConsole(title, text, icon);
}

OstrelMessageBoxHandler SetMessageBoxHandler(OstrelMessageBoxHandler handler) {
    OstrelMessageBoxHandler previous = installedHandler;
    installedHandler = handler;
    return previous;
}

}  // namespace ostrel::platform

extern "C" OSTREL_API OstrelMessageBoxHandler Num_Form_SetMessageBox(OstrelMessageBoxHandler handler) {
    return ostrel::platform::SetMessageBoxHandler(handler);
}
