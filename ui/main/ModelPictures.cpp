#include "ui/main/ModelPictures.h"

#include <QIcon>
#include <QImage>
#include <QResource>
#include <QtEndian>

namespace {

// A picture rendered from its drawing at build time: width, height, then premultiplied
// ARGB32 pixels. Read straight from the resource, without an image reader (which would
// load every image plugin the system has).
QImage rawImage(const QString& resource) {
    const QByteArray data = QResource(resource).uncompressedData();
    if (data.size() < 8)
        return {};
    const auto width = int(qFromLittleEndian<quint32>(data.constData()));
    const auto height = int(qFromLittleEndian<quint32>(data.constData() + 4));
    if (width <= 0 || height <= 0 || data.size() != 8 + qsizetype(width) * height * 4)
        return {};
    return QImage(reinterpret_cast<const uchar*>(data.constData()) + 8, width, height,
                  qsizetype(width) * 4, QImage::Format_ARGB32_Premultiplied)
        .copy();
}

} // namespace

QPixmap modelPicture(int index, qreal dpr) {
    if (index < 0 || index >= calc::kModelCount)
        return {};
    // Rendered at 1x and 2x; other ratios scale the 2x one (or the 1x one) to size.
    const bool dense = dpr > 1.0;
    QImage picture = rawImage(QStringLiteral(":/models/%1%2.argb")
                                  .arg(index, 2, 10, QLatin1Char('0'))
                                  .arg(dense ? QStringLiteral("@2x") : QString()));
    if (picture.isNull())
        return {};
    const QSize wanted = (QSizeF(kModelPictureWidth, kModelPictureHeight) * dpr).toSize();
    if (picture.size() != wanted)
        picture = picture.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap = QPixmap::fromImage(std::move(picture));
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

QIcon programIcon() {
    QIcon icon;
    for (const int side : {16, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(rawImage(QStringLiteral(":/icon-%1.argb").arg(side))));
    return icon;
}
