/*
 * Accepts a byte image as a tone only when its header matches the constants ToneSynth.cpp writes
 * from, then cuts the samples out from behind that header.
 */
#include "signal/WaveReader.h"

#include "signal/WaveFormat.h"

#include <cstdint>
#include <cstring>

namespace mirelda::signal {

namespace {

std::uint16_t u16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened before its shift, since 0x80 or more shifted by 24 as an int would reach
// the sign bit. The bytes 11 2B 00 00 (hex) give 0x2B11, which is 11025.
std::uint32_t u32(const unsigned char* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

} // namespace

std::optional<QByteArray> toneSamples(const QByteArray& image) {
    // Negative for an image shorter than the header; turned away below before any field is read,
    // so every offset stays inside the image.
    const qsizetype count = image.size() - kHeaderSize;
    // Widened first: qsizetype is 32 bits on 32-bit machines.
    if (count <= 0 || std::int64_t{count} > std::int64_t{UINT32_MAX} - riffSize(0))
        return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(image.constData());
    // The limit above leaves room for the 38 bytes riffSize adds, so neither this cast nor that
    // sum wraps. An image of 146 bytes has 100 samples and must say 138 and 100 in its two size
    // fields.
    const auto samples = static_cast<std::uint32_t>(count);
    const auto hasId = [p](int offset, const char(&id)[4]) {
        return std::memcmp(p + offset, id, sizeof id) == 0;
    };
    const bool ours =
        hasId(kRiffIdOffset, kRiffId) && u32(p + kRiffSizeOffset) == riffSize(samples) &&
        hasId(kRiffTypeOffset, kRiffType) && hasId(kFmtChunkIdOffset, kFmtChunkId) &&
        u32(p + kFmtSizeOffset) == kFmtRecordSize && u16(p + kFormatTagOffset) == kPcmFormatTag &&
        u16(p + kChannelsOffset) == kMono &&
        u32(p + kSampleRateOffset) == std::uint32_t{kSampleRate} &&
        u32(p + kByteRateOffset) == std::uint32_t{kBlockAlign} * kSampleRate &&
        u16(p + kBlockAlignOffset) == kBlockAlign &&
        u16(p + kBitsPerSampleOffset) == kBitsPerSample && u16(p + kExtensionSizeOffset) == 0 &&
        hasId(kDataChunkIdOffset, kDataChunkId) && u32(p + kDataSizeOffset) == samples;
    if (!ours)
        return std::nullopt;
    return image.mid(kHeaderSize);
}

} // namespace mirelda::signal
