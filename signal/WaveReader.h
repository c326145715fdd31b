#pragma once

#include <QByteArray>

#include <optional>

namespace mirelda::signal {

// The one rule for a playable tone: the WAVE image this program writes, RIFF/WAVE PCM,
// 8-bit unsigned, mono, 11025 Hz, an 18-byte format chunk and the samples after it up to
// the end, every length field true to the image's size. Its samples, or empty for anything
// else: another sample width, channel count or rate, a damaged header, no samples.
std::optional<QByteArray> toneSamples(const QByteArray& image);

} // namespace mirelda::signal
