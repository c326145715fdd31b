#pragma once

#include <QImage>

namespace mirelda::ui {

// The speedometer scale shared by the face and the needle: the needle angle of a
// speed, in whole degrees measured from straight down, clockwise on screen.
struct GaugeScale {
    static constexpr int kSize = 250;                // logical width and height of the gauge
    static constexpr int kCentre = kSize / 2;        // both axes
    static constexpr double kSpeedOffset = 47.0;     // km/h
    static constexpr double kDegreesPerKmh = 1.0625; // 255 degrees over 240 km/h
    static constexpr int kLowestAngle = 57;          // needle resting position
    static constexpr int kHighestAngle = 302;        // needle stop at the top end

    // Cut toward zero, then held within the two stops; any int is safe.
    static int needleAngle(int speed);
};

// The static speedometer face: black background, ticks and numbers at the needle angles,
// the two counter windows, hub and fuel gauges. 250 x 250 logical pixels at the given
// device pixel ratio. The build paints it for the ratios 1 and 2 (resources/render); the
// program paints it only for other ratios. The needle is drawn over it, never into it.
QImage paintGaugeFace(qreal devicePixelRatio);

// The same face, as the program takes it at start: for the ratios 1 and 2 the one painted
// at build time and compiled in (it needs no painting and no font of its own), otherwise
// painted now.
QImage gaugeFace(qreal devicePixelRatio);

} // namespace mirelda::ui
