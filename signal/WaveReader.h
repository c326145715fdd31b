#pragma once

#include <QByteArray>

#include <optional>

namespace mirelda::signal {

// The one rule for a playable tone: an image in the tone files' layout (WaveFormat.h), every
// length field true to the image's size. Its samples, or empty for anything else: another
// sample width, channel count or rate, a damaged header, no samples.
std::optional<QByteArray> toneSamples(const QByteArray& image);

} // namespace mirelda::signal
