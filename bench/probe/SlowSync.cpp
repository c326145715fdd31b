// Preloaded (LD_PRELOAD) beside a probe: every fsync and fdatasync of the program takes
// MIRELDA_SLOW_SYNC_MS milliseconds longer (500 by default), as on a busy disk, a USB
// stick or a network share. With MIRELDA_SLOW_OPEN=1, so does every open of a file in a
// directory "Sound" (the tone cache's files and their temporaries), by its path or by its
// name in that open directory, as where each open is a round trip to a busy server.

#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

bool slowOpenAsked() {
    static const bool asked = [] {
        const char* value = std::getenv("MIRELDA_SLOW_OPEN");
        return value && std::strcmp(value, "1") == 0;
    }();
    return asked;
}

bool slowToOpen(const char* path) {
    return slowOpenAsked() && path && std::strstr(path, "/Sound/");
}

// A name opened in the directory `dir` (a descriptor): slowed when that directory is "Sound".
bool slowToOpenIn(int dir, const char* path) {
    if (slowToOpen(path))
        return true;
    if (!slowOpenAsked() || dir == AT_FDCWD || !path || path[0] == '/')
        return false;
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
    char target[4096];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    constexpr char kTail[] = "/Sound";
    constexpr auto kTailLength = static_cast<ssize_t>(sizeof kTail - 1);
    if (n < kTailLength)
        return false;
    target[n] = '\0';
    return std::strcmp(target + n - kTailLength, kTail) == 0;
}

// Opens through the C library's `name` ("open" or "open64"), slowed for a tone file. The mode
// argument is there only when the flags create a file.
int slowOpen(const char* name, const char* path, int flags, va_list args) {
    using Open = int (*)(const char*, int, ...);
    const mode_t mode =
        (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
    if (slowToOpen(path))
        slowDown();
    return next<Open>(name)(path, flags, mode);
}

// The same for openat and openat64, with the name relative to the directory `dir`.
int slowOpenAt(const char* name, int dir, const char* path, int flags, va_list args) {
    using OpenAt = int (*)(int, const char*, int, ...);
    const mode_t mode =
        (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
    if (slowToOpenIn(dir, path))
        slowDown();
    return next<OpenAt>(name)(dir, path, flags, mode);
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

extern "C" int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = slowOpen("open", path, flags, args);
    va_end(args);
    return fd;
}

extern "C" int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = slowOpen("open64", path, flags, args);
    va_end(args);
    return fd;
}

extern "C" int openat(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = slowOpenAt("openat", dir, path, flags, args);
    va_end(args);
    return fd;
}

extern "C" int openat64(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const int fd = slowOpenAt("openat64", dir, path, flags, args);
    va_end(args);
    return fd;
}
