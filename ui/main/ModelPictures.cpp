#include "ui/main/ModelPictures.h"

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

QPixmap modelPicture(int index, qreal dpr) {
    if (index < 0 || index >= kModelPictureCount) {
        return {};
    }
    const QString file = QStringLiteral(":/models/%1.svg").arg(index, 2, 10, QLatin1Char('0'));
    const QString key = QStringLiteral("mirelda-model-%1@%2").arg(index).arg(dpr);

    // Decoding an SVG costs about a millisecond; the tyre fields ask for the picture on
    // every key release, so each one is rendered once, when first shown.
    QPixmap picture;
    if (QPixmapCache::find(key, &picture)) {
        return picture;
    }
    QSvgRenderer renderer(file);
    if (!renderer.isValid()) {
        return {};
    }
    const QSize logical(kModelPictureWidth, kModelPictureHeight);
    picture = QPixmap(logical * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(logical)));
    painter.end();

    QPixmapCache::insert(key, picture);
    return picture;
}
