/*
 * Paints the group box without the style's help. The frame goes first and the caption's filled
 * rectangle over it, which makes the gap in the top line; both take their height from the widget's
 * font.
 */
#include "platform/GroupBox.h"

#include <QPainter>

namespace mirelda::platform {

namespace {
constexpr int kCaptionLeft = 8;
constexpr int kCaptionPadding = 2;

// The one-pixel border of `pixels`, filled: a pen-drawn rectangle takes the stroker's path.
void outline(QPainter& painter, const QRect& pixels, const QColor& color) {
    painter.fillRect(pixels.left(), pixels.top(), pixels.width(), 1, color);
    painter.fillRect(pixels.left(), pixels.bottom(), pixels.width(), 1, color);
    painter.fillRect(pixels.left(), pixels.top(), 1, pixels.height(), color);
    painter.fillRect(pixels.right(), pixels.top(), 1, pixels.height(), color);
}
} // namespace

GroupBox::GroupBox(QWidget* parent)
    : QGroupBox(parent) {}

GroupBox::GroupBox(const QString& title, QWidget* parent)
    : QGroupBox(title, parent) {}

void GroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const int frameTop = metrics.height() / 2;
    // Right and bottom give up one pixel for the light outline shifted by (1, 1): in a box 100
    // wide the dark line ends at column 98, the light one at 99.
    const QRect frame = rect().adjusted(0, frameTop, -1, -1);

    // Etched: a dark line with a light one beside it.
    outline(painter, frame, palette().color(QPalette::Dark));
    outline(painter, frame.translated(1, 1), palette().color(QPalette::Light));

    // Without a title the top line stays unbroken, still half a text height down.
    if (title().isEmpty())
        return;
    const QRect caption(kCaptionLeft, 0, metrics.horizontalAdvance(title()) + 2 * kCaptionPadding,
                        metrics.height());
    // Must precede the text, as it wipes both frame lines behind it.
    painter.fillRect(caption, palette().color(backgroundRole()));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(caption, Qt::AlignCenter | Qt::TextShowMnemonic, title());
}

} // namespace mirelda::platform
