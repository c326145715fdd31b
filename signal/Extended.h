#pragma once

#include <cstdint>

namespace mirelda::signal {

// A number as the 80-bit extended type of x86 holds it: a sign, a 64-bit
// significand and a binary exponent. Multiplication and division round the
// exact result to 64 bits, to nearest with ties to even, as that type does with
// its default precision; the work is done in 64-bit integers, so every machine
// gets the same bits whatever its own long double is.
//
// Only for values far inside the extended range, as all of ours are (below
// 2^1200 and above 2^-1200 in magnitude): there is no overflow, underflow,
// infinity or NaN here.
class Extended {
public:
    constexpr Extended() = default;

    // Exact: a double fits into 64 bits. The value must be finite.
    static Extended fromDouble(double value);
    // Exact for every 64-bit integer.
    static Extended fromInt(std::int64_t value);
    // ±significand × 2^exponent, exact.
    static Extended fromParts(bool negative, std::uint64_t significand, int exponent);

    // The extended values nearest to 0.8 (slightly above it) and to pi, as the
    // compiler rounds the literal 0.8L and std::numbers::pi_v<long double>.
    static Extended pointEight();
    static Extended pi();

    friend Extended operator*(const Extended& a, const Extended& b);
    // The divisor must not be zero.
    friend Extended operator/(const Extended& a, const Extended& b);

    // Rounded to nearest, ties to even: the second rounding of a value that the
    // extended type already rounded once, as a cast to double does. Only for zero and
    // values in double's normal range (2^-1022 up to its largest): a result in its
    // subnormal range would be rounded twice. Asserted in debug builds.
    double toDouble() const;
    // The magnitude cut toward zero, at most the largest 64-bit number.
    std::uint64_t truncatedMagnitude() const;

    bool isZero() const { return m_significand == 0; }
    bool isNegative() const { return m_negative; }
    // Normalised: the top bit is set unless the value is zero.
    std::uint64_t significand() const { return m_significand; }
    // The value is ±significand() × 2^exponent().
    int exponent() const { return m_exponent; }

private:
    bool m_negative = false;
    std::uint64_t m_significand = 0;
    int m_exponent = 0;
};

} // namespace mirelda::signal
