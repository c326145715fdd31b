#include "calc/Tyre.h"

#include <cmath>
#include <cstdint>

namespace mirelda::calc {

TReifen rechnen(std::int32_t rim, std::int32_t width, std::int32_t ratio) {
    TReifen tyre;
    // A 32-bit product that wraps like the original integer arithmetic instead of
    // overflowing; sizes up to 999 x 999 never come near it.
    const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(width) *
                                                   static_cast<std::uint32_t>(ratio));
    // Two sidewalls plus the rim, in mm; the order of operations is part of the result.
    const double x = static_cast<double>(product) / 100 * 2 + rim * 25.4;
    // nearbyint in the default rounding mode sends halves to the even neighbour.
    // The circumference comes from the unrounded diameter, with 3.1416 and not pi.
    tyre.Durchmesser = std::nearbyint(x) / 10;
    tyre.Abrollumfang = std::nearbyint(x * 3.1416) / 10;
    return tyre;
}

} // namespace mirelda::calc
