// The one rule for a playable tone: the image this program writes, 8-bit unsigned mono at
// 11025 Hz, and nothing else; every damaged or foreign image is refused within bounds.

#include "signal/ToneSynth.h"
#include "signal/WaveReader.h"

#include <QRandomGenerator>
#include <QTest>

using namespace mirelda;

using mirelda::signal::toneSamples;

namespace {

// Stores the low byte first, as RIFF does: 22050 (0x5622) becomes 22 56. Both offsets must already
// lie inside the image, since nothing here grows it.
void putU16(QByteArray& image, int at, int value) {
    image[at] = char(value & 0xFF);
    image[at + 1] = char((value >> 8) & 0xFF);
}

void putU32(QByteArray& image, int at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        image[at + i] = char((value >> (8 * i)) & 0xFF);
}

} // namespace

// Qt Test runs each slot on its own and takes the rows for a test from the slot of the same name
// plus _data, so such a pair must be renamed together.
class TestWaveReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toneImageRoundTrip_data();
    void toneImageRoundTrip();
    void refused_data();
    void refused();
    void everyTruncationIsRefused();
    void randomInputNeverCrashes();
};

void TestWaveReader::toneImageRoundTrip_data() {
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("durationMs");
    QTest::newRow("24 Hz, 1 s") << 24 << 1000;
    QTest::newRow("6615 Hz, 1 s") << 6615 << 1000;
    QTest::newRow("80 Hz, 500 ms") << 80 << 500;
    QTest::newRow("1 Hz, 1 ms") << 1 << 1;
}

void TestWaveReader::toneImageRoundTrip() {
    QFETCH(int, frequency);
    QFETCH(int, durationMs);
    const QByteArray image = signal::makeToneImage(frequency, durationMs, 60);
    const std::optional<QByteArray> samples = toneSamples(image);
    // Returns from the test on a refusal, so the dereference below never meets an empty optional.
    QVERIFY(samples);
    // The samples start at 46: 12 bytes of RIFF header, 8 + 18 of format chunk, 8 of data chunk
    // header.
    QCOMPARE(*samples, image.mid(46));
}

void TestWaveReader::refused_data() {
    QTest::addColumn<QByteArray>("image");
    const QByteArray tone = signal::makeToneImage(24, 1000, 60);
    // Each row damages its own copy, so a refusal comes from that row's change alone.
    const auto with = [&](auto change) {
        QByteArray other = tone;
        change(other);
        return other;
    };
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("header only") << signal::makeToneImage(24, 0, 60);
    QTest::newRow("not RIFF") << with([](QByteArray& b) { b[3] = 'X'; });
    QTest::newRow("not WAVE") << with([](QByteArray& b) { b.replace(8, 4, "AVI "); });
    QTest::newRow("outer size wrong") << with([](QByteArray& b) { putU32(b, 4, 11064); });
    QTest::newRow("16-byte format chunk") << with([](QByteArray& b) { putU32(b, 16, 16); });
    QTest::newRow("float format") << with([](QByteArray& b) { putU16(b, 20, 3); });
    QTest::newRow("stereo") << with([](QByteArray& b) { putU16(b, 22, 2); });
    // Rate and byte rate change together, so the header still agrees with itself and the rate is
    // what is foreign.
    QTest::newRow("8000 Hz") << with([](QByteArray& b) {
        putU32(b, 24, 8000);
        putU32(b, 28, 8000);
    });
    // The derived fields follow the sample width: 11025 * 2 = 22050 bytes a second, 2 bytes a
    // frame.
    QTest::newRow("16 bit, right size") << with([](QByteArray& b) {
        putU32(b, 28, 22050);
        putU16(b, 32, 2);
        putU16(b, 34, 16);
    });
    QTest::newRow("cbSize not 0") << with([](QByteArray& b) { putU16(b, 36, 2); });
    QTest::newRow("no data chunk") << with([](QByteArray& b) { b.replace(38, 4, "LIST"); });
    QTest::newRow("data shorter than declared") << tone.left(tone.size() - 1);
    QTest::newRow("data longer than declared") << tone + '\x7f';
    // As a signed 32-bit number this size is -1, and adding an offset to it in 32 bits wraps
    // round.
    QTest::newRow("data claims 4 GiB") << with([](QByteArray& b) { putU32(b, 42, 0xFFFFFFFFu); });
}

void TestWaveReader::refused() {
    QFETCH(QByteArray, image);
    QVERIFY(!toneSamples(image));
}

void TestWaveReader::everyTruncationIsRefused() {
    const QByteArray image = signal::makeToneImage(24, 1000, 60);
    // Without this check, a reader that refused everything would pass the loop.
    QVERIFY(toneSamples(image));
    for (qsizetype length = 0; length < image.size(); ++length) {
        if (toneSamples(image.left(length)))
            QFAIL(qPrintable(QStringLiteral("accepted an image cut to %1 bytes").arg(length)));
    }
}

// Garbage and damaged headers must be refused or read within bounds; the
// sanitizer build turns any stray read into a failure.
void TestWaveReader::randomInputNeverCrashes() {
    // The fixed seed repeats the same inputs on every run, so a failure can be reproduced.
    QRandomGenerator random(20240607);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes(random.bounded(200), Qt::Uninitialized);
        for (auto& byte : bytes)
            byte = char(random.bounded(256));
        // Half the rounds get valid tags, to carry the garbage past the tag checks; both tags need
        // 12 bytes.
        if (round % 2 == 0 && bytes.size() >= 12)
            bytes.replace(0, 4, "RIFF").replace(8, 4, "WAVE");
        QVERIFY(!toneSamples(bytes));
    }

    const QByteArray image = signal::makeToneImage(24, 10, 60);
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = image;
        // One to four hits, all within the 46 header bytes. A hit may write the value already
        // there, so acceptance is possible, and the untouched samples must then come back.
        for (int hits = 1 + random.bounded(4); hits > 0; --hits)
            damaged[random.bounded(46)] = char(random.bounded(256));
        if (const auto samples = toneSamples(damaged))
            QCOMPARE(*samples, image.mid(46)); // only a header that is still ours
    }
}

QTEST_GUILESS_MAIN(TestWaveReader)
#include "tst_wavereader.moc"
