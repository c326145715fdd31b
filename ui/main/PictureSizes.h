#pragma once

#include <QSize>

namespace mirelda::ui {

// The sizes of the pictures rendered at build time, in logical pixels. The renderer draws
// them, the program reads them, and the build takes the icon file names from this header.

// A side view per model, as the picture list of the layout holds them.
inline constexpr QSize kModelPictureSize(174, 131);

// The program's icon, square, at each of these sides.
inline constexpr int kIconSides[] = {16, 32, 48, 64};

} // namespace mirelda::ui
