#include "signal/OutputRules.h"

#include "signal/Extended.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirelda::signal {

namespace {

std::int32_t toHertz(const Extended& value) {
    if (value.isNegative() || value.isZero())
        return 0;
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(std::min(value.truncatedMagnitude(), kLargest));
}

} // namespace

std::int32_t toneFrequency(int speed, bool wishedTyre, double faktor) {
    if (!wishedTyre)
        return speed > 0 ? static_cast<std::int32_t>(static_cast<std::int64_t>(speed) * 4 / 5) : 0;
    // No comparison available: no tone rather than a division by zero. An
    // infinite factor makes the quotient 0 and a NaN one keeps it NaN: no tone either.
    if (faktor == 0.0 || !std::isfinite(faktor))
        return 0;
    // Evaluated left to right, each step rounded to a 64-bit significand, to
    // nearest-even, as the 80-bit extended type does: 0.8 at 100 km/h is 99 Hz,
    // not 100. Extended gives the same bits on every machine: it rounds from the
    // full 128-bit product, and from the quotient's 64 bits with their exact
    // remainder, so each rounding is decided on the exact result. Rounding is all
    // there is to it: 1, faktor, speed and the constant 0.8 are held exactly, and
    // for any finite faktor other than 0 and any int speed the quotient and both
    // products are 0 or lie between 2^-1100 and 2^1110 in magnitude, far inside
    // the extended range, where the type neither overflows nor goes subnormal.
    const Extended f = Extended::fromInt(1) / Extended::fromDouble(faktor) *
                       Extended::fromInt(speed) * Extended::pointEight();
    return toHertz(f);
}

bool waitsForFactor(bool wishedTyre, double faktor) {
    return wishedTyre && !(faktor > 0.0 && std::isfinite(faktor));
}

int volumePercent(int volume) {
    return static_cast<int>(static_cast<std::int64_t>(volume) * 100 / 255);
}

std::uint32_t levelWord(int volume, int balance) {
    // Each channel is a 16-bit field; the arithmetic wraps like the device's word.
    const std::int64_t left = static_cast<std::int64_t>(volume) * balance / 100 * 512;
    const std::int64_t right = static_cast<std::int64_t>(volume) * (100 - balance) / 100 * 512;
    return (static_cast<std::uint32_t>(left) & 0xFFFFu) |
           ((static_cast<std::uint32_t>(right) & 0xFFFFu) << 16);
}

} // namespace mirelda::signal
