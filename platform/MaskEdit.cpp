#include "platform/MaskEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTimer>
#include <QValidator>

namespace mirelda::platform {

namespace {
constexpr int kDigits = 3;
constexpr QChar kBlankShown = u'_';

bool isReactivation(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

// The mask's digit places take whatever Unicode calls a number ("²", "١", "７"); a size is
// written in the digits 0 to 9. A change that brings in anything else is undone, however it
// came: typed, pasted, dropped or from an input method.
class AsciiDigits : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& /*pos*/) const override {
        for (const QChar c : input) {
            if ((c < u'0' || c > u'9') && c != kBlankShown && c != u' ')
                return Invalid;
        }
        return Acceptable;
    }
};
} // namespace

MaskEdit::MaskEdit(QWidget* parent)
    : QLineEdit(parent) {
    // Three optional digits, blank shown as '_'.
    setInputMask(QStringLiteral("000;_"));
    setValidator(new AsciiDigits(this));
    // A typed key is reported by its release; what comes without one is reported here.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!m_inKeyPress)
            Q_EMIT editedWithoutKey();
    });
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

void MaskEdit::keyPressEvent(QKeyEvent* event) {
    const QScopedValueRollback pressing(m_inKeyPress, true);
    QLineEdit::keyPressEvent(event);
}

void MaskEdit::keyReleaseEvent(QKeyEvent* event) {
    // Auto-repeat sends release/press pairs while a key is held; the key is released once.
    if (!event->isAutoRepeat())
        Q_EMIT keyReleased(event->key(), event->modifiers());
    QLineEdit::keyReleaseEvent(event);
}

} // namespace mirelda::platform
