// Text and list operations on controls, in code page 932.
#include "forms.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace zerkon::forms {

std::string ControlText(QWidget *control) {
    if (auto *combo = qobject_cast<QComboBox *>(control)) return FromQString(combo->currentText());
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
    return FromQString(combo->itemText(index));
}

void AppendEntry(QWidget *control, std::string_view cp932) {
    auto *combo = qobject_cast<QComboBox *>(control);
    if (combo == nullptr) return;
    // Appending must not change the edit text, as a native list would not.
    const QString text = combo->currentText();
    const bool blocked = combo->blockSignals(true);
    const int selected = combo->currentIndex();
    combo->addItem(ToQString(cp932));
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
    if (control != nullptr) control->setFocus(Qt::OtherFocusReason);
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
