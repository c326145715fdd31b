#pragma once

#include <dlfcn.h>

#include <condition_variable>
#include <mutex>

// A disk that takes its time: while held, every sync of a file waits until released. The
// test that includes this header gets its own fsync in place of the C library's.
struct SyncGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    int waiting = 0;
    int synced = 0; // every sync begun

    void hold() {
        const std::lock_guard lock(mutex);
        held = true;
    }
    void release() {
        {
            const std::lock_guard lock(mutex);
            held = false;
        }
        changed.notify_all();
    }
    bool someoneWaits() {
        const std::lock_guard lock(mutex);
        return waiting > 0;
    }
    int syncs() {
        const std::lock_guard lock(mutex);
        return synced;
    }
};

inline SyncGate& syncGate() {
    static SyncGate gate;
    return gate;
}

extern "C" int fsync(int fd) {
    SyncGate& gate = syncGate();
    {
        std::unique_lock lock(gate.mutex);
        ++gate.synced;
        ++gate.waiting;
        gate.changed.wait(lock, [&] { return !gate.held; });
        --gate.waiting;
    }
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}
