#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace mirelda::calc {

// The factory rear tyre of each built-in model, in list order, and its picture. The names of
// rows 7 and 8 begin with a blank; they are stored that way.
struct ModelRow {
    std::string_view modell;
    std::string_view bereifung; // shown only, never parsed
    std::int32_t felge;         // rim diameter, inch
    std::int32_t breite;        // tyre width, mm
    std::int32_t querschnitt;   // aspect ratio, %
    // The side view: drawn as resources/models/<picture>.svg, compiled in as
    // :/models/<picture>.argb. The build takes its list of drawings from this table.
    std::string_view picture;
};

inline constexpr int kModelCount = 12;
// The model index reaches this far: past the table the slots are empty rows (no name, no tyre,
// no picture).
inline constexpr int kModelSlots = 51;

extern const std::array<ModelRow, kModelCount> kModelTable;

// The row at a model index: a row of the table, an empty row for a slot past it, nullptr for
// an index outside the slots (-1: no model picked).
const ModelRow* modelRow(int index);

} // namespace mirelda::calc
