#include "ui/main/CompiledImage.h"

#include <QResource>
#include <QtEndian>

#include <cstdint>

namespace mirelda::ui {

QImage compiledImage(const QString& resource, QImage::Format format) {
    const QResource file(resource);
    const bool stored = file.compressionAlgorithm() == QResource::NoCompression;
    // A stored picture is used where it lies in the program, without a copy: fresh memory
    // costs a page fault per page, which at start-up weighs more than the copying itself.
    const QByteArray data =
        stored ? QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()),
                                         qsizetype(file.size()))
               : file.uncompressedData();
    if (data.size() < 8)
        return {};
    const auto width = int(qFromLittleEndian<quint32>(data.constData()));
    const auto height = int(qFromLittleEndian<quint32>(data.constData() + 4));
    if (width <= 0 || height <= 0 || data.size() != 8 + qsizetype(width) * height * 4)
        return {};
    const auto* pixels = reinterpret_cast<const uchar*>(data.constData()) + 8;
    const QImage image(pixels, width, height, qsizetype(width) * 4, format);
    const bool aligned = reinterpret_cast<std::uintptr_t>(pixels) % alignof(quint32) == 0;
    return stored && aligned ? image : image.copy();
}

} // namespace mirelda::ui
