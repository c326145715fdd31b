// The Windows output, played under Wine through its PulseAudio driver into a private
// server's null sink, recorded there and judged as the Linux output is. The Windows program
// (mirelda_tone_player.exe, named by MIRELDA_WINE_TONE_PLAYER) acts on its command line and
// names each moment as it acts; this side places those moments in the recording.
// Run by tools/windows-check under tools/with-pulse, with WINEPREFIX and WINEPATH set.

#include "tests/audio/SinkRecorder.h"
#include "tests/audio/ToneAnalysis.h"
#include "tests/audio/ToneCheck.h"
#include "tests/audio/ToneDriver.h"
#include "tests/support/SoundServer.h"
#include "tests/windows/AwakeSink.h"

#include <QProcess>
#include <QTest>

#include <memory>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int Rate = SinkRecorder::kRate;
// 60 of 127 in 8 bits, as the server widens it to 16 bits, at full volume.
constexpr double FullAmplitude = 60.0 * 256.0;

using analysis::slice;

} // namespace

class TstWineAudio : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void loopsSwitchesAndStops();
    void switchJoinsWithoutGapOrStep_data();
    void switchJoinsWithoutGapOrStep();
    void withoutSoundServer();

private:
    std::unique_ptr<AwakeSink> m_awake;
};

void TstWineAudio::initTestCase() {
    REQUIRE_SOUND_SERVER();
    QVERIFY2(!qEnvironmentVariableIsEmpty("MIRELDA_WINE_TONE_PLAYER"),
             "MIRELDA_WINE_TONE_PLAYER names no Windows tone player");
    m_awake = std::make_unique<AwakeSink>();
    QVERIFY(m_awake->started());
}

// The frequency exact, the switch heard soon, the volume at once, silence after the stop.
void TstWineAudio::loopsSwitchesAndStops() {
    SinkRecorder rec;
    QVERIFY2(rec.start(), qPrintable(rec.error()));
    WineDriver player(rec);
    player.run({u"tone"_s, u"24"_s, u"wait"_s, u"3500"_s, u"tone"_s, u"80"_s, u"wait"_s, u"3000"_s,
                u"volume"_s, u"50"_s, u"wait"_s, u"2500"_s, u"stop"_s, u"wait"_s, u"1500"_s});

    const qint64 started = player.waitFor(u"at tone 24"_s);
    QVERIFY2(started >= 0, qPrintable(player.lines().join(u'\n')));
    const qsizetype onset = rec.waitForSound(rec.indexAt(started), 5000);
    QVERIFY2(onset >= 0, "no tone arrived at the sink monitor");
    const tonecheck::Verdict at24 =
        tonecheck::awaitSteadyTone(rec, onset + Rate / 10, 24.0, FullAmplitude, 1.5, 2);
    QVERIFY2(at24.clean, qPrintable(at24.detail));

    const qint64 switched = player.waitFor(u"at tone 80"_s);
    QVERIFY(switched >= 0);
    const qsizetype switchIndex = rec.indexAt(switched);
    const tonecheck::Verdict at80 =
        tonecheck::awaitSteadyTone(rec, switchIndex + Rate / 4, 80.0, FullAmplitude, 2.0, 1);
    QVERIFY2(at80.clean, qPrintable(at80.detail));
    const QList<double> crossings = analysis::risingCrossings(
        slice(rec.samples(), switchIndex + Rate / 4, qsizetype{Rate} * 2), Rate);
    const double frequency = analysis::fitFrequency(crossings);
    QVERIFY2(std::abs(frequency / 80.0 - 1.0) < 1e-4, qPrintable(QString::number(frequency)));

    const qint64 halved = player.waitFor(u"at volume 50"_s);
    QVERIFY(halved >= 0);
    const qsizetype halfIndex = rec.indexAt(halved);
    QVERIFY(rec.waitForSamples(halfIndex + Rate * 3 / 4 - rec.size()));
    const double level = analysis::amplitude(slice(rec.samples(), halfIndex + Rate / 4, Rate / 2));
    QVERIFY2(std::abs(level / (FullAmplitude / 2) - 1.0) < 0.15,
             qPrintable(QString("amplitude %1 at half volume").arg(level)));

    const qint64 stopped = player.waitFor(u"at stop"_s);
    QVERIFY(stopped >= 0);
    // Silent after the stop, and silent from then on.
    const tonecheck::Verdict silent =
        tonecheck::fallsSilent(rec, rec.indexAt(stopped), FullAmplitude * 0.005);
    QVERIFY2(silent.clean, qPrintable(silent.detail));
    QVERIFY(player.finish(20000));
    QCOMPARE(player.status(), 0);
}

void TstWineAudio::switchJoinsWithoutGapOrStep_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("24 to 80 Hz") << 24 << 80;
    QTest::newRow("192 to 20 Hz") << 192 << 20;
}

// A switch hands over at the start of the old tone's next period: no quiet run, no step
// beyond the tones' own steepest ones.
void TstWineAudio::switchJoinsWithoutGapOrStep() {
    QFETCH(int, from);
    QFETCH(int, to);
    // Wine's driver, like a sound server, drops a few milliseconds of its own now and then
    // on a loaded machine; a fault of ours shows at every switch. So a switch that is not
    // clean is tried once more, and reported.
    QString detail;
    bool clean = false;
    for (int attempt = 0; attempt < 2 && !clean; ++attempt) {
        if (attempt > 0)
            qWarning().noquote() << "switch not clean, trying again:" << detail;
        SinkRecorder rec;
        QVERIFY2(rec.start(), qPrintable(rec.error()));
        WineDriver player(rec);
        player.run({u"tone"_s, QString::number(from), u"wait"_s, u"2500"_s, u"tone"_s,
                    QString::number(to), u"wait"_s, u"1500"_s, u"stop"_s});
        const qint64 switched = player.waitFor(u"at tone "_s + QString::number(to));
        QVERIFY2(switched >= 0, qPrintable(player.lines().join(u'\n')));
        const qsizetype at = rec.indexAt(switched);
        QVERIFY(rec.waitForSamples(at + Rate - rec.size()));

        const tonecheck::Verdict verdict = tonecheck::judgeSwitch(rec, at, from, to);
        detail = verdict.detail;
        clean = verdict.clean;
        QVERIFY(player.finish(20000));
    }
    qInfo().noquote() << detail;
    QVERIFY2(clean, qPrintable(detail));
}

// No server behind Wine's driver: the output says so in German and plays nothing.
void TstWineAudio::withoutSoundServer() {
    const QByteArray server = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/native");
    SinkRecorder rec; // unused: the player needs the recorder's clock only
    WineDriver player(rec);
    player.run({u"tone"_s, u"40"_s, u"wait"_s, u"3000"_s});
    const bool finished = player.finish(30000);
    qputenv("PULSE_SERVER", server);
    QVERIFY(finished);
    QCOMPARE(player.status(), 1);
    const QString last = player.lines().value(player.lines().size() - 1);
    QVERIFY2(last.startsWith(u"failed Die Tonausgabe kann nicht starten: "_s), qPrintable(last));
}

QTEST_GUILESS_MAIN(TstWineAudio)
#include "tst_wine_audio.moc"
