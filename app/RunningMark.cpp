#include "RunningMark.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace mirelda {

void holdRunningMark() {
#ifdef _WIN32
    // Never closed: Windows releases them when the process ends, however it ends.
    (void)CreateMutexW(nullptr, FALSE, L"Local\\Mirelda");
    (void)CreateMutexW(nullptr, FALSE, L"Global\\Mirelda");
#endif
}

} // namespace mirelda
