#pragma once

#include <QLineEdit>

namespace mirelda::platform {

// Three-digit size field. Every position holds a digit or a blank; a blank is shown as "_".
class MaskEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskEdit(QWidget* parent = nullptr);

    // Always three characters, each a digit or ' '.
    QString maskText() const;
    // Blanks stay in their places ("1 3" stays "1 3").
    void setMaskText(const QString& text);

public Q_SLOTS:
    // Selects the whole text once the current event is done: a mouse press that gave the
    // focus would otherwise clear an immediate selection.
    void selectAllDeferred();

Q_SIGNALS:
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);
    // The user changed the text without a key of this field (the context menu, a middle
    // click, a drop): no key release follows to report it.
    void editedWithoutKey();
    // The field became the focus of its window (keyboard, mouse or program), not when its
    // window merely got activated again.
    void entered();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // Set while the field keeps its window's focus but the window itself is inactive.
    bool m_windowInactive = false;
    // Set while a key press edits the text; that key's release reports the change.
    bool m_inKeyPress = false;
};

} // namespace mirelda::platform
