#include "ui/main/ModelPictures.h"

QPixmap modelPicture(int index, qreal dpr) {
    if (index < 0 || index >= calc::kModelCount)
        return {};
    // Rendered from the drawings at build time, at 1x and 2x; other ratios scale the
    // nearest larger one down (or the 2x one up).
    const bool dense = dpr > 1.0;
    const QString file = QStringLiteral(":/models/%1%2.png")
                             .arg(index, 2, 10, QLatin1Char('0'))
                             .arg(dense ? QStringLiteral("@2x") : QString());
    QPixmap picture(file);
    if (picture.isNull())
        return {};
    const QSize wanted = (QSizeF(kModelPictureWidth, kModelPictureHeight) * dpr).toSize();
    if (picture.size() != wanted)
        picture = picture.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(dpr);
    return picture;
}
