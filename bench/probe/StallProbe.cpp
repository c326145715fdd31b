// Preloaded (LD_PRELOAD) into the unmodified program under a private sound server. Once the
// main window is up it switches the output to speeds whose tones are not cached yet, the
// way a user does, and measures how long the window thread was held up each time: the
// longest stretch it spent outside the event loop's wait for events, from the click through
// the 700 ms after it (the slider's delayed restart comes 500 ms after a preset, and any
// failure of the write is said from the event loop). Work, a wait on the disk or on a lock,
// and being pre-empted while at it all count; a thread idle in its wait does not, however
// late the system wakes it. That lateness is reported beside it: the longest gap between the
// ticks of a 1 ms timer beyond its interval, and how much of that gap the thread spent
// runnable but without a processor. Lines "stallprobe: KEY=VALUE" to stderr, one set per
// switch, then it closes the main window. tools/bench runs it with and without
// bench/probe/SlowSync.cpp, which makes every file sync (and, when asked, every open of a tone
// file) take 500 ms longer.

#include "bench/probe/ProbeClock.h"
#include "bench/probe/ProbeWindow.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <glib.h>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void report(const char* key, double value) {
    std::fprintf(stderr, "stallprobe: %s=%.3f\n", key, value);
    std::fflush(stderr);
}

// The event loop waits for events in glib's poll function and nowhere else: the time between
// leaving it and entering it again is time the window thread is held.
GPollFunc realPoll = nullptr;
qint64 leftWait = 0;
qint64 longestHeld = 0;

gint timedPoll(GPollFD* fds, guint count, gint timeout) {
    longestHeld = std::max(longestHeld, probe::monotonicNs() - leftWait);
    const gint result = realPoll(fds, count, timeout);
    leftWait = probe::monotonicNs();
    return result;
}

bool watchTheWait() {
    if (!QAbstractEventDispatcher::instance()->inherits("QEventDispatcherGlib"))
        return false;
    GMainContext* context = g_main_context_default();
    realPoll = g_main_context_get_poll_func(context);
    leftWait = probe::monotonicNs();
    g_main_context_set_poll_func(context, timedPoll);
    return true;
}

// Time this thread has spent runnable but waiting for a processor, in ns.
qint64 runQueueNs() {
    long long onCpu = 0;
    long long waiting = 0;
    if (FILE* f = std::fopen("/proc/thread-self/schedstat", "r")) {
        if (std::fscanf(f, "%lld %lld", &onCpu, &waiting) != 2)
            waiting = 0;
        std::fclose(f);
    }
    return waiting;
}

struct Gap {
    double lateMs = 0;   // the longest time between two ticks beyond the interval
    double queuedMs = 0; // of that, runnable without a processor
};

// Runs the event loop for `ms` with a 1 ms timer ticking and returns its longest gap.
Gap longestGap(int ms) {
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    qint64 last = probe::monotonicNs();
    qint64 queuedBefore = runQueueNs();
    Gap gap;
    qint64 longest = 0;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 now = probe::monotonicNs();
        const qint64 queued = runQueueNs();
        if (now - last > longest) {
            longest = now - last;
            gap.queuedMs = double(queued - queuedBefore) / 1e6;
        }
        last = now;
        queuedBefore = queued;
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    tick.start();
    loop.exec();
    gap.lateMs = std::max(0.0, double(longest) / 1e6 - 1.0);
    return gap;
}

void run(QWidget* form1) {
    if (!QTest::qWaitForWindowExposed(form1)) {
        std::fprintf(stderr, "stallprobe: error=main window never exposed\n");
        return;
    }
    if (!watchTheWait()) {
        std::fprintf(stderr, "stallprobe: error=the event loop is not glib's\n");
        return;
    }
    const auto click = [&](const char* name) {
        auto* button = form1->findChild<QAbstractButton*>(QString::fromLatin1(name));
        if (!button) {
            std::fprintf(stderr, "stallprobe: error=no button %s\n", name);
            return;
        }
        QTest::mouseClick(button, Qt::LeftButton);
    };
    // The library is loaded and the server reached at the first switch-on: not a switch.
    click("JvXPButton4");
    longestGap(1500);
    // Each preset once, each a tone not written before: 24, 40, 56, 104, 120, 20, 72, 144,
    // 160 and 192 Hz.
    for (const char* name :
         {"JvXPButton1", "JvXPButton2", "JvXPButton3", "JvXPButton5", "JvXPButton6", "JvXPButton7",
          "JvXPButton8", "JvXPButton9", "JvXPButton10", "JvXPButton11"}) {
        leftWait = probe::monotonicNs(); // the held time counts from the click
        longestHeld = 0;
        click(name);
        const Gap gap = longestGap(700);
        report("held_ms", double(longestHeld) / 1e6);
        report("late_ms", gap.lateMs);
        report("queued_ms", gap.queuedMs);
    }
    // Let the last writes land before the program leaves (it would wait for them anyway).
    longestGap(500);
}

void startStallProbe() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        QWidget* form1 = probe::visibleMainWindow();
        if (!form1)
            return;
        poll->stop();
        run(form1);
        form1->close();
    });
    poll->start(20);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startStallProbe)
