// Where one looped tone may hand over to the next: the period count read from the
// samples, and the next period start at or after a frame.

#include "signal/ToneSeam.h"
#include "signal/ToneSynth.h"
#include "signal/WaveReader.h"

#include <QTest>

#include <cmath>
#include <numbers>

using namespace mirelda;

class TestToneSeam : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void periodsOfToneFiles_data();
    void periodsOfToneFiles();
    void periodsOfOtherData_data();
    void periodsOfOtherData();
    void nextPeriodStart_data();
    void nextPeriodStart();
    void joinKeepsTheWaveformSteady();
};

void TestToneSeam::periodsOfToneFiles_data() {
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("periods");
    for (const int f : {1, 20, 24, 80, 192, 1000, 5000})
        QTest::addRow("%d Hz", f) << f << f;
    // Above half the sample rate the samples hold the alias, 11025 - 6615 Hz: that is the
    // waveform that sounds, and the one to keep in step with.
    QTest::newRow("6615 Hz") << 6615 << 4410;
}

// A one-second tone file holds exactly as many periods as its frequency.
void TestToneSeam::periodsOfToneFiles() {
    QFETCH(int, frequency);
    QFETCH(int, periods);
    const std::optional<QByteArray> samples =
        signal::toneSamples(signal::makeToneImage(frequency, 1000, 60));
    QVERIFY(samples);
    QCOMPARE(signal::countPeriods(*samples), periods);
}

void TestToneSeam::periodsOfOtherData_data() {
    QTest::addColumn<QByteArray>("samples");
    QTest::addColumn<int>("periods");
    QTest::newRow("silence") << QByteArray(100, char(127)) << 0;
    QTest::newRow("one sample") << QByteArray(1, char(200)) << 0;
    QTest::newRow("square, three periods")
        << QByteArray("\x10\x10\xf0\xf0\x10\x10\xf0\xf0\x10\x10\xf0\xf0", 12) << 3;
}

void TestToneSeam::periodsOfOtherData() {
    QFETCH(QByteArray, samples);
    QFETCH(int, periods);
    QCOMPARE(signal::countPeriods(samples), periods);
}

void TestToneSeam::nextPeriodStart_data() {
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<int>("periods");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("start");
    // 24 Hz in 11025 frames: periods begin at ceil(k × 459.375).
    QTest::newRow("at the start") << qint64(11025) << 24 << qint64(0) << qint64(0);
    QTest::newRow("just after it") << qint64(11025) << 24 << qint64(1) << qint64(460);
    QTest::newRow("on a start") << qint64(11025) << 24 << qint64(460) << qint64(460);
    QTest::newRow("rounded up") << qint64(11025) << 24 << qint64(919) << qint64(919);
    QTest::newRow("past the last") << qint64(11025) << 24 << qint64(10567) << qint64(11025);
    QTest::newRow("at the end") << qint64(11025) << 24 << qint64(11025) << qint64(11025);
    QTest::newRow("whole periods") << qint64(11025) << 105 << qint64(106) << qint64(210);
    QTest::newRow("no periods: anywhere") << qint64(11025) << 0 << qint64(1234) << qint64(1234);
}

void TestToneSeam::nextPeriodStart() {
    QFETCH(qint64, frames);
    QFETCH(int, periods);
    QFETCH(qint64, from);
    QFETCH(qint64, start);
    QCOMPARE(signal::nextPeriodStart(frames, periods, from), start);
}

// Handing over from one tone file to another at the old one's next period start keeps
// every step between neighbouring samples within the steeper tone's own.
void TestToneSeam::joinKeepsTheWaveformSteady() {
    const auto samples = [](int f) {
        return *signal::toneSamples(signal::makeToneImage(f, 1000, 60));
    };
    const auto steepest = [](const QByteArray& s) {
        int most = 0;
        for (qsizetype i = 1; i < s.size(); ++i)
            most = std::max(most, std::abs(int(quint8(s[i])) - int(quint8(s[i - 1]))));
        return most;
    };
    for (const auto& [from, to] : {std::pair{24, 80}, {80, 24}, {192, 20}, {37, 41}}) {
        const QByteArray a = samples(from);
        const QByteArray b = samples(to);
        for (const qint64 at : {qint64(1), qint64(3000), qint64(11000)}) {
            const qint64 join = signal::nextPeriodStart(a.size(), from, at);
            const QByteArray seam = a.left(join).right(4) + b.left(4);
            QVERIFY2(steepest(seam) <= std::max(steepest(a), steepest(b)),
                     qPrintable(QString("%1 to %2 Hz at %3").arg(from).arg(to).arg(join)));
        }
    }
}

QTEST_GUILESS_MAIN(TestToneSeam)
#include "tst_toneseam.moc"
