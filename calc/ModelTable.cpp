#include "calc/ModelTable.h"

namespace mirelda::calc {

// Rows 7 and 8 really are stored with a leading blank and no "K".
const std::array<ModelRow, kModelCount> kModelTable{{
    {"K 1", "160/60 - ZR 18", 18, 160, 60},
    {"K 75", "120/90 - 18 56 H", 18, 120, 90},
    {"K 75 C", "120/90 - 18 56 H", 18, 120, 90},
    {"K 75 RT", "120/90 - 18 56 H", 18, 120, 90},
    {"K 75 S", "130/90 - 17 68 V", 17, 130, 90},
    {"K 100", "130/90 - V 17", 17, 130, 90},
    {"K 100 LT", "130/90 - V 17 oder 130/90 - VR 17", 17, 130, 90},
    {" 100 RS (2-Ventil)", "130/90 - V 17 oder 130/90 - VR 17", 17, 130, 90},
    {" 100 RS (4-Ventil)", "160/60 - ZR 18", 18, 160, 60},
    {"K 100 RT", "130/90 - V 17 oder 130/90 - VR 17", 17, 130, 90},
    {"K 1100 LT", "140/80 - VR 17", 17, 140, 80},
    {"K 1100 RS", "160/60 - VR 18", 18, 160, 60},
}};

} // namespace mirelda::calc
