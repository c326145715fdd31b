#include "platform/MaskEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace mirelda::platform {

namespace {
constexpr int kDigits = 3;
constexpr QChar kBlankShown = u'_';

bool isReactivation(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}
} // namespace

MaskEdit::MaskEdit(QWidget* parent)
    : QLineEdit(parent) {
    // Three optional digits, blank shown as '_'.
    setInputMask(QStringLiteral("000;_"));
}

QString MaskEdit::maskText() const {
    // text() drops the blanks and shifts the digits; displayText() keeps every position.
    QString shown = displayText().left(kDigits);
    shown.replace(kBlankShown, u' ');
    return shown.leftJustified(kDigits, u' ');
}

void MaskEdit::setMaskText(const QString& text) {
    QString shown = text;
    shown.replace(u' ', kBlankShown);
    setText(shown);
}

void MaskEdit::selectAllDeferred() {
    QTimer::singleShot(0, this, [this] { selectAll(); });
}

void MaskEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    const bool returning = m_windowInactive && isReactivation(event->reason());
    m_windowInactive = false;
    if (returning)
        return;
    // Entered other than by a click: select everything, like any edit field.
    if (event->reason() != Qt::MouseFocusReason)
        selectAllDeferred();
    Q_EMIT entered();
}

void MaskEdit::focusOutEvent(QFocusEvent* event) {
    m_windowInactive = isReactivation(event->reason());
    QLineEdit::focusOutEvent(event);
}

void MaskEdit::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeat sends release/press pairs while a key is held; the key is released once.
    if (!event->isAutoRepeat())
        Q_EMIT keyReleased(event->key(), event->modifiers());
    QLineEdit::keyReleaseEvent(event);
}

} // namespace mirelda::platform
