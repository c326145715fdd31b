/*
 * Turns a label's mouse events into signals; m_pressed carries a left press over to the release
 * that decides whether it was a click.
 */
#include "platform/MouseLabel.h"

#include <QMouseEvent>

namespace mirelda::platform {

MouseLabel::MouseLabel(QWidget* parent)
    : MouseLabel(QString(), parent) {}

MouseLabel::MouseLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
    // Without tracking, Qt sends moves only while a button is held, and plain hovering would go
    // unreported.
    setMouseTracking(true);
}

void MouseLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    event->accept();
}

void MouseLabel::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    Q_EMIT mouseMoved(event->modifiers(), at.x(), at.y());
    event->accept();
}

void MouseLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // A click is a press and a release of the left button, the release still over the label.
    const bool click = m_pressed && rect().contains(event->position().toPoint());
    // Cleared even when the release lands outside, so the next click needs a press of its own.
    m_pressed = false;
    event->accept();
    if (click)
        Q_EMIT clicked();
}

void MouseLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    Q_EMIT mouseLeft();
}

} // namespace mirelda::platform
