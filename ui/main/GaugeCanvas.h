#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

namespace mirelda::ui {

// Where the needle points for a speed: its angle in whole degrees (from straight
// down, clockwise on screen) and its end point in the gauge's logical pixels.
struct NeedleGeometry {
    int angle;
    QPoint end;
};

NeedleGeometry needleGeometry(int speed);

// A 250 x 250 gauge: a picture, and on it the needle for a speed once one is set. It serves
// both as the holder of the static face and as the visible gauge. The needle is drawn when
// the gauge paints, over the face it shares: a needle move copies no pixels.
class GaugeCanvas : public QWidget {
    Q_OBJECT
public:
    explicit GaugeCanvas(QWidget* parent = nullptr);

    // Shows `picture` as it is, without a needle.
    void setPicture(const QImage& picture);
    // What the gauge shows: the picture, with the needle if one is set.
    QImage picture() const;

    // Shows `face` with the red hub and the needle for the speed. The accessible
    // description tells the speed shown.
    void drawNeedle(const QImage& face, int speed);
    // The speed the needle shows, -1 when there is none.
    int speed() const { return m_speed; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_face;
    int m_speed = -1; // no needle
};

} // namespace mirelda::ui
