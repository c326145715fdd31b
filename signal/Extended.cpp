#include "signal/Extended.h"

#include <QtGlobal>

#include <bit>
#include <cmath>
#include <compare>
#include <limits>

namespace mirelda::signal {

namespace {

constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kLow32 = 0xFFFFFFFFu;

// Rounds `significand` + a fraction of one unit in its last place, given as how
// that fraction compares with one half, to nearest with ties to even.
Extended rounded(bool negative, std::uint64_t significand, int exponent,
                 std::strong_ordering fractionToHalf) {
    if (std::is_gt(fractionToHalf) || (std::is_eq(fractionToHalf) && (significand & 1) != 0)) {
        ++significand;
        if (significand == 0) { // carried out of the top: 2^64
            significand = kTopBit;
            ++exponent;
        }
    }
    return Extended::fromParts(negative, significand, exponent);
}

struct Product {
    std::uint64_t high;
    std::uint64_t low;
};

// The full 128-bit product from 32-bit halves: no 128-bit type on 32-bit machines.
Product multiply(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t aLow = a & kLow32;
    const std::uint64_t aHigh = a >> 32;
    const std::uint64_t bLow = b & kLow32;
    const std::uint64_t bHigh = b >> 32;
    const std::uint64_t lowLow = aLow * bLow;
    const std::uint64_t lowHigh = aLow * bHigh;
    const std::uint64_t highLow = aHigh * bLow;
    const std::uint64_t highHigh = aHigh * bHigh;
    // Three terms below 2^32 each: no overflow.
    const std::uint64_t middle = (lowLow >> 32) + (lowHigh & kLow32) + (highLow & kLow32);
    return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
            (middle << 32) | (lowLow & kLow32)};
}

} // namespace

Extended Extended::fromParts(bool negative, std::uint64_t significand, int exponent) {
    Extended x;
    x.m_negative = negative;
    if (significand != 0) {
        const int shift = std::countl_zero(significand);
        x.m_significand = significand << shift;
        x.m_exponent = exponent - shift;
    }
    return x;
}

Extended Extended::fromDouble(double value) {
    // frexp is exact, also for subnormals: value = fraction × 2^exponent with
    // 1/2 <= |fraction| < 1, so fraction × 2^64 is a whole number below 2^64.
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent);
    const auto significand = static_cast<std::uint64_t>(std::ldexp(std::fabs(fraction), 64));
    return fromParts(std::signbit(value), significand, exponent - 64);
}

Extended Extended::fromInt(std::int64_t value) {
    const auto magnitude = value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                     : static_cast<std::uint64_t>(value);
    return fromParts(value < 0, magnitude, 0);
}

Extended Extended::pointEight() {
    // 0.8 = 0.CCCC... in hexadecimal; the 65th bit is 1 and more follow, so it rounds up.
    return fromParts(false, 0xCCCC'CCCC'CCCC'CCCDu, -64);
}

Extended Extended::pi() {
    // pi = 3.243F6A8885A308D3 13... in hexadecimal; the bits after the 64th are
    // above one half (C4C6...), so it rounds up.
    return fromParts(false, 0xC90F'DAA2'2168'C235u, -62);
}

Extended operator*(const Extended& a, const Extended& b) {
    const bool negative = a.m_negative != b.m_negative;
    if (a.isZero() || b.isZero())
        return Extended::fromParts(negative, 0, 0);
    Product p = multiply(a.m_significand, b.m_significand);
    int exponent = a.m_exponent + b.m_exponent + 64;
    // Both factors lie in [2^63, 2^64), so the product has 127 or 128 bits.
    if ((p.high & kTopBit) == 0) {
        p.high = (p.high << 1) | (p.low >> 63);
        p.low <<= 1;
        --exponent;
    }
    return rounded(negative, p.high, exponent, p.low <=> kTopBit);
}

Extended operator/(const Extended& a, const Extended& b) {
    const bool negative = a.m_negative != b.m_negative;
    if (a.isZero())
        return Extended::fromParts(negative, 0, 0);
    // Long division one bit at a time. Both significands lie in [2^63, 2^64), so
    // the quotient lies between 1/2 and 2: one whole bit when n >= d, and then as
    // many fraction bits as make 64. The remainder stays below d throughout; its
    // doubling may pass 2^64, which the carry catches.
    const std::uint64_t n = a.m_significand;
    const std::uint64_t d = b.m_significand;
    const bool whole = n >= d;
    std::uint64_t quotient = whole ? 1 : 0;
    std::uint64_t remainder = whole ? n - d : n;
    const int steps = whole ? 63 : 64;
    for (int i = 0; i < steps; ++i) {
        const bool carry = (remainder & kTopBit) != 0;
        remainder <<= 1;
        quotient <<= 1;
        if (carry || remainder >= d) {
            remainder -= d;
            quotient |= 1;
        }
    }
    // What is left is remainder/d of a unit in the last place; against one half
    // that is remainder against d - remainder.
    return rounded(negative, quotient, a.m_exponent - b.m_exponent - steps,
                   remainder <=> d - remainder);
}

double Extended::toDouble() const {
    if (isZero())
        return m_negative ? -0.0 : 0.0;
    // The value is at least 2^(m_exponent + 63); below 2^-1022 ldexp would round again.
    Q_ASSERT(m_exponent + 63 >= std::numeric_limits<double>::min_exponent - 1);
    // 53 of the 64 bits stay; the 11 dropped ones are compared with one half.
    constexpr int kDropped = 64 - std::numeric_limits<double>::digits;
    constexpr std::uint64_t kHalf = std::uint64_t{1} << (kDropped - 1);
    std::uint64_t kept = m_significand >> kDropped;
    const std::uint64_t fraction = m_significand & ((kHalf << 1) - 1);
    if (fraction > kHalf || (fraction == kHalf && (kept & 1) != 0))
        ++kept; // at most 2^53, still exact in a double
    const double magnitude = std::ldexp(static_cast<double>(kept), m_exponent + kDropped);
    Q_ASSERT(std::isfinite(magnitude));
    return m_negative ? -magnitude : magnitude;
}

std::uint64_t Extended::truncatedMagnitude() const {
    if (isZero() || m_exponent <= -64)
        return 0;
    if (m_exponent > 0)
        return std::numeric_limits<std::uint64_t>::max();
    return m_significand >> -m_exponent;
}

} // namespace mirelda::signal
