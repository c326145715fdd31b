#pragma once

#include <QTimer>

namespace mirelda::platform {

// Enabling a timer that already runs leaves its period alone (QTimer::start would restart
// it); disabling stops it, so the next enabling begins a fresh period.
inline void setTimerEnabled(QTimer& timer, bool enabled) {
    if (!enabled)
        timer.stop();
    else if (!timer.isActive())
        timer.start();
}

} // namespace mirelda::platform
