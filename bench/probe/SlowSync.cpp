// Preloaded (LD_PRELOAD) beside a probe: every fsync and fdatasync of the program takes
// MIRELDA_SLOW_SYNC_MS milliseconds longer (500 by default), as on a busy disk, a USB
// stick or a network share.

#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace {

void slowDown() {
    const char* value = std::getenv("MIRELDA_SLOW_SYNC_MS");
    const long ms = value ? std::strtol(value, nullptr, 10) : 500;
    timespec pause{ms / 1000, (ms % 1000) * 1'000'000};
    while (nanosleep(&pause, &pause) != 0) {
    }
}

template <class F> F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int fd) {
    static const auto real = next<int (*)(int)>("fsync");
    slowDown();
    return real(fd);
}

extern "C" int fdatasync(int fd) {
    static const auto real = next<int (*)(int)>("fdatasync");
    slowDown();
    return real(fd);
}
