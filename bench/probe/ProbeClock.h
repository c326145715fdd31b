#pragma once

#include <QFile>
#include <QList>

#include <ctime>

#ifdef _WIN32
#include <windows.h>

#include <psapi.h> // needs windows.h first
#endif

// Clocks the probes share with tools/bench: CLOCK_MONOTONIC is what the launcher
// stamps before it starts a program.
namespace probe {

#ifdef _WIN32
// Under Wine the launcher is a Linux program: both sides read the wall clock instead,
// in nanoseconds since 1970 (Python's time.time_ns()).
inline qint64 monotonicNs() {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    const qint64 ticks = (qint64(now.dwHighDateTime) << 32) | now.dwLowDateTime; // 100 ns, 1601
    return (ticks - 116'444'736'000'000'000) * 100;
}

// CPU time of every thread of this process.
inline qint64 processCpuNs() {
    FILETIME created{}, exited{}, kernel{}, user{};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto ns = [](FILETIME t) {
        return ((qint64(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 100;
    };
    return ns(kernel) + ns(user);
}

// The working set, in kB.
inline qint64 residentKb() {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return qint64(counters.WorkingSetSize / 1024);
}
#else
inline qint64 monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// CPU time of every thread of this process.
inline qint64 processCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// utime + stime from /proc/self/stat, in clock ticks.
inline qint64 statCpuTicks() {
    QFile f(QStringLiteral("/proc/self/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = f.readAll();
    // Fields after the command name, which may itself hold blanks: state is field 3.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return fields[11].toLongLong() + fields[12].toLongLong(); // fields 14 and 15
}

// VmRSS from /proc/self/status, in kB.
inline qint64 residentKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong();
    }
    return -1;
}
#endif

} // namespace probe
