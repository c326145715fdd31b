#include "calc/ModelTable.h"

#include <algorithm>

namespace mirelda::calc {

// Rows 7 and 8 really are stored with a leading blank and no "K". The picture names are read
// by the build (resources/resources.cmake): each stands last in its row, in lower case.
constexpr std::array<ModelRow, kModelCount> kModelTable{{
    {"K 1", "160/60 - ZR 18", 18, 160, 60, "k1"},
    {"K 75", "120/90 - 18 56 H", 18, 120, 90, "k75"},
    {"K 75 C", "120/90 - 18 56 H", 18, 120, 90, "k75c"},
    {"K 75 RT", "120/90 - 18 56 H", 18, 120, 90, "k75rt"},
    {"K 75 S", "130/90 - 17 68 V", 17, 130, 90, "k75s"},
    {"K 100", "130/90 - V 17", 17, 130, 90, "k100"},
    {"K 100 LT", "130/90 - V 17 oder 130/90 - VR 17", 17, 130, 90, "k100lt"},
    {" 100 RS (2-Ventil)", "130/90 - V 17 oder 130/90 - VR 17", 17, 130, 90, "k100rs-2v"},
    {" 100 RS (4-Ventil)", "160/60 - ZR 18", 18, 160, 60, "k100rs-4v"},
    {"K 100 RT", "130/90 - V 17 oder 130/90 - VR 17", 17, 130, 90, "k100rt"},
    {"K 1100 LT", "140/80 - VR 17", 17, 140, 80, "k1100lt"},
    {"K 1100 RS", "160/60 - VR 18", 18, 160, 60, "k1100rs"},
}};

// A row left out would stand as an empty one, and two rows sharing a drawing would show one
// model as another.
static_assert(std::ranges::none_of(kModelTable,
                                   [](const ModelRow& r) { return r.picture.empty(); }));
static_assert([] {
    for (std::size_t i = 0; i < kModelTable.size(); ++i) {
        for (std::size_t j = i + 1; j < kModelTable.size(); ++j) {
            if (kModelTable[i].picture == kModelTable[j].picture)
                return false;
        }
    }
    return true;
}());

const ModelRow* modelRow(int index) {
    static constexpr ModelRow kEmpty{};
    if (index < 0 || index >= kModelSlots)
        return nullptr;
    return index < kModelCount ? &kModelTable[static_cast<std::size_t>(index)] : &kEmpty;
}

} // namespace mirelda::calc
