#include "ui/main/ModelPictures.h"

#include "ui/main/CompiledImage.h"

#include <QIcon>

namespace mirelda::ui {

QPixmap modelPicture(int index, qreal dpr) {
    const calc::ModelRow* row = calc::modelRow(index);
    if (!row || row->picture.empty())
        return {};
    // Rendered at 1x and 2x; other ratios scale the 2x one (or the 1x one) to size.
    const bool dense = dpr > 1.0;
    QImage picture = compiledImage(
        QStringLiteral(":/models/%1%2.argb")
            .arg(QLatin1StringView(row->picture.data(), qsizetype(row->picture.size())))
            .arg(dense ? QStringLiteral("@2x") : QString()),
        QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return {};
    const QSize wanted = (QSizeF(kModelPictureSize) * dpr).toSize();
    if (picture.size() != wanted)
        picture = picture.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap = QPixmap::fromImage(std::move(picture));
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

QIcon programIcon() {
    // Kept in the form the window system takes (X11 copies every size into the window's icon
    // property, twice as a window is made): nothing to convert, here or there.
    QIcon icon;
    for (const int side : kIconSides)
        icon.addPixmap(QPixmap::fromImage(
            compiledImage(QStringLiteral(":/icon-%1.argb").arg(side), QImage::Format_ARGB32),
            Qt::NoFormatConversion));
    return icon;
}

} // namespace mirelda::ui
