// Preloaded (LD_PRELOAD) into the unmodified program under a private sound server
// (tools/with-pulse or tools/with-pipewire). Once the main window is up it records the
// null sink's monitor with parec, clicks the controls the way a user does, and finds in
// the recording when each click was heard and how long the line-out fell silent around
// it, also while the window thread is kept busy. Then it stops recording, lets a tone
// loop and measures the program's CPU time and wakeups. It prints one line per figure to stderr,
// "audioprobe: KEY=VALUE", and closes the main window, so the program leaves through its own path.
//
// Times: a click is stamped on CLOCK_MONOTONIC just before it is sent. The moment a
// sample passed the monitor is placed by the recording's arrivals: the null sink runs on
// the same clock, so sample i passed at offset + (i + 1) / rate, where offset is the
// smallest (arrival - samples so far / rate) seen over all arrivals, the chunk that came
// through the pipe fastest.

#include "bench/probe/ProbeClock.h"
#include "bench/probe/ProbeWindow.h"
#include "tests/audio/ToneAnalysis.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRate = 44100;
// The null sink with no stream plays exact zeros; a tone never sits there for long
// (a few hundredths of a millisecond at its zero crossings).
constexpr int kSilence = 32;
constexpr qsizetype kGapSamples = kRate / 1000; // 1 ms of silence: the output is off
constexpr int kTrials = 10;
constexpr int kCpuWindowMs = 10000;
constexpr int kCpuWindows = 3;

void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Longest run of silence, in ms.
double longestSilenceMs(const QList<std::int16_t>& s, qsizetype from, qsizetype to) {
    qsizetype run = 0;
    qsizetype longest = 0;
    for (qsizetype i = from; i < std::min(to, s.size()); ++i) {
        run = std::abs(int(s[i])) <= kSilence ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return 1000.0 * double(longest) / kRate;
}

// Voluntary context switches of all the program's threads: its wakeups.
qint64 wakeups() {
    qint64 total = 0;
    const QStringList tasks =
        QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        QFile status(u"/proc/self/task/%1/status"_s.arg(task));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                total += line.mid(24).trimmed().toLongLong();
        }
    }
    return total;
}

void report(const char* key, double value) {
    std::fprintf(stderr, "audioprobe: %s=%.3f\n", key, value);
    std::fflush(stderr);
}

void reportError(const QString& text) {
    std::fprintf(stderr, "audioprobe: error=%s\n", qPrintable(text));
    std::fflush(stderr);
}

class Recorder : public QObject {
public:
    Recorder() {
        connect(&m_parec, &QProcess::readyReadStandardOutput, this, &Recorder::readAvailable);
    }
    ~Recorder() override { stop(); }

    bool start() {
        // The probe is for this program only, not for the recorder.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"LD_PRELOAD"_s);
        m_parec.setProcessEnvironment(env);
        // The recorder's fragment, from the bench per server. PulseAudio's null sink
        // renders ahead by about that much, so a short one keeps the click-to-sound
        // figures true. On PipeWire it becomes the whole graph's cycle instead: 5 ms
        // cycles, missed now and then by a server without real-time scheduling, dropped
        // whole cycles of every stream, the measuring's own fault.
        const QString fragment = qEnvironmentVariable("MIRELDA_PROBE_FRAGMENT_MS", u"5"_s);
        m_parec.start(u"parec"_s,
                      {u"-d"_s, u"nullsink.monitor"_s, u"--raw"_s, u"--format=s16le"_s,
                       u"--rate=44100"_s, u"--channels=1"_s, u"--latency-msec="_s + fragment});
        if (!m_parec.waitForStarted(3000))
            return false;
        // parec may take a while to deliver; then let it settle into small chunks.
        for (int i = 0; i < 500 && m_samples.isEmpty(); ++i)
            spin(10);
        if (m_samples.isEmpty())
            return false;
        spin(500);
        return true;
    }
    void stop() {
        if (m_parec.state() == QProcess::NotRunning)
            return;
        m_parec.terminate();
        if (!m_parec.waitForFinished(2000))
            m_parec.kill();
        m_parec.waitForFinished(2000);
    }

    const QList<std::int16_t>& samples() const { return m_samples; }
    // The recording so far as raw 16-bit samples, for a closer look at a figure.
    void dump(const QString& path) const {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(reinterpret_cast<const char*>(m_samples.constData()),
                    m_samples.size() * qsizetype(sizeof(std::int16_t)));
    }
    qint64 timeOf(qsizetype index) const {
        return m_offsetNs + (index + 1) * 1'000'000'000 / kRate;
    }
    // The first sample that passed after the moment t, once the recording has reached
    // it: a monitor that delivers in large chunks is behind the clock for a while.
    qsizetype indexAfter(qint64 t) {
        for (int waited = 0; m_samples.isEmpty() || timeOf(m_samples.size() - 1) < t; waited += 5) {
            if (waited > 5000 || m_parec.state() == QProcess::NotRunning)
                break;
            spin(5);
        }
        const qint64 i = (t - m_offsetNs) * kRate / 1'000'000'000;
        return std::clamp<qsizetype>(qsizetype(i), 0, m_samples.size());
    }
    // Runs the event loop until the recording reaches the index.
    bool waitFor(qsizetype index, int timeoutMs = 5000) {
        for (int waited = 0; m_samples.size() <= index; waited += 5) {
            if (waited > timeoutMs || m_parec.state() == QProcess::NotRunning)
                return false;
            spin(5);
        }
        return true;
    }

private:
    void readAvailable() {
        const qint64 now = probe::monotonicNs();
        const QByteArray bytes = m_pending + m_parec.readAllStandardOutput();
        const qsizetype whole = bytes.size() / 2 * 2;
        m_pending = bytes.mid(whole);
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
        for (qsizetype i = 0; i < whole; i += 2)
            m_samples.append(static_cast<std::int16_t>(p[i] | (p[i + 1] << 8)));
        m_offsetNs = std::min(m_offsetNs, now - m_samples.size() * 1'000'000'000 / kRate);
    }

    QProcess m_parec;
    QList<std::int16_t> m_samples;
    QByteArray m_pending;
    qint64 m_offsetNs = std::numeric_limits<qint64>::max();
};

class AudioProbe {
public:
    void run(QWidget* form1) {
        m_form1 = form1;
        if (!QTest::qWaitForWindowExposed(m_form1)) {
            reportError(u"main window never exposed"_s);
            return;
        }
        if (!m_recorder.start()) {
            reportError(u"parec delivered nothing: is a sound server running?"_s);
            return;
        }

        // From off to the first sound: once with the tone file still to be written,
        // then with it in the cache.
        if (auto ms = heard(u"JvXPButton2"_s, 0))
            report("start_new_file_ms", *ms);
        for (int i = 0; i < kTrials; ++i) {
            click(u"CheckBox1"_s);
            spin(300);
            if (auto ms = heard(u"CheckBox1"_s, 0))
                report("start_ms", *ms);
        }

        // Speed changes while a tone plays, between two far-apart frequencies whose
        // files are cached by now.
        changed(u"JvXPButton4"_s, 80);
        changed(u"JvXPButton10"_s, 160);
        for (int i = 0; i < kTrials; ++i) {
            const bool up = i % 2 == 0;
            if (auto ms = changed(up ? u"JvXPButton4"_s : u"JvXPButton10"_s, up ? 80 : 160))
                report("change_ms", *ms);
        }
        // And to speeds never played before, each back from 240 km/h (192 Hz).
        const std::pair<const char*, int> fresh[] = {{"JvXPButton7", 20},  {"JvXPButton1", 24},
                                                     {"JvXPButton3", 56},  {"JvXPButton8", 72},
                                                     {"JvXPButton5", 104}, {"JvXPButton6", 120}};
        for (const auto& [name, hz] : fresh) {
            changed(u"JvXPButton11"_s, 192);
            if (auto ms = changed(QString::fromLatin1(name), hz))
                report("change_new_file_ms", *ms);
        }

        // The window thread busy for 150 ms (a slow paint, a disk sync) while a tone plays.
        changed(u"JvXPButton4"_s, 80);
        for (int i = 0; i < kTrials; ++i) {
            const qsizetype from = m_recorder.indexAfter(probe::monotonicNs());
            QThread::msleep(150);
            if (!m_recorder.waitFor(from + kRate)) {
                reportError(u"recording stalled"_s);
                break;
            }
            report("busy_gap_ms", longestSilenceMs(m_recorder.samples(), from, from + kRate));
        }

        // Switched off: how soon the line-out is silent.
        for (int i = 0; i < kTrials; ++i) {
            const qint64 t = probe::monotonicNs();
            click(u"CheckBox1"_s);
            const qsizetype from = m_recorder.indexAfter(t);
            if (!m_recorder.waitFor(from + kRate / 2)) {
                reportError(u"recording stalled"_s);
                break;
            }
            const QList<std::int16_t>& s = m_recorder.samples();
            qsizetype i0 = from;
            for (qsizetype quiet = 0; i0 < from + kRate / 2 && quiet < kGapSamples; ++i0)
                quiet = std::abs(int(s[i0])) <= kSilence ? quiet + 1 : 0;
            report("stop_ms", double(m_recorder.timeOf(i0 - kGapSamples) - t) / 1e6);
            click(u"JvXPButton4"_s);
            spin(700);
        }
        m_recorder.stop();
        if (const QString path = qEnvironmentVariable("MIRELDA_PROBE_DUMP"); !path.isEmpty())
            m_recorder.dump(path);

        // A tone looping with nobody watching: the program alone.
        click(u"JvXPButton4"_s);
        spin(1000);
        for (int i = 0; i < kCpuWindows; ++i) {
            const qint64 wall0 = probe::monotonicNs();
            const qint64 cpu0 = probe::processCpuNs();
            const qint64 ticks0 = probe::statCpuTicks();
            const qint64 wakeups0 = wakeups();
            spin(kCpuWindowMs);
            const double wall = double(probe::monotonicNs() - wall0);
            report("cpu_pct", 100.0 * double(probe::processCpuNs() - cpu0) / wall);
            report("cpu_stat_pct", 100.0 * double(probe::statCpuTicks() - ticks0) /
                                       double(sysconf(_SC_CLK_TCK)) / (wall / 1e9));
            report("wakeups_per_s", double(wakeups() - wakeups0) / (wall / 1e9));
        }
    }

    void finish() {
        if (m_form1)
            m_form1->close();
    }

private:
    void click(const QString& name) {
        auto* button = m_form1->findChild<QAbstractButton*>(name);
        if (!button) {
            reportError(u"no button "_s + name);
            return;
        }
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Clicks the button (stamped at t) and waits for a second of recording after it; the
    // index of the first sample after the click.
    std::optional<qsizetype> clickAndRecord(const QString& button, qint64 t) {
        click(button);
        const qsizetype from = m_recorder.indexAfter(t);
        if (!m_recorder.waitFor(from + kRate)) {
            reportError(u"recording stalled"_s);
            return std::nullopt;
        }
        return from;
    }

    // Clicks a preset while a tone plays and returns the milliseconds until the new
    // frequency passed the monitor: the first of three periods in a row of its length.
    // Reports the longest silence around the switch as well.
    std::optional<double> changed(const QString& button, int expectedHz) {
        const qint64 t = probe::monotonicNs();
        const std::optional<qsizetype> clicked = clickAndRecord(button, t);
        if (!clicked)
            return std::nullopt;
        const qsizetype from = *clicked;
        const QList<std::int16_t>& s = m_recorder.samples();
        report("change_gap_ms", longestSilenceMs(s, from - kRate / 10, from + kRate));
        // Before the slider's own restart of the output half a second after a preset.
        const analysis::Samples window(s.constData() + from, std::size_t(kRate / 2));
        const double start =
            analysis::runStart(analysis::risingCrossings(window, kRate), expectedHz);
        if (start < 0) {
            reportError(u"%1: no %2 Hz within half a second"_s.arg(button).arg(expectedHz));
            return std::nullopt;
        }
        return double(m_recorder.timeOf(from + qsizetype(start * kRate)) - t) / 1e6;
    }

    // Clicks the button and returns the milliseconds until the new sound passed the
    // monitor: the first sound after silence (the output was off), checked to have the
    // expected frequency (0: any).
    std::optional<double> heard(const QString& button, int expectedHz) {
        const qint64 t = probe::monotonicNs();
        const std::optional<qsizetype> clicked = clickAndRecord(button, t);
        if (!clicked)
            return std::nullopt;
        const qsizetype from = *clicked;
        const QList<std::int16_t>& s = m_recorder.samples();
        const qsizetype end = from + kRate;
        // From a little before the click: the output was off, so silence is there even
        // where the recording's clock is placed a few milliseconds late.
        qsizetype i = std::max<qsizetype>(0, from - kRate / 5);
        // Past the old tone: the first run of silence.
        for (qsizetype quiet = 0; i < end && quiet < kGapSamples; ++i)
            quiet = std::abs(int(s[i])) <= kSilence ? quiet + 1 : 0;
        for (; i < end && std::abs(int(s[i])) <= kSilence; ++i) {
        }
        if (i >= end) {
            reportError(button + u": no new sound within a second"_s);
            return std::nullopt;
        }
        const double ms = double(m_recorder.timeOf(i) - t) / 1e6;
        if (expectedHz > 0) {
            // Before the slider's own restart of the output half a second after a preset.
            const qsizetype settled = std::min(i + kRate / 10, end);
            const qsizetype until = std::min(i + kRate * 4 / 10, end);
            const analysis::Samples tail(s.constData() + settled,
                                         static_cast<std::size_t>(until - settled));
            const double hz = analysis::fitFrequency(tail, kRate);
            if (std::abs(hz - expectedHz) > 0.01 * expectedHz) {
                reportError(
                    u"%1: heard %2 Hz, expected %3 Hz"_s.arg(button).arg(hz).arg(expectedHz));
                return std::nullopt;
            }
        }
        return ms;
    }

    QWidget* m_form1 = nullptr;
    Recorder m_recorder;
};

void startAudioProbe() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        QWidget* form1 = probe::visibleMainWindow();
        if (!form1)
            return;
        poll->stop();
        AudioProbe p;
        p.run(form1);
        p.finish();
    });
    poll->start(20);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startAudioProbe)
