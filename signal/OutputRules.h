#pragma once

#include <cstdint>

namespace mirelda::signal {

// Tone frequency in Hz for a speed in km/h: 0.8 Hz per km/h, for the wished
// tyre divided by `faktor` in 80-bit extended arithmetic, cut toward zero.
// A wished tyre with faktor 0 (no comparison) gives 0.
std::int32_t toneFrequency(int speed, bool wishedTyre, double faktor);

// The wished tyre is chosen but no factor stands (a size reads 0, or the reference tyre has
// size 0): there is no tone for it until the sizes give a factor again.
bool waitsForFactor(bool wishedTyre, double faktor);

// Percent text value of the volume slider: position × 100 div 255.
int volumePercent(int volume);

// 32-bit level word of the wave output: low half left, high half right.
std::uint32_t levelWord(int volume, int balance);

} // namespace mirelda::signal
