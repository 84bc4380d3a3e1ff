// Text and list operations on controls, in code page 932.
#include "forms.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace zerkon::forms {

namespace {

// A list entry keeps the code page 932 bytes it was given beside the text
// shown for them: bytes that are not valid code page 932, or that convert
// back to other bytes (0x87 0x90 shows as the same character as 0x81 0xE0),
// come back as they were.
constexpr int kEntryBytesRole = Qt::UserRole + 1;

std::string ItemBytes(const QComboBox *combo, int index) {
    const QVariant bytes = combo->itemData(index, kEntryBytesRole);
    if (!bytes.isValid()) return FromQString(combo->itemText(index));
    const QByteArray array = bytes.toByteArray();
    return std::string(array.constData(), static_cast<size_t>(array.size()));
}

// The text of a list box: the selected entry's own bytes while the field
// shows that entry unchanged, else the field's text.
std::string ComboText(const QComboBox *combo) {
    const int index = combo->currentIndex();
    if (index >= 0 && combo->currentText() == combo->itemText(index)) return ItemBytes(combo, index);
    return FromQString(combo->currentText());
}

}  // namespace

std::string ControlText(QWidget *control) {
    if (auto *combo = qobject_cast<QComboBox *>(control)) return ComboText(combo);
    if (auto *edit = qobject_cast<QLineEdit *>(control)) return FromQString(edit->text());
    if (auto *label = qobject_cast<QLabel *>(control)) return FromQString(label->text());
    if (auto *button = qobject_cast<QAbstractButton *>(control)) return FromQString(button->text());
    if (auto *group = qobject_cast<QGroupBox *>(control)) return FromQString(group->title());
    if (control != nullptr && control->isWindow()) return FromQString(control->windowTitle());
    return {};
}

void SetControlText(QWidget *control, std::string_view cp932) {
    const QString text = ToQString(cp932);
    if (auto *combo = qobject_cast<QComboBox *>(control)) {
        if (combo->isEditable()) combo->setEditText(text);
    } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setText(text);
    } else if (auto *label = qobject_cast<QLabel *>(control)) {
        label->setText(text);
    } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        button->setText(text);
    } else if (auto *group = qobject_cast<QGroupBox *>(control)) {
        group->setTitle(text);
    } else if (control != nullptr && control->isWindow()) {
        control->setWindowTitle(text);
    }
}

int EntryCount(QWidget *control) {
    auto *combo = qobject_cast<QComboBox *>(control);
    return combo != nullptr ? combo->count() : 0;
}

std::string EntryText(QWidget *control, int index) {
    auto *combo = qobject_cast<QComboBox *>(control);
    if (combo == nullptr || index < 0 || index >= combo->count()) return {};
    return ItemBytes(combo, index);
}

void AppendEntry(QWidget *control, std::string_view cp932) {
    auto *combo = qobject_cast<QComboBox *>(control);
    if (combo == nullptr) return;
    // Appending must not change the edit text, as a native list would not.
    const QString text = combo->currentText();
    const bool blocked = combo->blockSignals(true);
    const int selected = combo->currentIndex();
    combo->addItem(ToQString(cp932));
    combo->setItemData(combo->count() - 1, QByteArray(cp932.data(), static_cast<qsizetype>(cp932.size())),
                       kEntryBytesRole);
    if (combo->currentIndex() != selected) combo->setCurrentIndex(selected);
    if (combo->isEditable()) combo->setEditText(text);
    combo->blockSignals(blocked);
}

void RemoveEntry(QWidget *control, int index) {
    auto *combo = qobject_cast<QComboBox *>(control);
    if (combo == nullptr || index < 0 || index >= combo->count()) return;
    // The text of the field stays as it is.
    const QString text = combo->currentText();
    const bool blocked = combo->blockSignals(true);
    combo->removeItem(index);
    if (combo->isEditable()) combo->setEditText(text);
    combo->blockSignals(blocked);
}

int SelectedIndex(QWidget *control) {
    auto *combo = qobject_cast<QComboBox *>(control);
    return combo != nullptr ? combo->currentIndex() : -1;
}

void SelectIndex(QWidget *control, int index) {
    auto *combo = qobject_cast<QComboBox *>(control);
    if (combo == nullptr) return;
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void SetFocus(QWidget *control) {
    if (control == nullptr) return;
    // Typing goes to the focused control only while its form is the active
    // window: another form shown since (a result form) must not keep the
    // keyboard.
    QWidget *window = control->window();
    if (window != nullptr && window->isVisible()) {
        window->raise();
        window->activateWindow();
    }
    control->setFocus(Qt::OtherFocusReason);
}

int FontHeight(QWidget *control) {
    if (control == nullptr) return 0;
    return QFontInfo(control->font()).pixelSize();
}

void SetFontHeight(QWidget *control, int pixels) {
    if (control == nullptr) return;
    QFont font = control->font();
    font.setPixelSize(std::clamp(pixels, 1, 1000));
    control->setFont(font);
}

}  // namespace zerkon::forms
