#pragma once

#include "calc/ModelTable.h"
#include "ui/main/PictureSizes.h"

#include <QIcon>
#include <QPixmap>

namespace mirelda::ui {

// Side views of the models, kModelPictureSize each: the picture a row of calc::kModelTable
// names, for a device pixel ratio (callers keep it); a null pixmap for an index outside the
// model table. Needs a QGuiApplication.
QPixmap modelPicture(int index, qreal dpr);

// The program's icon at every side of kIconSides. Needs a QGuiApplication.
QIcon programIcon();

} // namespace mirelda::ui
