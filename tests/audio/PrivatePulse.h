#pragma once

#include "tests/support/SoundServer.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A PulseAudio server of the test's own in a temporary directory, with a null sink,
// which the test may stop (`pactl exit`) and start again while the process runs.
// While it lives, PULSE_SERVER of this process names it; the old value comes back after
// (m_dir is declared first, so its path exists when the address is set).
class PrivatePulse {
public:
    PrivatePulse();
    ~PrivatePulse();
    PrivatePulse(const PrivatePulse&) = delete;
    PrivatePulse& operator=(const PrivatePulse&) = delete;

    // Starts the server (again) and waits until it answers; false with a reason.
    bool start(QString* error);
    // Asks the server to leave, as `pactl exit` does, and waits until it is gone.
    bool exit();
    // Freezes the server where it stands, as a debugger or a suspended session does, and lets
    // it go on again.
    bool freeze();
    bool thaw();

private:
    QStringList environment() const;
    qint64 pid() const;

    QTemporaryDir m_dir;
    ServerAddress m_address;
};
