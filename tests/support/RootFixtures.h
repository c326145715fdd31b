#pragma once

#include <QtGlobal>

#include <unistd.h>

// Fixtures that only root can set up change the machine for a moment: a tiny tmpfs mounted
// over a cache directory, the file system entered as nobody. They run only when asked with
// MIRELDA_ROOT_FIXTURES=1, as tools/test does, never merely because a test runs as root.
inline bool rootFixturesAsked() {
    return ::geteuid() == 0 && qEnvironmentVariableIntValue("MIRELDA_ROOT_FIXTURES") == 1;
}

inline const char* rootFixturesSkipReason() {
    return ::geteuid() == 0 ? "a root-only fixture: set MIRELDA_ROOT_FIXTURES=1 to run it "
                              "(tools/test does)"
                            : "a root-only fixture, and this is not root";
}
