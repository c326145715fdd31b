/*
 * Paints a push button completely by hand: paintEvent does not call the base class, so a state
 * shows only if it is drawn here. The constructors and setHint just set QPushButton properties,
 * which painting and the tool tip read later.
 */
#include "platform/FlatButton.h"

#include <QLinearGradient>
#include <QPainter>

namespace mirelda::platform {

namespace {
const QColor kBorder(0, 60, 116);
const QColor kFaceTop(255, 255, 255);
const QColor kFaceBottom(214, 208, 197);
const QColor kFocus(255, 200, 60);
constexpr qreal kRadius = 2.0;
} // namespace

FlatButton::FlatButton(QWidget* parent)
    : FlatButton(QString(), parent) {}

FlatButton::FlatButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {
    setFlat(true);
    // Pressing with the mouse takes the focus, so an edited field is finished before the
    // button acts.
    setFocusPolicy(Qt::StrongFocus);
}

void FlatButton::setHint(const QString& hint) {
    setToolTip(hint);
}

void FlatButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inward puts the one-pixel pen on pixel centres, keeping the antialiased border
    // sharp and unclipped: a width of 20 gives edges at 0.5 and 19.5.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    // A checkable button keeps the pressed look while it is checked.
    const bool pressed = isDown() || isChecked();
    QLinearGradient face(frame.topLeft(), frame.bottomLeft());
    face.setColorAt(0.0, pressed ? kFaceBottom : kFaceTop);
    face.setColorAt(1.0, pressed ? kFaceTop : kFaceBottom);
    painter.setBrush(face);
    painter.setPen(isEnabled() ? kBorder : palette().color(QPalette::Disabled, QPalette::Mid));
    painter.drawRoundedRect(frame, kRadius, kRadius);

    if (hasFocus()) {
        // The brush still holds the face gradient; the focus ring is outline only.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(kFocus);
        painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), kRadius, kRadius);
    }

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.setFont(font());
    const QRect label = pressed ? rect().translated(1, 1) : rect();
    painter.drawText(label, Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

} // namespace mirelda::platform
