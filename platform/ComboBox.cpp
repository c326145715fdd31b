#include "platform/ComboBox.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>

namespace mirelda::platform {

namespace {
constexpr int kVisibleItems = 8;
}

ComboBox::ComboBox(QWidget* parent)
    : QComboBox(parent) {
    setEditable(true);
    // By default Return would insert the typed text as a new item.
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(kVisibleItems);

    // activated covers mouse picks and Up/Down; textEdited covers typing (with the inline
    // completion that follows the key in the same event) but never text set by code.
    connect(this, &QComboBox::activated, this, &ComboBox::scheduleCheck);
    connect(lineEdit(), &QLineEdit::textEdited, this, &ComboBox::scheduleCheck);
}

void ComboBox::setPickedIndex(int index) {
    {
        const QSignalBlocker blocker(this);
        setCurrentIndex(index);
        // setCurrentIndex does nothing when the index stands already but the text was typed over.
        setEditText(index >= 0 && index < count() ? itemText(index) : QString());
    }
    m_lastReported = pickedIndex();
}

int ComboBox::pickedIndex() const {
    const QString text = currentText();
    for (int i = 0; i < count(); ++i) {
        if (itemText(i) == text)
            return i;
    }
    return -1;
}

void ComboBox::scheduleCheck() {
    // The completion rewrites the text after the key that triggered it: look once the event
    // is done, and once per turn of the event loop.
    if (m_checkPending)
        return;
    m_checkPending = true;
    QTimer::singleShot(0, this, &ComboBox::check);
}

// The inline completion keeps the case of what was typed ("g" completes to "gamma"); show the
// item as it is written, keeping cursor and selection, so that the text names the item.
int ComboBox::adoptItemSpelling() {
    QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).compare(text, Qt::CaseInsensitive) != 0)
            continue;
        const int cursor = edit->cursorPosition();
        const int start = edit->selectionStart();
        const int length = int(edit->selectedText().size());
        edit->setText(itemText(i));
        if (start < 0)
            edit->setCursorPosition(cursor);
        else if (cursor == start)
            edit->setSelection(start + length, -length);
        else
            edit->setSelection(start, length);
        return i;
    }
    return -1;
}

void ComboBox::check() {
    m_checkPending = false;
    int index = pickedIndex();
    if (index < 0)
        index = adoptItemSpelling();
    if (index == m_lastReported)
        return;
    m_lastReported = index;
    Q_EMIT picked(index);
}

} // namespace mirelda::platform
