// The three-digit size field under any keys and any text pasted or dropped in, and the texts the
// program sets: its text is always three places, each a digit 0 to 9 or a blank, and every key
// released is reported once.

#include "platform/MaskEdit.h"
#include "tests/fuzz/FuzzQt.h"

#include <QKeyEvent>

namespace {

enum Op : std::uint8_t { Type, Backspace, Delete, Left, Right, Home, End, SelectAll, Set, Paste };
constexpr int kOps = Paste + 1;

// What the program itself sets: three places, each a digit or a blank.
QString maskText(FuzzInput& in) {
    QString text;
    for (int i = 0; i < 3; ++i) {
        const std::uint8_t b = in.byte() % 11;
        text += b == 10 ? QChar(u' ') : QChar(char16_t(u'0' + b));
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    startOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    mirelda::platform::MaskEdit edit;
    int released = 0;
    QObject::connect(&edit, &mirelda::platform::MaskEdit::keyReleased, [&] { ++released; });
    int sent = 0;
    const auto key = [&](int code, const QString& text = {},
                         Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        sendKey(&edit, code, text, modifiers);
        ++sent;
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
        case Left:
            key(Qt::Key_Left);
            break;
        case Right:
            key(Qt::Key_Right);
            break;
        case Home:
            key(Qt::Key_Home);
            break;
        case End:
            key(Qt::Key_End, {}, Qt::ShiftModifier);
            break;
        case SelectAll:
            edit.selectAll();
            break;
        case Set:
            edit.setMaskText(maskText(in));
            break;
        case Paste: // as a paste or a drop puts it in
            edit.insert(in.text(4));
            break;
        }
        const QString text = edit.maskText();
        FUZZ_CHECK(text.size() == 3, "\"%s\" is not three places", qPrintable(text));
        for (const QChar c : text)
            FUZZ_CHECK(c == u' ' || (c >= u'0' && c <= u'9'), "\"%s\" holds U+%04X",
                       qPrintable(text), c.unicode());
    }
    FUZZ_CHECK(released == sent, "%d keys released, %d reported", sent, released);
    return 0;
}
