#pragma once

#include "calc/ModelTable.h"

#include <QIcon>
#include <QPixmap>

// Side views of the models, one per row of calc::kModelTable, 174 x 131 logical pixels.
inline constexpr int kModelPictureWidth = 174;
inline constexpr int kModelPictureHeight = 131;

// The picture for a device pixel ratio (callers keep it); a null pixmap for an index
// outside the model table. Needs a QGuiApplication.
QPixmap modelPicture(int index, qreal dpr);

// The program's icon, 16 to 64 pixels. Needs a QGuiApplication.
QIcon programIcon();
