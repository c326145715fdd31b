#pragma once

#include <QByteArray>

#include <cstdint>

namespace mirelda::signal {

// The complete WAVE file image of a sine tone in the tone files' layout (WaveFormat.h),
// silence at level 127.
QByteArray makeToneImage(std::int32_t frequency, std::int32_t durationMs, std::uint8_t amplitude);

// True above the highest frequency the sample rate can carry (kSampleRate × 0.6).
bool frequencyTooHigh(std::int32_t frequency);

} // namespace mirelda::signal
