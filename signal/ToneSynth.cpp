#include "signal/ToneSynth.h"

#include "signal/Extended.h"
#include "signal/WaveFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mirelda::signal {

namespace {

constexpr int HeaderSize = 46;
constexpr std::uint32_t FmtRecordSize = 18;
constexpr std::uint16_t BitsPerSample = 8;
constexpr int SilenceLevel = 127;

char* putId(char* out, const char (&id)[4]) {
    std::memcpy(out, id, 4);
    return out + 4;
}

char* putU16(char* out, std::uint16_t value) {
    out[0] = static_cast<char>(value & 0xFF);
    out[1] = static_cast<char>(value >> 8);
    return out + 2;
}

char* putU32(char* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return out + 4;
}

// Duration × SampleRate div 1000 as 32-bit signed arithmetic would give it
// (wrapping, cut toward zero); a negative count means no samples.
std::int32_t sampleCount(std::int32_t durationMs) {
    const auto product = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::int64_t>(durationMs) * SampleRate));
    return std::max<std::int32_t>(product / 1000, 0);
}

// Writes the 46 header bytes for `count` samples at `out`.
void putHeader(char* out, std::int32_t count) {
    constexpr std::uint16_t blockAlign = (Mono * BitsPerSample) >> 3;
    const auto countField = static_cast<std::uint32_t>(count);

    out = putId(out, RiffId);
    out = putU32(out, sizeof RiffType + sizeof FmtChunkId + 4 + FmtRecordSize + sizeof DataChunkId +
                          4 + countField);
    out = putId(out, RiffType);
    out = putId(out, FmtChunkId);
    out = putU32(out, FmtRecordSize);
    out = putU16(out, PcmFormatTag);
    out = putU16(out, Mono);
    out = putU32(out, SampleRate);
    out = putU32(out, std::uint32_t{blockAlign} * SampleRate);
    out = putU16(out, blockAlign);
    out = putU16(out, BitsPerSample);
    out = putU16(out, 0); // cbSize
    out = putId(out, DataChunkId);
    putU32(out, countField);
}

} // namespace

QByteArray toneHeader(std::int32_t durationMs) {
    QByteArray header(HeaderSize, Qt::Uninitialized);
    putHeader(header.data(), sampleCount(durationMs));
    return header;
}

qsizetype toneFileSize(std::int32_t durationMs) {
    return qsizetype(HeaderSize) + sampleCount(durationMs);
}

QByteArray makeToneImage(std::int32_t frequency, std::int32_t durationMs, std::uint8_t amplitude) {
    const std::int32_t count = sampleCount(durationMs);
    QByteArray image(qsizetype(HeaderSize) + count, Qt::Uninitialized);
    putHeader(image.data(), count);
    char* out = image.data() + HeaderSize;

    // The angular step is the product frequency × 2 × pi in 80-bit extended
    // arithmetic (pi and the product each rounded to a 64-bit significand, to
    // nearest-even), rounded once more to double: the step every tone file was
    // made with. Extended computes it exactly in integers, so the samples are
    // the same on every machine. Every sample is computed from its own phase (no
    // running sum), so a one-second tone holds whole periods and loops without a click.
    const double w =
        (Extended::fromInt(frequency) * Extended::fromInt(2) * Extended::pi()).toDouble();
    for (std::int32_t i = 0; i < count; ++i) {
        const double s = std::sin(i * w / SampleRate) * amplitude;
        out[i] = static_cast<char>(static_cast<std::uint8_t>(static_cast<int>(s) + SilenceLevel));
    }
    return image;
}

bool frequencyTooHigh(std::int32_t frequency) {
    return frequency > SampleRate * 0.6;
}

} // namespace mirelda::signal
