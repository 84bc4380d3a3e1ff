// Modal message boxes and the desktop's document viewer, each behind a
// seam that tests replace.
#include "forms.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include <cstdio>

namespace zerkon::forms {

namespace {

QMessageBox::StandardButtons ToStandard(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok: return QMessageBox::Ok;
    case Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon ToStandard(Icon icon) {
    switch (icon) {
    case Icon::None: return QMessageBox::NoIcon;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// The button that does nothing harmful: what a box answers when it is
// closed without a button, or when nobody can see it.
Answer SafeAnswer(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo: return Answer::No;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel: return Answer::Cancel;
    }
    return Answer::Cancel;
}

Answer ShowQtBox(const MessageBoxRequest &request) {
    QMessageBox box(ToStandard(request.icon), request.caption, request.text, ToStandard(request.buttons),
                    request.owner);
    box.setWindowModality(request.owner != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: return SafeAnswer(request.buttons);
    }
}

Answer DefaultMessageBox(const MessageBoxRequest &request) {
    if (HasDisplay() && QApplication::instance() != nullptr) return ShowQtBox(request);
    // Nobody could answer a box: report it and go on with the safe answer.
    std::fprintf(stderr, "[%s] %s\n", request.caption.toStdString().c_str(), request.text.toStdString().c_str());
    std::fflush(stderr);
    return SafeAnswer(request.buttons);
}

MessageBoxSeam &CurrentMessageBoxSeam() {
    static MessageBoxSeam seam;
    return seam;
}

bool DefaultOpenDocument(const std::string &absolutePath) {
    return DesktopHasViewerFor(absolutePath) &&
           QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(absolutePath)));
}

OpenDocumentSeam &CurrentOpenDocumentSeam() {
    static OpenDocumentSeam seam;
    return seam;
}

}  // namespace

Answer ShowMessageBox(QWidget *owner, std::string_view caption, std::string_view text, Buttons buttons,
                      Icon icon) {
    MessageBoxRequest request{owner, ToQString(caption), ToQString(text), buttons, icon};
    const MessageBoxSeam &seam = CurrentMessageBoxSeam();
    return seam ? seam(request) : DefaultMessageBox(request);
}

MessageBoxSeam SetMessageBoxSeam(MessageBoxSeam seam) {
    MessageBoxSeam previous = std::move(CurrentMessageBoxSeam());
    CurrentMessageBoxSeam() = std::move(seam);
    return previous;
}

bool OpenDocument(const std::string &path) {
    QFileInfo info(QString::fromStdString(path));
    if (!info.exists() || !info.isFile()) return false;
    const std::string absolutePath = info.absoluteFilePath().toStdString();
    const OpenDocumentSeam &seam = CurrentOpenDocumentSeam();
    return seam ? seam(absolutePath) : DefaultOpenDocument(absolutePath);
}

OpenDocumentSeam SetOpenDocumentSeam(OpenDocumentSeam seam) {
    OpenDocumentSeam previous = std::move(CurrentOpenDocumentSeam());
    CurrentOpenDocumentSeam() = std::move(seam);
    return previous;
}

}  // namespace zerkon::forms
