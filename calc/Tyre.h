#pragma once

#include "calc/TReifen.h"

#include <cstdint>

namespace mirelda::calc {

// Outer diameter and rolling circumference of a tyre of `width` mm and aspect
// ratio `ratio` % on a rim of `rim` inches.
TReifen rechnen(std::int32_t rim, std::int32_t width, std::int32_t ratio);

} // namespace mirelda::calc
