#include "ui/main/ModelPictures.h"

#include <QPainter>
#include <QSvgRenderer>

QPixmap modelPicture(int index, qreal dpr) {
    if (index < 0 || index >= calc::kModelCount) {
        return {};
    }
    const QString file = QStringLiteral(":/models/%1.svg").arg(index, 2, 10, QLatin1Char('0'));
    QSvgRenderer renderer(file);
    if (!renderer.isValid()) {
        return {};
    }
    const QSize logical(kModelPictureWidth, kModelPictureHeight);
    QPixmap picture(logical * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(logical)));
    painter.end();
    return picture;
}
