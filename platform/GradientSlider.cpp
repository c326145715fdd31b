/*
 * Maps a value range onto pixel columns and back, so that a bar can be painted and dragged. Mouse
 * events turn the pointer's x into a value through valueAt and hand it to setPosition;
 * QAbstractSlider stores it, emits the signals and requests the repaint, in which markerX turns
 * the value back into a column. Both directions use trackRect, so the marker lands where the
 * pointer was, to within rounding.
 */
#include "platform/GradientSlider.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>

namespace mirelda::platform {

namespace {
constexpr int kBorder = 2; // sunken frame, two lines deep
// Free band above the bar: the captions placed just above the slider reach into it.
constexpr int kTopMargin = 6;
constexpr int kMarkerHalf = 2; // marker is 5 px wide
constexpr int kDefaultWidth = 121;
constexpr int kDefaultHeight = 25;
} // namespace

GradientSlider::GradientSlider(QWidget* parent)
    : QAbstractSlider(parent) {
    setOrientation(Qt::Horizontal);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void GradientSlider::setGradientColor(const QColor& color) {
    if (color == m_color)
        return;
    m_color = color;
    // The base class repaints on value changes only; the colour is unknown to it.
    update();
}

void GradientSlider::setPosition(int value) {
    if (value < minimum() || value > maximum() || value == this->value())
        return;
    setValue(value);
}

QSize GradientSlider::sizeHint() const {
    return {kDefaultWidth, kDefaultHeight};
}

QSize GradientSlider::minimumSizeHint() const {
    return {2 * (kBorder + kMarkerHalf) + 2, kTopMargin + 2 * kBorder + 2};
}

QRect GradientSlider::barRect() const {
    return rect().adjusted(0, kTopMargin, 0, 0);
}

QRect GradientSlider::trackRect() const {
    return barRect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
}

// The marker's centre runs over the track from its first to its last pixel column.
int GradientSlider::markerX(int value) const {
    // With the default width of 121 the track starts at 2 and is 117 wide, so in a range of 0..99
    // the value 50 gives 2 + round(50 / 99 * 116) = 61.
    const QRect track = trackRect();
    const int span = maximum() - minimum();
    if (span <= 0 || track.width() <= 1)
        return track.left();
    const double fraction = double(value - minimum()) / span;
    return track.left() + int(std::lround(fraction * (track.width() - 1)));
}

int GradientSlider::valueAt(int x) const {
    const QRect track = trackRect();
    const int span = maximum() - minimum();
    // An empty range or a track of one column would otherwise lead to a division by zero.
    if (span <= 0 || track.width() <= 1)
        return minimum();
    const double fraction = double(x - track.left()) / (track.width() - 1);
    const int value = minimum() + int(std::lround(fraction * span));
    // During a drag the pointer may leave the widget, giving an x beyond either end; clamping
    // makes the value stop at the limit, where setPosition alone would ignore it.
    return std::clamp(value, minimum(), maximum());
}

void GradientSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect track = trackRect();

    QLinearGradient gradient(track.topLeft(), track.topRight());
    gradient.setColorAt(0.0, Qt::black);
    gradient.setColorAt(1.0, m_color);
    painter.fillRect(track, gradient);

    qDrawShadePanel(&painter, barRect(), palette(), true, kBorder);

    // A light bar with a dark outline reads on both ends of the gradient.
    const int x = markerX(value());
    // At either end of the track the marker reaches two pixels over the side frame, so it has to
    // be drawn after the frame.
    const QRect marker(x - kMarkerHalf, track.top(), 2 * kMarkerHalf + 1, track.height());
    painter.setPen(Qt::black);
    painter.setBrush(isEnabled() ? QColor(Qt::white) : palette().color(QPalette::Mid));
    // A one-pixel outline covers one column and row more than the rectangle's size, hence the
    // reduction by one.
    painter.drawRect(marker.adjusted(0, 0, -1, -1));
}

void GradientSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_dragging = true;
    // Set before the first move, so that sliderPressed precedes the value change; the release
    // handler mirrors this and sets the last value before sliderReleased goes out.
    setSliderDown(true);
    setPosition(valueAt(event->position().toPoint().x()));
    event->accept();
}

void GradientSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) {
        event->ignore();
        return;
    }
    setPosition(valueAt(event->position().toPoint().x()));
    event->accept();
}

void GradientSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setPosition(valueAt(event->position().toPoint().x()));
    m_dragging = false;
    setSliderDown(false);
    event->accept();
}

// Only the left mouse button moves the slider.
void GradientSlider::wheelEvent(QWheelEvent* event) {
    // Ignoring the event replaces the base class's stepping and lets the parent widget have it,
    // for instance to scroll.
    event->ignore();
}

void GradientSlider::keyPressEvent(QKeyEvent* event) {
    event->ignore();
}

} // namespace mirelda::platform
