#pragma once

#include <QAbstractSlider>
#include <QColor>

namespace mirelda::platform {

// Horizontal bar in a sunken border, filled from black at the left to a colour at the right,
// with a marker at the position. Driven by the left mouse button only; never takes the focus.
// valueChanged(int) is the position-change event.
class GradientSlider : public QAbstractSlider {
    Q_OBJECT
    Q_PROPERTY(QColor gradientColor READ gradientColor WRITE setGradientColor)
public:
    explicit GradientSlider(QWidget* parent = nullptr);

    void setGradientColor(const QColor& color);
    QColor gradientColor() const { return m_color; }

    // A value outside the range, or the present one, is ignored (QAbstractSlider::setValue
    // would clamp it).
    void setPosition(int value);
    int position() const { return value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect barRect() const;
    QRect trackRect() const;
    int valueAt(int x) const;
    int markerX(int value) const;

    QColor m_color = Qt::black;
    bool m_dragging = false;
};

} // namespace mirelda::platform
