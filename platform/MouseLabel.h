#pragma once

#include <QLabel>

namespace mirelda::platform {

// Label that reports the mouse: moves over it, leaving it, and left-button clicks.
class MouseLabel : public QLabel {
    Q_OBJECT
public:
    explicit MouseLabel(QWidget* parent = nullptr);
    explicit MouseLabel(const QString& text, QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();
    void mouseMoved(Qt::KeyboardModifiers modifiers, int x, int y);
    void mouseLeft();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_pressed = false;
};

} // namespace mirelda::platform
