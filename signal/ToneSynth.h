#pragma once

#include <QByteArray>

#include <cstdint>

namespace mirelda::signal {

// The complete WAVE file image of a sine tone: RIFF/WAVE, PCM, 8-bit unsigned,
// mono, 11025 Hz, 18-byte format chunk, no pad byte; silence level 127.
QByteArray makeToneImage(std::int32_t frequency, std::int32_t durationMs, std::uint8_t amplitude);

// The 46 header bytes and the whole file size of such a tone: what a cached tone file
// must match to count as complete.
QByteArray toneHeader(std::int32_t durationMs);
qsizetype toneFileSize(std::int32_t durationMs);

// True above the highest frequency the sample rate can carry (SampleRate × 0.6).
bool frequencyTooHigh(std::int32_t frequency);

} // namespace mirelda::signal
