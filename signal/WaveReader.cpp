#include "signal/WaveReader.h"

#include "signal/WaveFormat.h"

#include <cstdint>
#include <cstring>

namespace mirelda::signal {

namespace {

constexpr qsizetype kHeaderSize = 46;
constexpr std::uint32_t kFmtRecordSize = 18;
constexpr std::uint16_t kBitsPerSample = 8;

std::uint16_t u16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t u32(const unsigned char* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

} // namespace

std::optional<QByteArray> toneSamples(const QByteArray& image) {
    const qsizetype count = image.size() - kHeaderSize;
    // Widened first: qsizetype is 32 bits on 32-bit machines.
    if (count <= 0 || std::int64_t{count} > std::int64_t{UINT32_MAX} - 38)
        return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(image.constData());
    const auto samples = static_cast<std::uint32_t>(count);
    const bool ours =
        std::memcmp(p, RiffId, 4) == 0 && u32(p + 4) == 38 + samples &&
        std::memcmp(p + 8, RiffType, 4) == 0 && std::memcmp(p + 12, FmtChunkId, 4) == 0 &&
        u32(p + 16) == kFmtRecordSize && u16(p + 20) == PcmFormatTag && u16(p + 22) == Mono &&
        u32(p + 24) == std::uint32_t{SampleRate} && u32(p + 28) == std::uint32_t{SampleRate} &&
        u16(p + 32) == 1 && u16(p + 34) == kBitsPerSample && u16(p + 36) == 0 &&
        std::memcmp(p + 38, DataChunkId, 4) == 0 && u32(p + 42) == samples;
    if (!ours)
        return std::nullopt;
    return image.mid(kHeaderSize);
}

} // namespace mirelda::signal
