#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace mirelda::calc {

// The factory rear tyre of each built-in model, in list order. The names of
// rows 7 and 8 begin with a blank; they are stored that way.
struct ModelRow {
    std::string_view modell;
    std::string_view bereifung; // shown only, never parsed
    std::int32_t felge;         // rim diameter, inch
    std::int32_t breite;        // tyre width, mm
    std::int32_t querschnitt;   // aspect ratio, %
};

inline constexpr int kModelSlots = 51; // capacity of the window's model arrays
inline constexpr int kModelCount = 12;

extern const std::array<ModelRow, kModelCount> kModelTable;

} // namespace mirelda::calc
