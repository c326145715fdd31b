#include "platform/SpinEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace mirelda::platform {

namespace {

// A whole number in decimal with an optional sign, nothing else. One too large or too small
// for an int is taken as the int's own limit: it lies beyond any range a field has, so it is
// clamped as every other out-of-range value is, not read as no number at all.
std::optional<int> parseWhole(const QString& text) {
    qsizetype i = 0;
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        ++i;
    if (i == text.size())
        return std::nullopt;
    constexpr std::int64_t kBeyond = std::int64_t{std::numeric_limits<int>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = std::min(magnitude * 10 + (c.unicode() - u'0'), kBeyond);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// Digits after at most one leading sign: all the field may ever show, also when pasted.
bool hasWholeNumberShape(const QString& text) {
    const qsizetype start = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    return std::all_of(text.begin() + start, text.end(),
                       [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isControlCharacter(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}

} // namespace

SpinEdit::SpinEdit(QWidget* parent)
    : QSpinBox(parent) {}

int SpinEdit::readValue() const {
    return parseWhole(text()).value_or(minimum());
}

QValidator::State SpinEdit::validate(QString& input, int& /*pos*/) const {
    if (!hasWholeNumberShape(input))
        return QValidator::Invalid;
    const std::optional<int> value = parseWhole(input);
    if (value && *value >= minimum() && *value <= maximum())
        return QValidator::Acceptable;
    // Anything else may stand while typing; the key filter decides what can be typed, and
    // fixup settles it when the focus leaves.
    return QValidator::Intermediate;
}

void SpinEdit::fixup(QString& input) const {
    const std::optional<int> value = parseWhole(input);
    const int fixed = value ? std::clamp(*value, minimum(), maximum()) : minimum();
    input = textFromValue(fixed);
}

QString SpinEdit::textFromValue(int value) const {
    // ASCII digits whatever the locale's own are (١٢٣ in Arabic, १२३ in Marathi): the field
    // reads only those, and the trip meter beside it shows them too.
    return QString::number(value);
}

int SpinEdit::valueFromText(const QString& text) const {
    return std::clamp(parseWhole(text).value_or(minimum()), minimum(), maximum());
}

bool SpinEdit::isAllowedCharacter(QChar c) const {
    if (isControlCharacter(c))
        return true;
    if (c >= u'0' && c <= u'9')
        return true;
    // No decimal separator: the field holds whole numbers, and a separator would be read
    // as nothing while the field still showed it.
    return c == u'+' || c == u'-';
}

void SpinEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QApplication::beep();
        event->accept();
        return;
    }
    const QString typed = event->text();
    if (!std::all_of(typed.begin(), typed.end(),
                     [this](QChar c) { return isAllowedCharacter(c); })) {
        QApplication::beep();
        event->accept();
        return;
    }
    QSpinBox::keyPressEvent(event);
}

} // namespace mirelda::platform
