#pragma once

namespace mirelda {

// Marks this process as a running Mirelda for as long as it lives: two named mutexes,
// "Local\Mirelda" for this session and "Global\Mirelda" across sessions, which the installer
// and the uninstaller look for before they touch the program's files. Where a mark cannot
// be made (another account's copy already holds the global one), the program runs anyway.
// Nothing on other systems.
void holdRunningMark();

} // namespace mirelda
