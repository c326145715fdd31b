// What every tone output promises (platform/ToneOutput.h), row by row, heard at the sound
// server's null sink: a switch without a gap or a step, the volume at once, silence after a
// stop and a release, a hundred quick switch-ons and -offs, and one message when the sink
// goes while the tone plays. The same rows for every output: the sound server's in this
// process (PulseAudio or PipeWire, as the server is), or, with MIRELDA_WINE_TONE_PLAYER naming
// the Windows tone player, the Windows output under Wine through its PulseAudio driver. Both
// are driven by the same script (tests/support/ToneScript.h).

#include "platform/WavePlayer.h"
#include "tests/audio/SinkRecorder.h"
#include "tests/audio/ToneAnalysis.h"
#include "tests/audio/ToneCheck.h"
#include "tests/audio/ToneDriver.h"
#include "tests/support/SoundServer.h"
#include "tests/support/ToneScript.h"
#include "tests/windows/AwakeSink.h"

#include <QProcess>
#include <QTest>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;
using namespace mirelda;

namespace {

constexpr int kRate = SinkRecorder::kRate;
// 60 of 127 in 8 bits, as the server widens it to 16 bits, at full volume.
constexpr double kFullAmplitude = 60.0 * 256.0;

using analysis::slice;

bool underWine() {
    return !qEnvironmentVariableIsEmpty("MIRELDA_WINE_TONE_PLAYER");
}

// The sound server's output, in this process.
class LocalDriver final : public Driver {
public:
    using Driver::Driver;
    void run(const QStringList& commands) override {
        m_script = std::make_unique<ToneScript>(
            m_player, commands, [this](const QString& line) { said(line); },
            [this](int status) { done(status); });
        m_script->start();
    }

private:
    platform::WavePlayer m_player;
    std::unique_ptr<ToneScript> m_script;
};

std::unique_ptr<Driver> makeDriver(SinkRecorder& rec) {
    if (underWine())
        return std::make_unique<WineDriver>(rec);
    return std::make_unique<LocalDriver>(rec);
}

QString pactl(const QStringList& args) {
    QProcess p;
    p.start(u"pactl"_s, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// PipeWire serving the sound server's protocol, as on a PipeWire desktop.
bool onPipeWire() {
    return !underWine() && pactl({u"info"_s}).contains(u"on PipeWire"_s);
}

} // namespace

class TstContract : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void switchJoinsWithoutGapOrStep_data();
    void switchJoinsWithoutGapOrStep();
    void volumeIsHeardAtOnce();
    void stopAndReleaseSilence_data();
    void stopAndReleaseSilence();
    void switchedOnAndOffInQuickSuccession();
    void sinkGoneWhilePlaying();

private:
    // Wine's driver needs an awake sink (AwakeSink.h); the sound server's own client not.
    void wakeSink();
    std::unique_ptr<AwakeSink> m_awake;
};

void TstContract::initTestCase() {
    REQUIRE_SOUND_SERVER();
    qInfo("the output under test: %s", underWine() ? "Windows, under Wine" : "the sound server's");
    wakeSink();
}

void TstContract::wakeSink() {
    if (!underWine())
        return;
    m_awake = std::make_unique<AwakeSink>();
    QVERIFY(m_awake->started());
}

void TstContract::switchJoinsWithoutGapOrStep_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("24 to 80 Hz") << 24 << 80;
    QTest::newRow("192 to 20 Hz") << 192 << 20;
}

// A switch hands over at the start of the old tone's next period. A server drops a few
// milliseconds of its own now and then on a loaded machine; a fault of ours shows at every
// switch, so one that is not clean is tried once more, and reported.
void TstContract::switchJoinsWithoutGapOrStep() {
    QFETCH(int, from);
    QFETCH(int, to);
    QString detail;
    bool clean = false;
    for (int attempt = 0; attempt < 2 && !clean; ++attempt) {
        if (attempt > 0)
            qWarning().noquote() << "switch not clean, trying again:" << detail;
        SinkRecorder rec;
        QVERIFY2(rec.start(), qPrintable(rec.error()));
        const std::unique_ptr<Driver> out = makeDriver(rec);
        out->run({u"tone"_s, QString::number(from), u"wait"_s, u"2500"_s, u"tone"_s,
                  QString::number(to), u"wait"_s, u"1500"_s, u"stop"_s});
        const qint64 switched = out->waitFor(u"at tone "_s + QString::number(to));
        QVERIFY2(switched >= 0, qPrintable(out->lines().join(u'\n')));
        const qsizetype at = rec.indexAt(switched);
        QVERIFY(rec.waitForSamples(at + kRate - rec.size()));
        const tonecheck::Verdict verdict = tonecheck::judgeSwitch(rec, at, from, to);
        detail = verdict.detail;
        clean = verdict.clean;
        QVERIFY(out->finish());
        QCOMPARE(out->status(), 0);
    }
    qInfo().noquote() << detail;
    QVERIFY2(clean, qPrintable(detail));
}

// Half the volume is half the level a quarter second later, the tone going on.
void TstContract::volumeIsHeardAtOnce() {
    SinkRecorder rec;
    QVERIFY2(rec.start(), qPrintable(rec.error()));
    const std::unique_ptr<Driver> out = makeDriver(rec);
    out->run({u"tone"_s, u"80"_s, u"wait"_s, u"2500"_s, u"volume"_s, u"50"_s, u"wait"_s, u"1500"_s,
              u"stop"_s});
    const qint64 halved = out->waitFor(u"at volume 50"_s);
    QVERIFY2(halved >= 0, qPrintable(out->lines().join(u'\n')));
    const qsizetype at = rec.indexAt(halved);
    QVERIFY(rec.waitForSamples(at + kRate * 3 / 4 - rec.size()));
    const double before = analysis::amplitude(slice(rec.samples(), at - kRate / 2, kRate / 2));
    const double after = analysis::amplitude(slice(rec.samples(), at + kRate / 4, kRate / 2));
    QVERIFY2(std::abs(before / kFullAmplitude - 1.0) < 0.15,
             qPrintable(QString("amplitude %1 at full volume").arg(before)));
    QVERIFY2(std::abs(after / before - 0.5) < 0.075,
             qPrintable(QString("amplitude %1, then %2 at half volume").arg(before).arg(after)));
    const tonecheck::Verdict steady =
        tonecheck::awaitSteadyTone(rec, at + kRate / 4, 80.0, 0.0, 1.0, 1);
    QVERIFY2(steady.clean, qPrintable(steady.detail));
    QVERIFY(out->finish());
    QCOMPARE(out->status(), 0);
}

void TstContract::stopAndReleaseSilence_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("stop") << u"stop"_s;
    QTest::newRow("release") << u"release"_s;
}

// After a stop or a release the line-out falls silent and stays so; a release twice over is
// no fault, and the next switch-on plays again.
void TstContract::stopAndReleaseSilence() {
    QFETCH(QString, command);
    SinkRecorder rec;
    QVERIFY2(rec.start(), qPrintable(rec.error()));
    const std::unique_ptr<Driver> out = makeDriver(rec);
    out->run({u"tone"_s, u"56"_s, u"wait"_s, u"2000"_s, command, command, u"wait"_s, u"2000"_s,
              u"tone"_s, u"56"_s, u"wait"_s, u"2000"_s, u"stop"_s});
    const qint64 ended = out->waitFor(u"at "_s + command);
    QVERIFY2(ended >= 0, qPrintable(out->lines().join(u'\n')));
    const tonecheck::Verdict silent =
        tonecheck::fallsSilent(rec, rec.indexAt(ended), kFullAmplitude * 0.005);
    QVERIFY2(silent.clean, qPrintable(silent.detail));
    // Switched on again, it plays.
    QVERIFY(rec.waitForSound(rec.indexAt(ended) + kRate, 1000, 10000) >= 0);
    QVERIFY(out->finish());
    QCOMPARE(out->status(), 0);
}

// A hundred switch-ons and -offs within moments: nothing fails, and afterwards the line-out
// is silent.
void TstContract::switchedOnAndOffInQuickSuccession() {
    SinkRecorder rec;
    QVERIFY2(rec.start(), qPrintable(rec.error()));
    const std::unique_ptr<Driver> out = makeDriver(rec);
    out->run({u"flicker"_s, u"100"_s, u"wait"_s, u"2000"_s});
    const qint64 ended = out->waitFor(u"at flicker 100"_s, 30000);
    QVERIFY2(ended >= 0, qPrintable(out->lines().join(u'\n')));
    // Past what is on its way to the recorder, silent, and silent from then on.
    QTest::qWait(100);
    const tonecheck::Verdict silent =
        tonecheck::fallsSilent(rec, rec.size(), kFullAmplitude * 0.005);
    QVERIFY2(silent.clean, qPrintable(silent.detail));
    QVERIFY(out->finish());
    QCOMPARE(out->status(), 0);
}

// The only sink goes while a tone plays (the device unplugged, the server's output gone):
// the output takes the stop path on its own, no control touched, and says so once. The sink
// comes back for whatever runs next.
void TstContract::sinkGoneWhilePlaying() {
    if (onPipeWire())
        QSKIP("PipeWire 0.3.65 keeps a stream whose sink went playing on its dummy driver: no "
              "failure within 15 s, so the sound server's output cannot tell (still open)");
    SinkRecorder rec; // the clock only: the sink's monitor goes with it
    const std::unique_ptr<Driver> out = makeDriver(rec);
    out->run({u"tone"_s, u"40"_s, u"wait"_s, u"15000"_s});
    QVERIFY2(out->waitFor(u"at tone 40"_s) >= 0, qPrintable(out->lines().join(u'\n')));
    QTest::qWait(2000);
    QString module;
    for (const QString& line : pactl({u"list"_s, u"short"_s, u"modules"_s}).split(u'\n')) {
        if (line.contains(u"module-null-sink"_s) && line.contains(u"sink_name=nullsink"_s))
            module = line.section(u'\t', 0, 0);
    }
    QVERIFY(!module.isEmpty());
    m_awake.reset();
    pactl({u"unload-module"_s, module});
    const qint64 removed = rec.now();
    const bool finished = out->finish(20000);
    pactl({u"load-module"_s, u"module-null-sink"_s, u"sink_name=nullsink"_s, u"rate=44100"_s,
           u"channels=2"_s});
    pactl({u"set-default-sink"_s, u"nullsink"_s});
    wakeSink();
    QVERIFY2(finished, "the output went on without its sink, and said nothing");
    QCOMPARE(out->status(), 1);
    const QStringList failures = out->lines().filter(u"failed "_s);
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().startsWith(u"failed Die Tonausgabe ist abgebrochen: "_s),
             qPrintable(failures.first()));
    qInfo().noquote() << "stopped" << (out->waitFor(failures.first()) - removed) / 1'000'000
                      << "ms after the sink went:" << failures.first();
}

QTEST_GUILESS_MAIN(TstContract)
#include "tst_contract.moc"
