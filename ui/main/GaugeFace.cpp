#include "ui/main/GaugeFace.h"

#include "ui/Style.h"
#include "ui/main/CompiledImage.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mirelda::ui {

int GaugeScale::needleAngle(int speed) {
    // In double so that extreme speeds neither overflow nor leave the int range.
    const double angle = std::trunc((double(speed) + kSpeedOffset) * kDegreesPerKmh);
    return int(std::clamp(angle, double(kLowestAngle), double(kHighestAngle)));
}

namespace {

constexpr int kCentre = GaugeScale::kCentre;
constexpr int kSize = GaugeScale::kSize;

const QColor kBackground(0, 0, 0);
const QColor kInk(255, 255, 255);
const QColor kWindowColour(236, 232, 214); // light enough for black counter digits
const QColor kHubColour(200, 200, 200);

// Scale: one tick per 10 km/h, a long numbered one per 20 km/h.
constexpr int kFirstTickSpeed = 10;
constexpr int kLastTickSpeed = 240;
constexpr int kTickStep = 10;
constexpr int kNumberStep = 20;
constexpr qreal kTickOuterRadius = 124.0;
constexpr qreal kShortTickLength = 13.0;
constexpr qreal kLongTickLength = 20.0;
constexpr qreal kShortTickWidth = 2.0;
constexpr qreal kLongTickWidth = 3.5;
constexpr qreal kNumberRadius = 89.0;
constexpr int kNumberPixelSize = 14;

// Texts.
constexpr int kUnitPixelSize = 13;
const QRect kUnitBox(95, 98, 60, 15);       // "km/h", between the upper window and the hub
const QRect kTripUnitBox(110, 172, 30, 14); // "km", below the lower window

// The two counter windows; the window's labels lie over them.
const QRectF kUpperWindow(67, 80, 114, 15);
const QRectF kLowerWindow(86, 155, 78, 16);
constexpr qreal kWindowRounding = 2.0;

constexpr qreal kHubRadius = 8.0;

// Fuel gauges at the bottom: two capsules, each with a pump beside it on its outer side.
const QRectF kLeftFuelBar(62, 224, 44, 10);
const QRectF kRightFuelBar(144, 224, 44, 10);
constexpr qreal kPumpGap = 6.0;       // between a bar and its pump
constexpr qreal kPumpBodyWidth = 8.0; // the pump's column; its hose sticks out 3 px on one side
constexpr qreal kPumpTop = 221.0;
constexpr qreal kPumpBottom = 237.0;

void drawScale(QPainter& painter) {
    painter.save();
    painter.translate(kCentre, kCentre);
    const QFont font = ui::pixelFont(kNumberPixelSize, true);
    painter.setFont(font);
    const QFontMetricsF metrics(font);

    for (int speed = kFirstTickSpeed; speed <= kLastTickSpeed; speed += kTickStep) {
        const bool numbered = speed % kNumberStep == 0;
        const int angle = GaugeScale::needleAngle(speed);
        const qreal length = numbered ? kLongTickLength : kShortTickLength;

        // A rotation by the needle angle turns "straight down" onto the tick's direction.
        painter.save();
        painter.rotate(angle);
        painter.setPen(
            QPen(kInk, numbered ? kLongTickWidth : kShortTickWidth, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(0, kTickOuterRadius - length), QPointF(0, kTickOuterRadius));
        painter.restore();

        if (numbered) {
            // Numbers stay upright, centred on their point inside the arc.
            const qreal radians = angle * std::numbers::pi / 180.0;
            const QPointF at(-std::sin(radians) * kNumberRadius, std::cos(radians) * kNumberRadius);
            const QString text = QString::number(speed);
            QRectF box(QPointF(0, 0), QSizeF(metrics.horizontalAdvance(text), metrics.height()));
            box.moveCenter(at);
            painter.setPen(kInk);
            painter.drawText(box, Qt::AlignCenter, text);
        }
    }
    painter.restore();
}

void drawUnits(QPainter& painter) {
    painter.setFont(ui::pixelFont(kUnitPixelSize));
    painter.setPen(kInk);
    painter.drawText(kUnitBox, Qt::AlignCenter, QStringLiteral("km/h"));
    painter.drawText(kTripUnitBox, Qt::AlignCenter, QStringLiteral("km"));
}

void drawCounterWindows(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(kWindowColour);
    painter.drawRoundedRect(kUpperWindow, kWindowRounding, kWindowRounding);
    painter.drawRoundedRect(kLowerWindow, kWindowRounding, kWindowRounding);
}

void drawHub(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(kHubColour);
    painter.drawEllipse(QPointF(kCentre, kCentre), kHubRadius, kHubRadius);
}

// A stylised fuel pump: a column with a window, a hose curling off one side.
void drawFuelPump(QPainter& painter, qreal left, bool hoseOnRight) {
    const qreal height = kPumpBottom - kPumpTop;
    QPainterPath body;
    body.addRect(QRectF(left, kPumpTop, kPumpBodyWidth, height));
    QPainterPath window;
    window.addRect(QRectF(left + 2, kPumpTop + 2, kPumpBodyWidth - 4, 4));
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    painter.drawPath(body.subtracted(window));

    const qreal side = hoseOnRight ? left + kPumpBodyWidth : left;
    const qreal out = hoseOnRight ? 3.0 : -3.0;
    QPainterPath hose;
    hose.moveTo(side, kPumpTop + 4);
    hose.lineTo(side + out, kPumpTop + 7);
    hose.lineTo(side + out, kPumpTop + 12);
    painter.setPen(QPen(kInk, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(hose);
}

void drawFuelGauges(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    const qreal rounding = kLeftFuelBar.height() / 2;
    painter.drawRoundedRect(kLeftFuelBar, rounding, rounding);
    painter.drawRoundedRect(kRightFuelBar, rounding, rounding);

    drawFuelPump(painter, kLeftFuelBar.left() - kPumpGap - kPumpBodyWidth, false);
    drawFuelPump(painter, kRightFuelBar.right() + kPumpGap, true);
}

} // namespace

QImage paintGaugeFace(qreal devicePixelRatio) {
    const int physical = qRound(kSize * devicePixelRatio);
    QImage face(physical, physical, QImage::Format_RGB32);
    face.setDevicePixelRatio(devicePixelRatio);
    face.fill(kBackground);

    QPainter painter(&face);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    drawScale(painter);
    drawUnits(painter);
    drawCounterWindows(painter);
    drawHub(painter);
    drawFuelGauges(painter);
    return face;
}

QImage gaugeFace(qreal devicePixelRatio) {
    if (devicePixelRatio == 1.0 || devicePixelRatio == 2.0) {
        QImage face = compiledImage(devicePixelRatio == 1.0 ? QStringLiteral(":/face.argb")
                                                            : QStringLiteral(":/face@2x.argb"),
                                    QImage::Format_RGB32);
        if (!face.isNull()) {
            face.setDevicePixelRatio(devicePixelRatio);
            return face;
        }
    }
    return paintGaugeFace(devicePixelRatio);
}

} // namespace mirelda::ui
