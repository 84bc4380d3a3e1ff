// Modal message boxes and the desktop's document viewer, each behind a
// seam that tests replace.
#include "forms.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <QUrl>

#include <algorithm>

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

// The widest a box may grow before Qt breaks its lines anywhere: the
// screen's width on a small screen, else up to 1000 pixels (Qt's own limit
// for message boxes).
int WidestBox(const QWidget *owner) {
    QScreen *screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return 1000;
    const int width = screen->availableGeometry().width();
    return width <= 1024 ? width : std::min(width - 480, 1000);
}

// Qt gives a message box about half the screen and wraps its text at any
// character from there (Japanese has no blanks to wrap at), so a line of
// ordinary length breaks in the middle of a word. A spacer as wide as the
// longest line, the icon and the margins make the box wide enough for
// each line that fits on the screen at all.
void WidenForOneLinePerLine(QMessageBox &box, const QWidget *owner) {
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (grid == nullptr || label == nullptr) return;
    const QFontMetrics metrics(label->font());
    int longest = 0;
    for (const QString &line : box.text().split(QLatin1Char('\n')))
        longest = std::max(longest, metrics.horizontalAdvance(line));
    const auto *icon = box.findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label"));
    const int iconWidth = icon != nullptr ? icon->sizeHint().width() : 0;
    const QMargins margins = grid->contentsMargins();
    const int spacing = std::max(grid->horizontalSpacing(), 0);
    const int needed = longest + iconWidth + 2 * spacing + metrics.averageCharWidth() + margins.left();
    const int width = std::min(needed, WidestBox(owner) - margins.left() - margins.right());
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

Answer ShowQtBox(const MessageBoxRequest &request) {
    const std::unique_ptr<QMessageBox> built = BuildMessageBox(request);
    QMessageBox &box = *built;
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

std::unique_ptr<QMessageBox> BuildMessageBox(const MessageBoxRequest &request) {
    auto box = std::make_unique<QMessageBox>(ToStandard(request.icon), request.caption, request.text,
                                             ToStandard(request.buttons), request.owner);
    box->setWindowModality(request.owner != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    WidenForOneLinePerLine(*box, request.owner);
    return box;
}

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
