#pragma once

#include <QImage>
#include <QString>

namespace mirelda::ui {

// A picture rendered at build time (resources/render) and compiled in: width and height
// as little-endian 32-bit numbers, then the pixels, four bytes each, row after row
// (premultiplied ARGB32; the icon's plain ARGB32). Read straight from the resource, without
// an image reader (which would load every image plugin the system has); one stored
// uncompressed is used in place, read-only. Null when the resource is missing or malformed.
QImage compiledImage(const QString& resource, QImage::Format format);

} // namespace mirelda::ui
