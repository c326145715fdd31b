// The player's own audio figures, without a window: start latency (play() to the
// first audible sample at the null sink's monitor), the gap a switch to another
// tone leaves, and the CPU a looping tone costs. Run under tools/with-pulse:
//
//   tools/with-pulse build/release/bench/bench_audio [trials]
//
// Method. parec records nullsink.monitor with 5 ms fragments and every arrival
// is stamped; a moment maps to the samples that arrived after it. Latency is
// the estimated monitor time of the first sample above 1000 minus the moment
// play() was called (the recording's own few milliseconds included, so it is
// an upper bound). CPU is utime+stime from /proc of this process and of the
// sound server over 10 s of looping, the recorder stopped first.

#include "platform/WavePlayer.h"
#include "signal/ToneSynth.h"
#include "tests/audio/SinkRecorder.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Threshold = 1000;

QString writeTone(const QTemporaryDir& dir, int frequency) {
    const QString path = dir.filePath(QString::number(frequency) + ".wav");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(tone::makeToneImage(frequency, 1000, 60)) < 0)
        return {};
    return path;
}

// utime + stime of a process in seconds.
double cpuSeconds(const QString& pid) {
    QFile f("/proc/" + pid + "/stat");
    if (!f.open(QIODevice::ReadOnly))
        return -1.0;
    const QByteArray stat = f.readAll();
    // The fields after the command name, which is in parentheses.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1.0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

QString serverPid() {
    QFile f(qEnvironmentVariable("PULSE_RUNTIME_PATH") + "/pid");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).trimmed();
}

void printStats(const char* what, std::vector<double> ms) {
    if (ms.empty()) {
        std::printf("%-34s no data\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s median %6.1f ms  min %6.1f  max %6.1f  (n=%zu)\n", what, ms[ms.size() / 2],
                ms.front(), ms.back(), ms.size());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        std::fprintf(stderr, "bench_audio: PULSE_SERVER is not set; run under tools/with-pulse\n");
        return 2;
    }
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    QTemporaryDir dir;
    const QString tone24 = writeTone(dir, 24);
    const QString tone80 = writeTone(dir, 80);

    SinkRecorder rec;
    if (!rec.start()) {
        std::fprintf(stderr, "bench_audio: %s\n", qPrintable(rec.error()));
        return 1;
    }

    WavePlayer player;
    player.setLoop(true);
    std::vector<double> start;
    std::vector<double> switchGap;
    for (int i = 0; i < trials; ++i) {
        player.stop();
        QTest::qWait(300);

        player.setFileName(tone24);
        const qint64 t0 = rec.now();
        player.play();
        const qsizetype onset = rec.waitForSound(rec.indexAt(t0), Threshold);
        if (onset >= 0)
            start.push_back(double(rec.timeOf(onset) - t0) / 1e6);
        QTest::qWait(300);

        // A switch: the longest quiet stretch around it is the gap it leaves.
        const qint64 t1 = rec.now();
        player.setFileName(tone80);
        player.play();
        const qsizetype from = rec.indexAt(t1);
        rec.waitForSamples(from + SinkRecorder::Rate / 2 - rec.size());
        qsizetype run = 0;
        qsizetype longest = 0;
        for (qsizetype k = from; k < from + SinkRecorder::Rate / 2 && k < rec.size(); ++k) {
            run = std::abs(int(rec.samples()[k])) < Threshold / 4 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        switchGap.push_back(1000.0 * double(longest) / SinkRecorder::Rate);
    }
    player.stop();
    rec.stop();

    printStats("play() to first sample at monitor", start);
    printStats("silence at a switch 24 -> 80 Hz", switchGap);

    // CPU of a looping tone: 10 s, nothing else running in this process.
    const QString pulse = serverPid();
    player.setFileName(tone24);
    player.play();
    QTest::qWait(500);
    const double self0 = cpuSeconds("self");
    const double server0 = pulse.isEmpty() ? -1.0 : cpuSeconds(pulse);
    QTimer::singleShot(10000, &app, &QCoreApplication::quit);
    app.exec();
    const double self = (cpuSeconds("self") - self0) / 10.0 * 100.0;
    std::printf("%-34s %6.2f %% of one core\n", "CPU of the player, looping", self);
    if (server0 >= 0)
        std::printf("%-34s %6.2f %% of one core\n", "CPU of the sound server meanwhile",
                    (cpuSeconds(pulse) - server0) / 10.0 * 100.0);
    player.release();
    // Leave without the audio backend's static teardown (see the program's main).
    std::fflush(stdout);
    _exit(0);
}
