#include "signal/ToneSynth.h"
#include "signal/WaveReader.h"

#include <QRandomGenerator>
#include <QTest>

using namespace mirelda;

using mirelda::signal::readPcmWave;

namespace {

QByteArray le16(int value) {
    QByteArray bytes;
    bytes += char(value & 0xFF);
    bytes += char((value >> 8) & 0xFF);
    return bytes;
}

QByteArray le32(std::uint32_t value) {
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes += char((value >> (8 * i)) & 0xFF);
    return bytes;
}

QByteArray chunk(const char* id, const QByteArray& body, bool pad = true) {
    QByteArray bytes = QByteArray(id, 4) + le32(std::uint32_t(body.size())) + body;
    if (pad && body.size() % 2 != 0)
        bytes += '\0';
    return bytes;
}

QByteArray chunkClaiming(const char* id, std::uint32_t claimed, const QByteArray& body) {
    return QByteArray(id, 4) + le32(claimed) + body;
}

QByteArray fmtBody(int tag, int channels, std::uint32_t rate, int bits, bool withCbSize = false) {
    const int blockAlign = channels * bits / 8;
    QByteArray body = le16(tag) + le16(channels) + le32(rate) +
                      le32(rate * std::uint32_t(blockAlign)) + le16(blockAlign) + le16(bits);
    if (withCbSize)
        body += le16(0);
    return body;
}

QByteArray riff(const QByteArray& chunks) {
    return "RIFF" + le32(std::uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}

const QByteArray samples8 = QByteArray("\x7f\x80\x81\x82\x83", 5);

} // namespace

class TestWaveReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toneImageRoundTrip_data();
    void toneImageRoundTrip();
    void accepted_data();
    void accepted();
    void rejected_data();
    void rejected();
    void everyTruncationIsRejected();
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
    const auto wave = readPcmWave(image);
    QVERIFY(wave);
    QCOMPARE(wave->sampleRate, 11025);
    QCOMPARE(wave->channels, 1);
    QCOMPARE(wave->bitsPerSample, 8);
    QCOMPARE(wave->samples, image.mid(46));
}

void TestWaveReader::accepted_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QByteArray>("samples");

    const QByteArray fmt16 = chunk("fmt ", fmtBody(1, 1, 8000, 8));
    QTest::newRow("16-byte format chunk")
        << riff(fmt16 + chunk("data", samples8)) << 8000 << 1 << 8 << samples8;
    QTest::newRow("other chunks before, odd one padded")
        << riff(chunk("LIST", "abc") + fmt16 + chunk("fact", le32(5)) + chunk("data", samples8))
        << 8000 << 1 << 8 << samples8;
    QTest::newRow("data before format")
        << riff(chunk("data", samples8) + fmt16) << 8000 << 1 << 8 << samples8;
    QTest::newRow("bytes after the data chunk")
        << riff(fmt16 + chunk("data", samples8) + chunk("LIST", "info")) + "junk" << 8000 << 1 << 8
        << samples8;
    QTest::newRow("outer size too small is ignored")
        << QByteArray("RIFF") + le32(4) + "WAVE" + fmt16 + chunk("data", samples8) << 8000 << 1 << 8
        << samples8;
    const QByteArray stereo16 = chunk("fmt ", fmtBody(1, 2, 44100, 16, true));
    QTest::newRow("stereo 16 bit, partial frame dropped")
        << riff(stereo16 + chunk("data", "abcdefghij")) << 44100 << 2 << 16
        << QByteArray("abcdefgh");
}

void TestWaveReader::accepted() {
    QFETCH(QByteArray, file);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(QByteArray, samples);
    const auto wave = readPcmWave(file);
    QVERIFY(wave);
    QCOMPARE(wave->sampleRate, rate);
    QCOMPARE(wave->channels, channels);
    QCOMPARE(wave->bitsPerSample, bits);
    QCOMPARE(wave->samples, samples);
}

void TestWaveReader::rejected_data() {
    QTest::addColumn<QByteArray>("file");
    const QByteArray fmt = chunk("fmt ", fmtBody(1, 1, 11025, 8, true));
    const QByteArray data = chunk("data", samples8);

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not RIFF") << "RIFX" + riff(fmt + data).mid(4);
    QTest::newRow("not WAVE") << riff(fmt + data).replace(8, 4, "AVI ");
    QTest::newRow("header only") << riff({});
    QTest::newRow("no format chunk") << riff(data);
    QTest::newRow("no data chunk") << riff(fmt);
    QTest::newRow("float format") << riff(chunk("fmt ", fmtBody(3, 1, 11025, 32, true)) + data);
    QTest::newRow("extensible format") << riff(
        chunk("fmt ", fmtBody(0xFFFE, 1, 11025, 8) + le16(22) + QByteArray(22, '\0')) + data);
    QTest::newRow("format chunk too short")
        << riff(chunk("fmt ", fmtBody(1, 1, 11025, 8).left(14)) + data);
    QTest::newRow("format chunk 20 bytes")
        << riff(chunk("fmt ", fmtBody(1, 1, 11025, 8, true) + le16(0)) + data);
    QTest::newRow("zero channels") << riff(chunk("fmt ", fmtBody(1, 0, 11025, 8)) + data);
    QTest::newRow("zero rate") << riff(chunk("fmt ", fmtBody(1, 1, 0, 8)) + data);
    QTest::newRow("rate beyond int") << riff(chunk("fmt ", fmtBody(1, 1, 0x80000000u, 8)) + data);
    QTest::newRow("zero bits") << riff(chunk("fmt ", fmtBody(1, 1, 11025, 0)) + data);
    QTest::newRow("12 bits") << riff(chunk("fmt ", fmtBody(1, 1, 11025, 12)) + data);
    QTest::newRow("two format chunks") << riff(fmt + fmt + data);
    QTest::newRow("empty data") << riff(fmt + chunk("data", {}));
    QTest::newRow("data shorter than one frame")
        << riff(chunk("fmt ", fmtBody(1, 2, 11025, 16)) + chunk("data", "abc"));
    QTest::newRow("data shorter than declared") << riff(fmt + chunkClaiming("data", 6, samples8));
    QTest::newRow("data claims 4 GiB") << riff(fmt + chunkClaiming("data", 0xFFFFFFFFu, samples8));
    QTest::newRow("other chunk claims 4 GiB")
        << riff(fmt + chunkClaiming("LIST", 0xFFFFFFF0u, {}) + data);
}

void TestWaveReader::rejected() {
    QFETCH(QByteArray, file);
    QVERIFY(!readPcmWave(file));
}

void TestWaveReader::everyTruncationIsRejected() {
    const QByteArray image = signal::makeToneImage(24, 1000, 60);
    QVERIFY(readPcmWave(image));
    for (qsizetype length = 0; length < image.size(); ++length) {
        if (readPcmWave(image.left(length)))
            QFAIL(qPrintable(QStringLiteral("accepted a file cut to %1 bytes").arg(length)));
    }
}

// Garbage and damaged headers must be refused or read within bounds; the
// sanitizer build turns any stray read into a failure.
void TestWaveReader::randomInputNeverCrashes() {
    QRandomGenerator random(20240607);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes(random.bounded(200), Qt::Uninitialized);
        for (auto& byte : bytes)
            byte = char(random.bounded(256));
        if (round % 2 == 0 && bytes.size() >= 12)
            bytes.replace(0, 4, "RIFF").replace(8, 4, "WAVE");
        const auto wave = readPcmWave(bytes);
        if (wave)
            QVERIFY(wave->samples.size() <= bytes.size());
    }

    const QByteArray image = signal::makeToneImage(24, 10, 60);
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = image;
        for (int hits = 1 + random.bounded(4); hits > 0; --hits)
            damaged[random.bounded(46)] = char(random.bounded(256));
        const auto wave = readPcmWave(damaged);
        if (wave)
            QVERIFY(wave->samples.size() <= damaged.size());
    }
}

QTEST_GUILESS_MAIN(TestWaveReader)
#include "tst_wavereader.moc"
