// Preloaded (LD_PRELOAD) into the unmodified program under a private sound server. Once the
// main window is up it switches the output to speeds whose tones are not cached yet, the
// way a user does, and measures how long the window thread was held up each time: the
// click's own handling, and the longest gap between the ticks of a 1 ms timer over the
// 700 ms after it (the slider's delayed restart comes 500 ms after a preset, and any
// failure of the write is said from the event loop). One line per switch to stderr,
// "stallprobe: stall_ms=VALUE", then it closes the main window. tools/bench runs it with
// and without bench/probe/SlowSync.cpp, which makes every file sync take 500 ms longer.

#include "bench/probe/ProbeClock.h"
#include "bench/probe/ProbeWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void report(const char* key, double value) {
    std::fprintf(stderr, "stallprobe: %s=%.3f\n", key, value);
    std::fflush(stderr);
}

// Runs the event loop for `ms` and returns the longest time between two ticks of a 1 ms
// timer beyond its interval, in ms.
double longestGapMs(int ms) {
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    qint64 last = probe::monotonicNs();
    qint64 longest = 0;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 now = probe::monotonicNs();
        longest = std::max(longest, now - last);
        last = now;
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    tick.start();
    loop.exec();
    return std::max(0.0, double(longest) / 1e6 - 1.0);
}

void run(QWidget* form1) {
    if (!QTest::qWaitForWindowExposed(form1)) {
        std::fprintf(stderr, "stallprobe: error=main window never exposed\n");
        return;
    }
    const auto click = [&](const char* name) -> double {
        auto* button = form1->findChild<QAbstractButton*>(QString::fromLatin1(name));
        if (!button) {
            std::fprintf(stderr, "stallprobe: error=no button %s\n", name);
            return 0;
        }
        const qint64 t0 = probe::monotonicNs();
        QTest::mouseClick(button, Qt::LeftButton);
        return double(probe::monotonicNs() - t0) / 1e6;
    };
    // The library is loaded and the server reached at the first switch-on: not a switch.
    click("JvXPButton4");
    longestGapMs(1500);
    // Each preset once, each a tone not written before: 24, 40, 56, 104, 120, 20, 72, 144,
    // 160 and 192 Hz.
    for (const char* name :
         {"JvXPButton1", "JvXPButton2", "JvXPButton3", "JvXPButton5", "JvXPButton6", "JvXPButton7",
          "JvXPButton8", "JvXPButton9", "JvXPButton10", "JvXPButton11"}) {
        const double handler = click(name);
        report("stall_ms", std::max(handler, longestGapMs(700)));
    }
    // Let the last writes land before the program leaves (it would wait for them anyway).
    longestGapMs(500);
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
