#pragma once

#include <QPixmap>

// Side views of the twelve models, in model-table order, 174 x 131 logical pixels.
inline constexpr int kModelPictureCount = 12;
inline constexpr int kModelPictureWidth = 174;
inline constexpr int kModelPictureHeight = 131;

// Renders the picture (about a millisecond; callers keep it); a null pixmap for an
// index outside 0..11. Needs a QGuiApplication.
QPixmap modelPicture(int index, qreal dpr);
