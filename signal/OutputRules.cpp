#include "signal/OutputRules.h"

#include <cmath>
#include <limits>

namespace tone {

// The wished-tyre frequency must come out exactly as 80-bit extended
// arithmetic gives it (0.8 at 100 km/h is 99 Hz, not 100).
static_assert(std::numeric_limits<long double>::digits == 64,
              "the tone frequency needs 80-bit extended long double");

namespace {

std::int32_t toHertz(long double value) {
    if (!std::isfinite(value) || value <= 0.0L)
        return 0;
    if (value >= static_cast<long double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value); // cuts toward zero
}

} // namespace

std::int32_t toneFrequency(int speed, bool wishedTyre, double faktor) {
    if (!wishedTyre)
        return speed > 0 ? static_cast<std::int32_t>(static_cast<std::int64_t>(speed) * 4 / 5) : 0;
    // No comparison available: no tone rather than a division by zero.
    if (faktor == 0.0)
        return 0;
    // Evaluated left to right, each step rounded to extended precision.
    const long double f =
        (1.0L / static_cast<long double>(faktor)) * static_cast<long double>(speed) * 0.8L;
    return toHertz(f);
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

} // namespace tone
