#include "ui/main/GaugeCanvas.h"

#include "ui/main/GaugeFace.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace mirelda::ui {

namespace {

constexpr int kNeedleLength = 110;
constexpr int kHubHalfSize = 10;
constexpr int kNeedlePenWidth = 2;
const QColor kNeedleColour(255, 0, 0);

} // namespace

NeedleGeometry needleGeometry(int speed) {
    const int angle = GaugeScale::needleAngle(speed);
    const double radians = angle / 180.0 * std::numbers::pi;
    // Both offsets are cut toward zero, as the scale's end points are.
    const int dx = int(std::trunc(std::sin(radians) * kNeedleLength));
    const int dy = int(std::trunc(std::cos(radians) * kNeedleLength));
    return {angle, QPoint(GaugeScale::kCentre - dx, GaugeScale::kCentre + dy)};
}

namespace {

// The hub and the needle for `speed`, in the face's logical pixels.
void paintNeedle(QPainter& painter, int speed) {
    const QPoint centre(GaugeScale::kCentre, GaugeScale::kCentre);
    const NeedleGeometry needle = needleGeometry(speed);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pen and brush share the colour, so the hub is simply a disc filling its box; filled
    // without an outline it costs a third of a stroked ellipse. A square-capped needle is
    // likewise far cheaper to stroke than a round-capped one.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kNeedleColour);
    painter.drawEllipse(QRect(centre.x() - kHubHalfSize, centre.y() - kHubHalfSize,
                              2 * kHubHalfSize, 2 * kHubHalfSize));
    painter.setPen(QPen(kNeedleColour, kNeedlePenWidth, Qt::SolidLine, Qt::SquareCap));
    painter.drawLine(centre, needle.end);
}

} // namespace

GaugeCanvas::GaugeCanvas(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(GaugeScale::kSize, GaugeScale::kSize);
}

void GaugeCanvas::setPicture(const QImage& picture) {
    m_face = picture;
    m_speed = -1;
    update();
}

QImage GaugeCanvas::picture() const {
    if (m_speed < 0 || m_face.isNull())
        return m_face;
    QImage shown = m_face.copy();
    QPainter painter(&shown);
    paintNeedle(painter, m_speed);
    return shown;
}

void GaugeCanvas::drawNeedle(const QImage& face, int speed) {
    if (face.isNull()) {
        return;
    }
    m_face = face;
    // A screen reader cannot see the needle; it reads the speed instead.
    if (speed != m_speed) {
        m_speed = speed;
        setAccessibleDescription(QString::number(speed) + QStringLiteral(" km/h"));
    }
    update();
}

void GaugeCanvas::paintEvent(QPaintEvent*) {
    if (m_face.isNull()) {
        return;
    }
    QPainter painter(this);
    const QSizeF faceSize = m_face.deviceIndependentSize();
    if (faceSize != QSizeF(size())) {
        // A picture of another size is stretched to fit, its needle with it.
        painter.scale(width() / faceSize.width(), height() / faceSize.height());
    }
    painter.drawImage(QPoint(0, 0), m_face);
    if (m_speed >= 0) {
        paintNeedle(painter, m_speed);
    }
}

} // namespace mirelda::ui
