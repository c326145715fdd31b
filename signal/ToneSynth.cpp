#include "signal/ToneSynth.h"

#include "signal/Extended.h"
#include "signal/WaveFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mirelda::signal {

namespace {

constexpr int kSilenceLevel = 127;

void putId(char* at, const char (&id)[4]) {
    std::memcpy(at, id, sizeof id);
}

void putU16(char* at, std::uint16_t value) {
    at[0] = static_cast<char>(value & 0xFF);
    at[1] = static_cast<char>(value >> 8);
}

void putU32(char* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Duration × kSampleRate div 1000 as 32-bit signed arithmetic would give it
// (wrapping, cut toward zero); a negative count means no samples.
std::int32_t sampleCount(std::int32_t durationMs) {
    const auto product = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::int64_t>(durationMs) * kSampleRate));
    return std::max<std::int32_t>(product / 1000, 0);
}

// Writes the header for `count` samples at `out`.
void putHeader(char* out, std::int32_t count) {
    const auto samples = static_cast<std::uint32_t>(count);
    putId(out + kRiffIdOffset, kRiffId);
    putU32(out + kRiffSizeOffset, riffSize(samples));
    putId(out + kRiffTypeOffset, kRiffType);
    putId(out + kFmtChunkIdOffset, kFmtChunkId);
    putU32(out + kFmtSizeOffset, kFmtRecordSize);
    putU16(out + kFormatTagOffset, kPcmFormatTag);
    putU16(out + kChannelsOffset, kMono);
    putU32(out + kSampleRateOffset, kSampleRate);
    putU32(out + kByteRateOffset, std::uint32_t{kBlockAlign} * kSampleRate);
    putU16(out + kBlockAlignOffset, kBlockAlign);
    putU16(out + kBitsPerSampleOffset, kBitsPerSample);
    putU16(out + kExtensionSizeOffset, 0);
    putId(out + kDataChunkIdOffset, kDataChunkId);
    putU32(out + kDataSizeOffset, samples);
}

} // namespace

QByteArray makeToneImage(std::int32_t frequency, std::int32_t durationMs, std::uint8_t amplitude) {
    const std::int32_t count = sampleCount(durationMs);
    QByteArray image(qsizetype(kHeaderSize) + count, Qt::Uninitialized);
    putHeader(image.data(), count);
    char* out = image.data() + kHeaderSize;

    // The angular step is the product frequency × 2 × pi in 80-bit extended
    // arithmetic (pi and the product each rounded to a 64-bit significand, to
    // nearest-even), rounded once more to double: the step every tone file was
    // made with. Extended computes it exactly in integers, so the samples are
    // the same on every machine. Every sample is computed from its own phase (no
    // running sum), so a one-second tone holds whole periods and loops without a click.
    const double w =
        (Extended::fromInt(frequency) * Extended::fromInt(2) * Extended::pi()).toDouble();
    for (std::int32_t i = 0; i < count; ++i) {
        const double s = std::sin(i * w / kSampleRate) * amplitude;
        out[i] = static_cast<char>(static_cast<std::uint8_t>(static_cast<int>(s) + kSilenceLevel));
    }
    return image;
}

bool frequencyTooHigh(std::int32_t frequency) {
    return frequency > kSampleRate * 0.6;
}

} // namespace mirelda::signal
