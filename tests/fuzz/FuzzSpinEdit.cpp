// The number field under any keys and texts: typing may leave any whole number or a sign
// standing; when the focus leaves, the field holds a number in its range, shown in the digits 0
// to 9: the one typed, clamped when it lies beyond the range however far, and the minimum
// for a text that is no number. Enter is never let through.

#include "platform/SpinEdit.h"
#include "tests/fuzz/FuzzQt.h"

#include <QFocusEvent>
#include <QLineEdit>

#include <algorithm>

namespace {

enum Op : std::uint8_t { Type, Backspace, Delete, Home, End, SelectAll, Enter, Leave, Paste };
constexpr int kOps = Paste + 1;

// The number a text of an optional sign and digits stands for, clamped to [low, high]: as
// the field must settle it, never through an int that could overflow. Nothing for any other
// text.
std::optional<int> settled(const QString& text, int low, int high) {
    qsizetype i = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
    const bool negative = text.startsWith(u'-');
    if (i == text.size())
        return std::nullopt;
    long long magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
        magnitude = std::min(magnitude * 10 + (text[i].unicode() - u'0'), 1LL << 40);
    }
    return int(std::clamp(negative ? -magnitude : magnitude, (long long)low, (long long)high));
}

// Our subclass with its protected parts open to the harness.
class Field : public mirelda::platform::SpinEdit {
public:
    using SpinEdit::lineEdit;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    Field field;
    // The trip dialog's two fields: kilometres 0..999, tenths 0..9.
    const bool tenths = (in.byte() & 1) != 0;
    field.setRange(0, tenths ? 9 : 999);
    const auto key = [&](int code, const QString& text = {}) {
        sendKey(&field, code, text, Qt::NoModifier);
    };
    while (!in.atEnd()) {
        switch (in.byte() % kOps) {
        case Type: {
            const QChar c = in.character();
            key(c >= u'0' && c <= u'9' ? Qt::Key_0 + (c.unicode() - u'0') : Qt::Key_unknown,
                QString(c));
            break;
        }
        case Backspace:
            key(Qt::Key_Backspace);
            break;
        case Delete:
            key(Qt::Key_Delete);
            break;
        case Home:
            key(Qt::Key_Home);
            break;
        case End:
            key(Qt::Key_End);
            break;
        case SelectAll:
            field.selectAll();
            break;
        case Enter: {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(&field, &press);
            FUZZ_CHECK(press.isAccepted(), "Enter went through to the dialog");
            break;
        }
        case Leave: {
            const QString typed = field.text();
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(&field, &out);
            const int expected =
                settled(typed, field.minimum(), field.maximum()).value_or(field.minimum());
            FUZZ_CHECK(field.value() == expected, "\"%s\" settled as %d, not %d", qPrintable(typed),
                       field.value(), expected);
            FUZZ_CHECK(field.text() == QString::number(expected), "\"%s\" shown as \"%s\"",
                       qPrintable(typed), qPrintable(field.text()));
            FUZZ_CHECK(field.readValue() == expected, "read as %d", field.readValue());
            break;
        }
        case Paste: // as a paste puts it in
            field.lineEdit()->insert(in.text(12));
            break;
        }
    }
    return 0;
}
