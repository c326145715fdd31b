/*
 * Checks the WAV image that makeToneImage returns as raw bytes: its header, how many samples
 * follow, their values, and whether a one-second tone can loop without a seam. The tests skip a
 * header of fixed size and read what lies behind it as unsigned 8-bit samples around a level of
 * 127. Each test builds its own images and shares no state with the others, so they can run in any
 * order.
 */
#include "signal/ToneSynth.h"
#include "signal/WaveFormat.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using namespace mirelda;

using mirelda::signal::makeToneImage;

namespace {

// 12 bytes of RIFF header, 8 + 18 of format chunk and 8 of data chunk header; the first sample
// follows at once.
constexpr int kHeaderSize = 46;

std::uint32_t u32At(const QByteArray& image, int offset) {
    std::uint32_t value = 0;
    // Little-endian, so the highest byte goes in first: 11 2B 00 00 gives 0x2B11, 11025. Without
    // the unsigned cast a byte above 127 could be sign-extended and overwrite the bits above it.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(image[offset + i]);
    return value;
}

// The image must hold sample i; a header-only image has not even sample 0.
unsigned char sampleAt(const QByteArray& image, int i) {
    return static_cast<unsigned char>(image[kHeaderSize + i]);
}

} // namespace

class TestToneSynth : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneSecondHeaderIsExact_data();
    void oneSecondHeaderIsExact();
    void sampleCountFollowsDuration_data();
    void sampleCountFollowsDuration();
    void frequency24Samples();
    void samplesStayBetween68And186_data();
    void samplesStayBetween68And186();
    void oneSecondHoldsWholePeriods_data();
    void oneSecondHoldsWholePeriods();
    void zeroAmplitudeIsSilenceAt127();
};

void TestToneSynth::oneSecondHeaderIsExact_data() {
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("amplitude");
    QTest::newRow("24 Hz") << 24 << 60;
    QTest::newRow("1 Hz") << 1 << 60;
    QTest::newRow("6615 Hz") << 6615 << 60;
    QTest::newRow("amplitude 0") << 192 << 0;
}

void TestToneSynth::oneSecondHeaderIsExact() {
    QFETCH(int, frequency);
    QFETCH(int, amplitude);
    // Neither frequency nor amplitude shows in the header, so every row expects the same bytes.
    const QByteArray image = makeToneImage(frequency, 1000, static_cast<std::uint8_t>(amplitude));
    // An 18-byte format chunk with cbSize 0, and no pad byte after the odd data chunk.
    const QByteArray expected = QByteArray::fromHex("52494646372B000057415645666D742012000000"
                                                    "01000100112B0000112B00000100080000006461"
                                                    "7461112B0000");
    // Guards the hex literal itself against a lost or extra digit.
    QCOMPARE(expected.size(), kHeaderSize);
    QCOMPARE(image.left(kHeaderSize).toHex(' '), expected.toHex(' '));
    QCOMPARE(image.size(), 11071);
}

void TestToneSynth::sampleCountFollowsDuration_data() {
    QTest::addColumn<int>("durationMs");
    QTest::addColumn<int>("samples");
    QTest::newRow("1000 ms") << 1000 << 11025;
    QTest::newRow("500 ms cuts 5512.5") << 500 << 5512;
    QTest::newRow("999 ms cuts 11013.975") << 999 << 11013;
    QTest::newRow("1 ms") << 1 << 11;
    QTest::newRow("2000 ms") << 2000 << 22050;
    QTest::newRow("0 ms") << 0 << 0;
    // The length is held at zero, which leaves the bare 46-byte header.
    QTest::newRow("negative gives no samples") << -1000 << 0;
}

void TestToneSynth::sampleCountFollowsDuration() {
    QFETCH(int, durationMs);
    QFETCH(int, samples);
    const QByteArray image = makeToneImage(24, durationMs, 60);
    QCOMPARE(image.size(), kHeaderSize + samples);
    // The RIFF size leaves out its own first 8 bytes: 46 - 8 = 38, plus the samples.
    QCOMPARE(u32At(image, 4), std::uint32_t(38 + samples));
    QCOMPARE(u32At(image, 42), std::uint32_t(samples));
    // The length is given because the literal starts with zero bytes, which would otherwise end it
    // at once.
    QCOMPARE(image.mid(36, 6), QByteArray("\0\0data", 6));
    if (samples > 0)
        QCOMPARE(sampleAt(image, 0), 127);
}

// At 24 Hz and amplitude 60 the sine first climbs about 0.82 a sample: sample 6 is 4.92 above the
// level and is cut to 131, where rounding would give 132.
void TestToneSynth::frequency24Samples() {
    const QByteArray image = makeToneImage(24, 1000, 60);
    // Trunc, not round, around a silence level of 127.
    const QList<int> firstEight = {127, 127, 128, 129, 130, 131, 131, 132};
    QList<int> got;
    for (int i = 0; i < 8; ++i)
        got << sampleAt(image, i);
    QCOMPARE(got, firstEight);

    const auto samples = QByteArrayView(image).sliced(kHeaderSize);
    // Where plain char is signed, 186 compares as -70 and would pass for the minimum.
    const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end(), [](char a, char b) {
        return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
    });
    QCOMPARE(static_cast<unsigned char>(*lo), 68);
    QCOMPARE(static_cast<unsigned char>(*hi), 186);
}

void TestToneSynth::samplesStayBetween68And186_data() {
    QTest::addColumn<int>("frequency");
    for (int f : {1, 2, 3, 80, 192, 441, 1000, 2756, 5000, 6615})
        QTest::addRow("%d Hz", f) << f;
}

// The sample rate, 11025, is odd, so no sample falls exactly on a sine's peak. The swing stays
// just under 60 and is cut towards zero to 59 both ways: 127 - 59 and 127 + 59.
void TestToneSynth::samplesStayBetween68And186() {
    QFETCH(int, frequency);
    const QByteArray image = makeToneImage(frequency, 1000, 60);
    for (int i = 0; i < signal::kSampleRate; ++i) {
        const int s = sampleAt(image, i);
        if (s < 68 || s > 186)
            QFAIL(qPrintable(QStringLiteral("sample %1 is %2").arg(i).arg(s)));
    }
}

void TestToneSynth::oneSecondHoldsWholePeriods_data() {
    QTest::addColumn<int>("frequency");
    for (int f : {1, 7, 24, 99, 192, 1001, 3001, 4999, 6007, 6615})
        QTest::addRow("%d Hz", f) << f;
}

// The loop is seamless only if the second after the file continues exactly as
// the file began: a two-second tone must repeat its first second byte for byte.
// A single-precision angular step or a drifting phase sum breaks this.
void TestToneSynth::oneSecondHoldsWholePeriods() {
    QFETCH(int, frequency);
    const QByteArray twoSeconds = makeToneImage(frequency, 2000, 60);
    const QByteArray oneSecond = makeToneImage(frequency, 1000, 60);
    const QByteArray first = twoSeconds.mid(kHeaderSize, signal::kSampleRate);
    const QByteArray second = twoSeconds.mid(kHeaderSize + signal::kSampleRate);
    QCOMPARE(first, oneSecond.mid(kHeaderSize));
    // Must come before the mismatch search, which takes no end for the second range and would read
    // past a shorter one.
    QCOMPARE(second.size(), first.size());
    const auto mismatch = std::mismatch(first.begin(), first.end(), second.begin());
    if (mismatch.first != first.end())
        QFAIL(qPrintable(QStringLiteral("sample %1 differs from its copy one second later")
                             .arg(mismatch.first - first.begin())));
}

void TestToneSynth::zeroAmplitudeIsSilenceAt127() {
    const QByteArray image = makeToneImage(440, 100, 0);
    // 100 ms is 1102.5 samples, cut to 1102; comparing the whole rest checks the length too.
    QCOMPARE(image.mid(kHeaderSize), QByteArray(1102, char(127)));
}

QTEST_GUILESS_MAIN(TestToneSynth)
#include "tst_tonesynth.moc"
