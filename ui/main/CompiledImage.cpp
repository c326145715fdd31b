#include "ui/main/CompiledImage.h"

#include <QResource>
#include <QtEndian>

QImage compiledImage(const QString& resource, QImage::Format format) {
    const QByteArray data = QResource(resource).uncompressedData();
    if (data.size() < 8)
        return {};
    const auto width = int(qFromLittleEndian<quint32>(data.constData()));
    const auto height = int(qFromLittleEndian<quint32>(data.constData() + 4));
    if (width <= 0 || height <= 0 || data.size() != 8 + qsizetype(width) * height * 4)
        return {};
    return QImage(reinterpret_cast<const uchar*>(data.constData()) + 8, width, height,
                  qsizetype(width) * 4, format)
        .copy();
}
