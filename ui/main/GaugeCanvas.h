#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

// Where the needle points for a speed: its angle in whole degrees (from straight
// down, clockwise on screen) and its end point in the gauge's logical pixels.
struct NeedleGeometry {
    int angle;
    QPoint end;
};

NeedleGeometry needleGeometry(int speed);

// A 250 x 250 drawing surface holding one picture. It serves both as the holder
// of the static face and as the visible gauge, on which drawNeedle() paints.
class GaugeCanvas : public QWidget {
    Q_OBJECT
public:
    explicit GaugeCanvas(QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }

    // Copies the face whole (wiping the previous needle), then draws the red hub and
    // the needle for the speed. The picture is allocated on the first call only. The
    // accessible description tells the speed shown.
    void drawNeedle(const QImage& face, int speed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void copyFace(const QImage& face);

    QImage m_picture;
    int m_speed = -1; // none drawn yet
};
