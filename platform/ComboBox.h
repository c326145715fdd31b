#pragma once

#include <QComboBox>

namespace mirelda::platform {

// Editable combo box with inline completion that reports picks by the user only.
class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr);

    // Selects an item from code (-1 clears the text); emits nothing.
    void setPickedIndex(int index);
    // The item whose text equals the edit text exactly, -1 if none.
    int pickedIndex() const;

Q_SIGNALS:
    // The user picked an item with the mouse or the keyboard, or typing completed the text to
    // another item; -1 when the text stopped matching any item.
    void picked(int index);

private:
    void scheduleCheck();
    void check();
    int adoptItemSpelling();

    int m_lastReported = -1;
    bool m_checkPending = false;
};

} // namespace mirelda::platform
