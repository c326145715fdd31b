#pragma once

#include <QColor>

// Plainly red: what the needle and a pressed link are drawn in, and their anti-aliased
// edges while they are still more red than anything else.
inline bool isRed(const QColor& c) {
    return c.red() > 200 && c.green() < 80 && c.blue() < 80;
}
