// Plays tone files through a real sound server and checks what arrives at the
// null sink's monitor. Run under tools/with-pulse; without a server the tests
// that need one skip.

#include "platform/ProcessSignals.h"
#include "platform/SoundControl.h"
#include "platform/WavePlayer.h"
#include "signal/ToneSynth.h"
#include "tests/audio/PrivatePulse.h"
#include "tests/audio/SinkRecorder.h"
#include "tests/audio/ToneAnalysis.h"
#include "tests/audio/ToneCheck.h"
#include "tests/support/SoundServer.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/resource.h>

#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;
using namespace mirelda;
using namespace mirelda::platform;

namespace {

constexpr int kRate = SinkRecorder::kRate;
// 60 of 127 in 8 bits, as the sound server widens it to 16 bits.
constexpr double kFullAmplitude = 60.0 * 256.0;

using analysis::slice;

// A sine as the sound server would deliver an 8-bit tone: offset, quantised.
QList<std::int16_t> synthetic(double frequency, double seconds, double amp) {
    QList<std::int16_t> s;
    const auto n = static_cast<qsizetype>(seconds * kRate);
    for (qsizetype i = 0; i < n; ++i) {
        const double v = std::trunc(
            amp / 256.0 * std::sin(2.0 * std::numbers::pi * frequency * double(i) / kRate));
        s.append(static_cast<std::int16_t>((v - 1.0) * 256.0));
    }
    return s;
}

} // namespace

class TstAudio : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void analysisMeasuresFrequency_data();
    void analysisMeasuresFrequency();
    void analysisFindsDropout();

    void loopsSwitchesAndStops_data();
    void loopsSwitchesAndStops();
    void unplayableImages_data();
    void unplayableImages();
    void switchJoinsWithoutGapOrStep_data();
    void switchJoinsWithoutGapOrStep();
    void busyWindowThreadLeavesNoGap();
    void frequencyHoldsPerStretch();
    void volumeChangedOftenWhilePlaying();
    void fileSizeLimitBelowTheSharedPool();
    void releaseIsIdempotent();
    void switchedOnAndOffInQuickSuccession();
    void withoutSoundServer();
    void serverThatNeverAnswers();
    void serverFailsWhilePlaying_data();
    void serverFailsWhilePlaying();

private:
    static QByteArray toneImage(int frequency);
    // Starts the recorder and the player looping the tone; the index where it was first
    // heard, or -1.
    qsizetype startLooping(SinkRecorder& rec, WavePlayer& player, int frequency);

    QTemporaryDir m_dir;
};

void TstAudio::initTestCase() {
    QVERIFY(m_dir.isValid());
    setUpProcessSignals(); // as the program does first thing
}

QByteArray TstAudio::toneImage(int frequency) {
    return signal::makeToneImage(frequency, 1000, 60);
}

qsizetype TstAudio::startLooping(SinkRecorder& rec, WavePlayer& player, int frequency) {
    if (!rec.start()) {
        qWarning().noquote() << rec.error();
        return -1;
    }
    player.play(toneImage(frequency));
    return rec.waitForSound(rec.size(), 1000);
}

// The measuring instrument itself, on signals with a known answer.
void TstAudio::analysisMeasuresFrequency_data() {
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("amp");
    QTest::newRow("24 Hz, half volume") << 24.0 << kFullAmplitude / 2;
    QTest::newRow("80 Hz, full volume") << 80.0 << kFullAmplitude;
    QTest::newRow("192 Hz, half volume") << 192.0 << kFullAmplitude / 2;
}

void TstAudio::analysisMeasuresFrequency() {
    QFETCH(double, frequency);
    QFETCH(double, amp);
    const QList<std::int16_t> s = synthetic(frequency, 2.5, amp);
    const QList<double> crossings = analysis::risingCrossings(slice(s, 0, s.size()), kRate);
    QVERIFY(crossings.size() >= 2);
    QVERIFY(std::abs(analysis::fitFrequency(crossings) / frequency - 1.0) < 1e-5);
    QVERIFY(analysis::worstPeriodDeviation(crossings, frequency) < tonecheck::kPeriodTolerance);
    QVERIFY(analysis::longestQuietRun(slice(s, 0, s.size()), kRate) <
            tonecheck::kLongestAllowedGap);
}

void TstAudio::analysisFindsDropout() {
    QList<std::int16_t> s = synthetic(24.0, 2.0, kFullAmplitude / 2);
    // An underrun: 30 ms of zeros, after which the tone goes on where it was.
    s.insert(kRate + 1234, kRate * 3 / 100, 0);
    const analysis::Samples all = slice(s, 0, s.size());
    QVERIFY(analysis::longestQuietRun(all, kRate) > tonecheck::kLongestAllowedGap);
    QVERIFY(analysis::worstPeriodDeviation(analysis::risingCrossings(all, kRate), 24.0) > 0.2);
    QVERIFY(!tonecheck::judge(all, kRate, 24.0, 0.0).clean);
    QVERIFY(tonecheck::judge(slice(s, kRate + 1234 + kRate * 3 / 100, kRate / 2), kRate, 24.0, 0.0)
                .clean);
}

void TstAudio::loopsSwitchesAndStops_data() {
    QTest::addColumn<int>("volume");
    QTest::addColumn<double>("expectedAmplitude");
    // Both channels at (v div 2) × 512 of 65535.
    QTest::newRow("volume 128") << 128 << kFullAmplitude * 32768.0 / 65535.0;
    QTest::newRow("volume 255") << 255 << kFullAmplitude * 65024.0 / 65535.0;
}

void TstAudio::loopsSwitchesAndStops() {
    REQUIRE_SOUND_SERVER();
    QFETCH(int, volume);
    QFETCH(double, expectedAmplitude);

    SinkRecorder rec;
    QVERIFY2(rec.start(), qPrintable(rec.error()));
    WavePlayer player;
    SoundControl control(&player);
    control.setWaveVolume(volume);
    control.setWaveBalance(50);

    player.play(toneImage(24));
    QVERIFY(player.isPlaying());

    // Two seconds cover a loop seam at least once.
    const qsizetype onset = rec.waitForSound(rec.size(), 1000);
    QVERIFY2(onset >= 0, "no tone arrived at the sink monitor");
    const tonecheck::Verdict at24 =
        tonecheck::awaitSteadyTone(rec, onset + kRate / 10, 24.0, expectedAmplitude);
    QVERIFY2(at24.clean, qPrintable(at24.detail));

    // A new file replaces the tone at once: a quarter second later only the new
    // one sounds (the old one would go on for over a second in a buffered device).
    const qint64 switchedAt = rec.now();
    player.play(toneImage(80));
    const qsizetype switchIndex = rec.indexAt(switchedAt);
    QVERIFY(rec.waitForSamples(switchIndex + kRate * 3 / 4 - rec.size()));
    const double early = analysis::dominantFrequency(
        analysis::risingCrossings(slice(rec.samples(), switchIndex + kRate / 4, kRate / 2), kRate));
    QVERIFY2(std::abs(early / 80.0 - 1.0) < tonecheck::kPeriodTolerance,
             qPrintable(QString("%1 Hz from 250 ms after the switch").arg(early)));
    const tonecheck::Verdict at80 =
        tonecheck::awaitSteadyTone(rec, switchIndex + kRate / 4, 80.0, expectedAmplitude);
    QVERIFY2(at80.clean, qPrintable(at80.detail));

    // After the stop the line-out falls silent and stays so.
    const qint64 stoppedAt = rec.now();
    player.stop();
    QVERIFY(!player.isPlaying());
    const tonecheck::Verdict silent =
        tonecheck::fallsSilent(rec, rec.indexAt(stoppedAt), expectedAmplitude * 0.01);
    QVERIFY2(silent.clean, qPrintable(silent.detail));
}

void TstAudio::unplayableImages_data() {
    QTest::addColumn<QByteArray>("image");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a WAVE") << QByteArray("RIFF nonsense, not a wave file");
    QTest::newRow("header cut short") << signal::makeToneImage(40, 1000, 60).left(30);
    QByteArray wide = signal::makeToneImage(40, 1000, 60);
    wide[34] = 16; // the right size, read as 16-bit
    QTest::newRow("16-bit") << wide;
}

// An image that is not one of our tones plays nothing and says so once, as every other
// failure to play does; the player stays usable.
void TstAudio::unplayableImages() {
    REQUIRE_SOUND_SERVER();
    QFETCH(QByteArray, image);

    SinkRecorder rec;
    QVERIFY2(rec.start(), qPrintable(rec.error()));
    WavePlayer player;
    QSignalSpy failed(&player, &WavePlayer::failed);
    player.play(toneImage(24));
    QVERIFY(rec.waitForSound(rec.size(), 1000) >= 0);

    const qint64 at = rec.now();
    player.play(image);
    QVERIFY(!player.isPlaying());
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(),
             QString("Die Tonausgabe kann nicht starten: Die Tondaten sind unbrauchbar."));
    const tonecheck::Verdict silent =
        tonecheck::fallsSilent(rec, rec.indexAt(at), kFullAmplitude * 0.005);
    QVERIFY2(silent.clean, qPrintable(silent.detail));
    player.play(toneImage(24));
    QVERIFY(player.isPlaying());
    QVERIFY(rec.waitForSound(rec.size(), 1000) >= 0);
    QCOMPARE(failed.count(), 1);
}

void TstAudio::switchJoinsWithoutGapOrStep_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("stopFirst");
    QTest::newRow("24 to 80 Hz") << 24 << 80 << false;
    QTest::newRow("80 to 24 Hz") << 80 << 24 << false;
    QTest::newRow("192 to 20 Hz") << 192 << 20 << false;
    // The delayed restart of the window stops the player and plays at once.
    QTest::newRow("stop, then 40 to 104 Hz") << 40 << 104 << true;
    QTest::newRow("56 Hz again from its start") << 56 << 56 << false;
}

// A server now and then drops a few milliseconds of its own, whoever plays (its own
// client too, see tools/bench); a fault of ours shows at every switch. So a switch that is
// not clean is tried again, twice at most, and reported.
void TstAudio::switchJoinsWithoutGapOrStep() {
    REQUIRE_SOUND_SERVER();
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, stopFirst);

    SinkRecorder rec;
    WavePlayer player;
    const qsizetype onset = startLooping(rec, player, from);
    QVERIFY2(onset >= 0, "no tone arrived at the sink monitor");
    QString detail;
    bool clean = false;
    for (int attempt = 0; attempt < 3 && !clean; ++attempt) {
        if (attempt > 0) {
            qWarning().noquote() << "switch not clean, trying again:" << detail;
            player.play(toneImage(from));
        }
        QVERIFY(rec.waitForSamples(kRate * 6 / 10));
        const qint64 switchedAt = rec.now();
        if (stopFirst)
            player.stop();
        player.play(toneImage(to));
        const qsizetype at = rec.indexAt(switchedAt);
        QVERIFY(rec.waitForSamples(at + kRate - rec.size()));

        const tonecheck::Verdict verdict = tonecheck::judgeSwitch(rec, at, from, to);
        detail = verdict.detail;
        clean = verdict.clean;
    }
    qInfo().noquote() << detail;
    QVERIFY2(clean, qPrintable(detail));
}

// The tone is fed from the audio library's thread: a window thread that is busy for
// 200 ms (a slow paint, a disk sync) leaves no gap. Tried three times at most, for the
// server's own rare dropouts (see above).
void TstAudio::busyWindowThreadLeavesNoGap() {
    REQUIRE_SOUND_SERVER();
    SinkRecorder rec;
    WavePlayer player;
    const qsizetype onset = startLooping(rec, player, 80);
    QVERIFY(onset >= 0);
    QVERIFY(rec.waitForSamples(onset + kRate / 2 - rec.size()));
    double quiet = 1.0;
    for (int attempt = 0; attempt < 3 && quiet > 0.002; ++attempt) {
        if (attempt > 0)
            qWarning("quiet for %.2f ms, trying again", quiet * 1000);
        const qsizetype busyFrom = rec.indexAt(rec.now());
        QThread::msleep(200);
        QVERIFY(rec.waitForSamples(busyFrom + kRate - rec.size()));
        quiet = analysis::longestQuietRun(slice(rec.samples(), busyFrom, kRate), kRate, 0.05);
    }
    QVERIFY2(quiet <= 0.002, qPrintable(QString("quiet for %1 ms").arg(quiet * 1000)));
}

// The loop repeats the file at the sink's own rate: its frequency is the tone's to a few
// parts per million, stretch after stretch. Under heavy load a server now and then slips
// a sample in its own mixing or in the recording; a fault of ours shows in every stretch,
// so two clean stretches in a row out of five pass, and the others are reported.
void TstAudio::frequencyHoldsPerStretch() {
    REQUIRE_SOUND_SERVER();
    SinkRecorder rec;
    WavePlayer player;
    const qsizetype onset = startLooping(rec, player, 80);
    QVERIFY(onset >= 0);
    int cleanInARow = 0;
    QStringList measured;
    for (int stretch = 0; stretch < 5 && cleanInARow < 2; ++stretch) {
        const qsizetype from = onset + kRate / 2 + qsizetype(stretch) * 3 * kRate;
        QVERIFY(rec.waitForSamples(from + qsizetype{3} * kRate - rec.size()));
        const QList<double> crossings =
            analysis::risingCrossings(slice(rec.samples(), from, qsizetype{3} * kRate), kRate);
        const double f = analysis::loopFrequency(crossings, 80);
        measured << QString::number(f, 'f', 6);
        const bool clean = std::abs(f / 80.0 - 1.0) <= 5e-6;
        if (!clean)
            qWarning("stretch %d: %.6f Hz, more than 5 ppm off", stretch, f);
        cleanInARow = clean ? cleanInARow + 1 : 0;
    }
    QVERIFY2(cleanInARow == 2, qPrintable("stretches of 3 s: " + measured.join(", ") + " Hz"));
}

// The volume slider dragged for two seconds: a hundred changes a second reach the stream
// from the window thread while the library's thread feeds it. The ThreadSanitizer build
// runs this too.
void TstAudio::volumeChangedOftenWhilePlaying() {
    REQUIRE_SOUND_SERVER();
    SinkRecorder rec;
    WavePlayer player;
    QSignalSpy failed(&player, &WavePlayer::failed);
    QVERIFY(startLooping(rec, player, 80) >= 0);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; clock.elapsed() < 2000; ++i) {
        player.setVolume((i % 20) / 20.0 + 0.05);
        QTest::qWait(10);
    }
    player.setVolume(1.0);
    QVERIFY(player.isPlaying());
    const qsizetype from = rec.size();
    QVERIFY(rec.waitForSamples(kRate));
    const tonecheck::Verdict verdict = tonecheck::awaitSteadyTone(rec, from, 80.0, 0.0);
    QVERIFY2(verdict.clean, qPrintable(verdict.detail));
    QCOMPARE(failed.count(), 0);
}

// The sound library makes a 64 MiB shared-memory pool for each connection. Under a smaller
// file-size limit that fails, and the signal that comes with it would end the process; the
// program catches that signal from its start, and the library falls back to a private pool
// by itself: the tone plays even under a limit of 0 (ulimit -f 0), from the image in memory.
void TstAudio::fileSizeLimitBelowTheSharedPool() {
    REQUIRE_SOUND_SERVER();
    SinkRecorder rec;
    QVERIFY2(rec.start(), qPrintable(rec.error()));
    rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit none = old;
    none.rlim_cur = 0;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &none), 0);
    const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_FSIZE, &old); });
    WavePlayer player;
    QSignalSpy failed(&player, &WavePlayer::failed);
    player.play(toneImage(56));
    const qsizetype onset = rec.waitForSound(rec.size(), 2000);
    QVERIFY2(onset >= 0, "nothing played under the file-size limit");
    const tonecheck::Verdict verdict =
        tonecheck::awaitSteadyTone(rec, onset + kRate / 10, 56.0, 0.0);
    QVERIFY2(verdict.clean, qPrintable(verdict.detail));
    QVERIFY(player.isPlaying());
    QCOMPARE(failed.count(), 0);
    player.release();
}

void TstAudio::releaseIsIdempotent() {
    REQUIRE_SOUND_SERVER();
    SinkRecorder rec;
    QVERIFY2(rec.start(), qPrintable(rec.error()));
    WavePlayer player;
    player.play(toneImage(56));
    QVERIFY(rec.waitForSound(rec.size(), 1000) >= 0);
    const qint64 at = rec.now();
    player.release();
    player.release();
    QVERIFY(!player.isPlaying());
    const tonecheck::Verdict silent =
        tonecheck::fallsSilent(rec, rec.indexAt(at), kFullAmplitude * 0.005);
    QVERIFY2(silent.clean, qPrintable(silent.detail));
    // A play after release builds a new sink.
    player.play(toneImage(56));
    QVERIFY(player.isPlaying());
    QVERIFY(rec.waitForSound(rec.size(), 1000) >= 0);
}

// A hundred switch-ons and -offs within a few seconds: each opens and closes its stream;
// nothing fails, and afterwards the line-out is silent.
void TstAudio::switchedOnAndOffInQuickSuccession() {
    REQUIRE_SOUND_SERVER();
    SinkRecorder rec;
    QVERIFY2(rec.start(), qPrintable(rec.error()));
    WavePlayer player;
    QSignalSpy failed(&player, &WavePlayer::failed);
    for (int i = 0; i < 100; ++i) {
        player.play(toneImage(40));
        QTest::qWait(i % 3 == 0 ? 0 : 25);
        player.stop();
        QTest::qWait(i % 2 == 0 ? 0 : 5);
    }
    QVERIFY(!player.isPlaying());
    // Past what is on its way to the recorder, silent, and silent from then on.
    QTest::qWait(100);
    const tonecheck::Verdict silent =
        tonecheck::fallsSilent(rec, rec.size(), kFullAmplitude * 0.005);
    QVERIFY2(silent.clean, qPrintable(silent.detail));
    QCOMPARE(failed.count(), 0);
}

// No server at the address: the player says so once, in German, and plays nothing;
// the volume is kept for a later stream.
void TstAudio::withoutSoundServer() {
    const ServerAddress nowhere(m_dir.filePath("no-server"));
    WavePlayer player;
    SoundControl control(&player);
    control.setWaveVolume(128);
    control.setWaveBalance(50);
    QCOMPARE(control.levelWord(), quint32(32768u << 16 | 32768u));
    QSignalSpy failed(&player, &WavePlayer::failed);
    player.play(toneImage(24));
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 3000);
    QVERIFY(!player.isPlaying());
    const QString message = failed.first().first().toString();
    QVERIFY2(message.contains("Kein Tonserver erreichbar"), qPrintable(message));
    // Switched on and off many times: a message for no start that was switched off.
    for (int i = 0; i < 100; ++i) {
        player.play(toneImage(24));
        player.stop();
    }
    QTest::qWait(200);
    QCOMPARE(failed.count(), 1);
}

// A server that takes the connection and then says nothing: the switch-on is given up
// after two seconds and reported; the window thread is never held up meanwhile.
void TstAudio::serverThatNeverAnswers() {
    QLocalServer mute;
    QVERIFY(mute.listen(m_dir.filePath("mute")));
    const ServerAddress silent(mute.fullServerName());
    WavePlayer player;
    QSignalSpy failed(&player, &WavePlayer::failed);
    QElapsedTimer clock;
    clock.start();
    player.play(toneImage(24));
    // Well short of the two seconds: play() did not sit out the server's silence.
    QVERIFY2(clock.elapsed() < 1500, "play() waited for the server");
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 6000);
    QVERIFY(!player.isPlaying());
    const QString message = failed.first().first().toString();
    QVERIFY2(message.contains("antwortet nicht"), qPrintable(message));
}

void TstAudio::serverFailsWhilePlaying_data() {
    QTest::addColumn<bool>("freeze");
    QTest::addColumn<QString>("words");
    // The server goes away while a tone plays: the player reports it once; a server that is
    // there again at the next play is found.
    QTest::newRow("gone, and back") << false << u"abgebrochen"_s;
    // It stops in its tracks (a debugger, a suspended process), keeps the connection open and
    // says nothing: once it has taken nothing for two seconds the player reports it once and
    // is off. Thawed, it plays the next switch-on.
    QTest::newRow("frozen, and thawed") << true << u"zwei Sekunden"_s;
}

void TstAudio::serverFailsWhilePlaying() {
    QFETCH(bool, freeze);
    QFETCH(QString, words);
    if (QStandardPaths::findExecutable("pulseaudio").isEmpty())
        QSKIP("pulseaudio is not installed");
    PrivatePulse server;
    QString why;
    QVERIFY2(server.start(&why), qPrintable(why));
    WavePlayer player;
    QSignalSpy failed(&player, &WavePlayer::failed);
    player.play(toneImage(24));
    QTest::qWait(500);
    QCOMPARE(failed.count(), 0);
    QVERIFY(player.isPlaying());

    auto thaw = qScopeGuard([&] {
        if (freeze)
            server.thaw();
    });
    if (freeze) {
        QVERIFY(server.freeze());
        // The queue at the server runs for well under two seconds: nothing is said before.
        QTest::qWait(1000);
        QCOMPARE(failed.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 6000);
    } else {
        QVERIFY(server.exit());
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 3000);
    }
    QVERIFY(!player.isPlaying());
    const QString message = failed.first().first().toString();
    QVERIFY2(message.contains(u"abgebrochen"_s) && message.contains(words), qPrintable(message));

    if (freeze)
        QVERIFY(server.thaw());
    else
        QVERIFY2(server.start(&why), qPrintable(why));
    thaw.dismiss();
    SinkRecorder rec;
    QVERIFY2(rec.start(), qPrintable(rec.error()));
    player.play(toneImage(24));
    QVERIFY(rec.waitForSound(rec.size(), 1000) >= 0);
    QVERIFY(player.isPlaying());
    QCOMPARE(failed.count(), 1);
    player.release();
}

QTEST_GUILESS_MAIN(TstAudio)
#include "tst_audio.moc"
