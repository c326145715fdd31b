#include "ui/main/GaugeCanvas.h"

#include "ui/main/GaugeFace.h"

#include <QPainter>

#include <cmath>
#include <cstring>
#include <numbers>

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

GaugeCanvas::GaugeCanvas(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(GaugeScale::kSize, GaugeScale::kSize);
}

void GaugeCanvas::setPicture(const QImage& picture) {
    m_picture = picture;
    update();
}

void GaugeCanvas::copyFace(const QImage& face) {
    if (m_picture.size() != face.size() || m_picture.format() != face.format()) {
        m_picture = QImage(face.size(), face.format());
    }
    m_picture.setDevicePixelRatio(face.devicePixelRatio());
    if (m_picture.bytesPerLine() == face.bytesPerLine()) {
        // Same layout: one block copy. bits() stays in place unless someone shares the picture.
        std::memcpy(m_picture.bits(), face.constBits(), size_t(face.sizeInBytes()));
        return;
    }
    QPainter painter(&m_picture); // a face on foreign memory with its own row padding
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), face);
}

void GaugeCanvas::drawNeedle(const QImage& face, int speed) {
    if (face.isNull()) {
        return;
    }
    copyFace(face);

    const QPoint centre(GaugeScale::kCentre, GaugeScale::kCentre);
    const NeedleGeometry needle = needleGeometry(speed);

    QPainter painter(&m_picture);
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
    painter.end();

    // A screen reader cannot see the needle; it reads the speed instead.
    if (speed != m_speed) {
        m_speed = speed;
        setAccessibleDescription(QString::number(speed) + QStringLiteral(" km/h"));
    }
    update();
}

void GaugeCanvas::paintEvent(QPaintEvent*) {
    if (m_picture.isNull()) {
        return;
    }
    QPainter painter(this);
    if (m_picture.deviceIndependentSize() == QSizeF(size())) {
        painter.drawImage(QPoint(0, 0), m_picture);
    } else {
        painter.drawImage(rect(), m_picture); // a picture of another size is stretched to fit
    }
}
