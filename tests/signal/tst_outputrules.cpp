/*
 * Pins down the arithmetic behind the sound output: tone frequency, whether to wait for a factor,
 * volume in percent, and the packed left and right levels. Tables hold chosen edge cases, each row
 * fetched by the test slot of the same name, while sweeps compare whole ranges with a second
 * calculation. For the wished tyre that second calculation is hardwareFrequency, usable only where
 * long double has a 64-bit mantissa; elsewhere the two big sweeps skip themselves and the tables
 * still run. The slots share no state, so their order does not matter.
 */
#include "signal/OutputRules.h"

#include "tests/support/FrequencyCases.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace mirelda::signal;

namespace {

// Where long double is the x87 type, the hardware is the yardstick; elsewhere
// the cross-architecture check compares with x86-64.
constexpr bool kHardwareIsExtended = std::numeric_limits<long double>::digits == 64;

// The order of operations is part of the result, since each step rounds. The double 0.8 lies
// slightly above 0.8, so its reciprocal falls just short of 1.25; times 100 and 0.8L that stays
// just below 100 and is cut to 99. Multiplying speed by 0.8 first could round differently.
std::int32_t hardwareFrequency(int speed, double faktor) {
    const long double f =
        (1.0L / static_cast<long double>(faktor)) * static_cast<long double>(speed) * 0.8L;
    if (!(f > 0)) // NaN too
        return 0;
    // Converting a value outside the target's range is undefined in C++, so the limit is applied
    // before the cast. Infinity, as from a zero factor at a positive speed, ends here too.
    if (f >= static_cast<long double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(f);
}

} // namespace

class TestOutputRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toneFrequencyCases_data();
    void toneFrequencyCases();
    void factoryTyreIsPointEightHertzPerKmh();
    void waitsForFactorCases_data();
    void waitsForFactorCases();
    void wishedTyreMatchesHardwareAtEverySpeed();
    void wishedTyreMatchesHardwareOnRandomPairs();
    void volumePercentCases_data();
    void volumePercentCases();
    void volumePercentMatchesTruncatedQuotient();
    void levelWordCases_data();
    void levelWordCases();
};

void TestOutputRules::toneFrequencyCases_data() {
    QTest::addColumn<int>("speed");
    QTest::addColumn<bool>("wished");
    QTest::addColumn<double>("faktor");
    QTest::addColumn<int>("frequency");

    // The factory tone is speed × 0.8, cut: 30 gives 24. The factor column must have no influence,
    // which the next row shows with 80 where the wished tyre would give 99.
    QTest::newRow("factory 30") << 30 << false << 0.0 << 24;
    QTest::newRow("factory 100 ignores faktor") << 100 << false << 0.8 << 80;
    QTest::newRow("factory 240") << 240 << false << 0.0 << 192;
    QTest::newRow("factory 1 gives no tone") << 1 << false << 0.0 << 0;
    QTest::newRow("factory 2") << 2 << false << 0.0 << 1;
    QTest::newRow("factory 0") << 0 << false << 0.0 << 0;
    // Cut toward zero: 3.2, 4.0, 4.8, 100.0, 159.2, 191.2 Hz.
    QTest::newRow("factory 4") << 4 << false << 0.0 << 3;
    // Whole products are the delicate ones: 5 × 0.8 must come out as 4, and a product rounded just
    // below it would be cut to 3.
    QTest::newRow("factory 5") << 5 << false << 0.0 << 4;
    QTest::newRow("factory 6") << 6 << false << 0.0 << 4;
    QTest::newRow("factory 125") << 125 << false << 0.0 << 100;
    QTest::newRow("factory 199") << 199 << false << 0.0 << 159;
    QTest::newRow("factory 239") << 239 << false << 0.0 << 191;
    // Double arithmetic would give 100 here; extended gives one less.
    QTest::newRow("wished 0.8 at 100") << 100 << true << 0.8 << 99;
    QTest::newRow("wished 1.0 at 100") << 100 << true << 1.0 << 80;
    QTest::newRow("wished 0.5 at 100") << 100 << true << 0.5 << 160;
    // A factor below 1 raises the tone: 240 / 0.95 × 0.8 is about 202.1, cut to 202.
    QTest::newRow("wished 0.95 at 240") << 240 << true << 0.95 << 202;
    QTest::newRow("wished at 0 km/h") << 0 << true << 0.8 << 0;
    // Zero stands for a missing comparison and must give silence, although dividing by it would
    // yield infinity and so the largest value.
    QTest::newRow("no comparison") << 100 << true << 0.0 << 0;
    QTest::newRow("negative faktor") << 100 << true << -0.8 << 0;
    QTest::newRow("not a number") << 100 << true << std::numeric_limits<double>::quiet_NaN() << 0;
    QTest::newRow("infinite faktor") << 100 << true << std::numeric_limits<double>::infinity() << 0;
    QTest::newRow("tiny faktor saturates")
        << 240 << true << 1e-300 << std::numeric_limits<std::int32_t>::max();
    QTest::newRow("subnormal faktor saturates")
        << 1 << true << std::numeric_limits<double>::denorm_min()
        << std::numeric_limits<std::int32_t>::max();
    QTest::newRow("huge faktor gives no tone") << 240 << true << 1e308 << 0;
    QTest::newRow("negative speed") << -100 << true << 0.8 << 0;
    // Two signs cancel, as in the extended arithmetic.
    QTest::newRow("negative speed and faktor") << -100 << true << -0.8 << 99;
    // The magnitude is 2147483648 × 2 × 0.8, about 3.4 thousand million, hence the largest value.
    // The lowest int has no positive counterpart, so the sign cannot be dropped by negating the
    // speed as an int.
    QTest::newRow("lowest int speed, negative faktor")
        << std::numeric_limits<int>::min() << true << -0.5
        << std::numeric_limits<std::int32_t>::max();
    // 2^31 - 1 exactly is not cut.
    QTest::newRow("just below the largest") << 2'000'000'000 << true << 0.8 << 1'999'999'999;
}

// Only the wished tyre without a factor waits; the factory tone never needs one, and a
// factor too large to give a tone is no reason to wait.
void TestOutputRules::waitsForFactorCases_data() {
    QTest::addColumn<bool>("wished");
    QTest::addColumn<double>("faktor");
    QTest::addColumn<bool>("waits");
    QTest::newRow("wished, no comparison") << true << 0.0 << true;
    QTest::newRow("wished, not a number")
        << true << std::numeric_limits<double>::quiet_NaN() << true;
    QTest::newRow("wished, infinite") << true << std::numeric_limits<double>::infinity() << true;
    QTest::newRow("wished, negative") << true << -0.8 << true;
    QTest::newRow("wished, a factor") << true << 0.9789 << false;
    QTest::newRow("wished, a tiny factor") << true << 1e-300 << false;
    // toneFrequency gives 0 for this factor as well, so a silent tone alone does not tell whether
    // a factor is awaited.
    QTest::newRow("wished, a huge factor") << true << 1e308 << false;
    QTest::newRow("factory, no comparison") << false << 0.0 << false;
    QTest::newRow("factory, a factor") << false << 0.8 << false;
}

void TestOutputRules::waitsForFactorCases() {
    QFETCH(bool, wished);
    QFETCH(double, faktor);
    QFETCH(bool, waits);
    QCOMPARE(waitsForFactor(wished, faktor), waits);
}

void TestOutputRules::toneFrequencyCases() {
    QFETCH(int, speed);
    QFETCH(bool, wished);
    QFETCH(double, faktor);
    QFETCH(int, frequency);
    QCOMPARE(toneFrequency(speed, wished, faktor), frequency);
    if constexpr (kHardwareIsExtended) {
        // The reference knows only the wished formula, so factory rows stay out. A zero factor is
        // left out because the reference would return the largest value where the table wants 0.
        // NaN is unequal to 0 and is therefore compared.
        if (wished && faktor != 0)
            QCOMPARE(hardwareFrequency(speed, faktor), frequency);
    }
}

// Trunc(position × 0.8) with 0.8 as the extended constant, for every slider position.
void TestOutputRules::factoryTyreIsPointEightHertzPerKmh() {
    // Needs no extended hardware and runs everywhere. Position 239 gives 191.2 and so 191.
    for (int position = 0; position <= 240; ++position) {
        const auto expected = static_cast<int>(std::trunc(position * 0.8L));
        QCOMPARE(toneFrequency(position, false, 0.0), expected);
    }
}

// Every slider position for every factor that real tyre comparisons give.
void TestOutputRules::wishedTyreMatchesHardwareAtEverySpeed() {
    if constexpr (!kHardwareIsExtended) {
        QSKIP("long double is not the 80-bit extended type here");
    } else {
        const std::vector<double> factors = testcases::tyreFactors();
        // An empty or shortened list would let the loops pass with little or nothing compared.
        QVERIFY(factors.size() > 1000);
        for (const double faktor : factors) {
            for (int speed = 0; speed <= 240; ++speed) {
                // Zero is not filtered here, so the list must not contain it: the reference would
                // saturate at any speed above 0. The failure message prints the factor with 17
                // significant digits, enough to restore the same double.
                if (toneFrequency(speed, true, faktor) != hardwareFrequency(speed, faktor))
                    QFAIL(qPrintable(
                        QStringLiteral("%1 km/h at factor %2").arg(speed).arg(faktor, 0, 'g', 17)));
            }
        }
    }
}

void TestOutputRules::wishedTyreMatchesHardwareOnRandomPairs() {
    if constexpr (!kHardwareIsExtended) {
        QSKIP("long double is not the 80-bit extended type here");
    } else {
        testcases::RandomPairs pairs(16);
        for (int i = 0; i < 3'000'000; ++i) {
            const auto [speed, faktor] = pairs.next();
            // Random pairs may hold a zero factor, for which the reference's division is no
            // yardstick.
            if (faktor != 0 &&
                toneFrequency(speed, true, faktor) != hardwareFrequency(speed, faktor))
                QFAIL(qPrintable(
                    QStringLiteral("%1 km/h at factor %2").arg(speed).arg(faktor, 0, 'g', 17)));
        }
    }
}

// The percentage is cut, not rounded: 254 gives 99.6 and so 99, which leaves 100 to full volume
// alone.
void TestOutputRules::volumePercentCases_data() {
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("percent");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1") << 1 << 0;
    QTest::newRow("3") << 3 << 1;
    QTest::newRow("51") << 51 << 20;
    QTest::newRow("128") << 128 << 50;
    QTest::newRow("254") << 254 << 99;
    QTest::newRow("255") << 255 << 100;
}

void TestOutputRules::volumePercentCases() {
    QFETCH(int, volume);
    QFETCH(int, percent);
    QCOMPARE(volumePercent(volume), percent);
}

void TestOutputRules::volumePercentMatchesTruncatedQuotient() {
    for (int volume = 0; volume <= 255; ++volume)
        QCOMPARE(volumePercent(volume), static_cast<int>(std::trunc(volume * 100.0 / 255.0)));
}

// The rows fit volume × share / 100, cut, then times 512, where balance is the left share and 100
// − balance the right. For 51 centred that is 25.5, cut to 25, and 25 × 512 = 12800.
void TestOutputRules::levelWordCases_data() {
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("balance");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::newRow("silent") << 0 << 50 << 0 << 0;
    QTest::newRow("51 centred") << 51 << 50 << 12800 << 12800;
    QTest::newRow("128 centred") << 128 << 50 << 32768 << 32768;
    QTest::newRow("255 centred") << 255 << 50 << 65024 << 65024;
    QTest::newRow("1 centred rounds down") << 1 << 50 << 0 << 0;
    // Full-scale channels leave the 16-bit field and wrap.
    QTest::newRow("128 right only wraps") << 128 << 0 << 0 << 0;
    // 255 × 512 = 130560, and less 65536 that leaves 65024, the same level as 255 centred.
    QTest::newRow("255 right only wraps") << 255 << 0 << 0 << 65024;
    QTest::newRow("255 left only wraps") << 255 << 100 << 65024 << 0;
    // Only one side wraps: left is 60 × 512 = 30720, right is 140 × 512 = 71680, less 65536 =
    // 6144.
    QTest::newRow("200 at 30") << 200 << 30 << 30720 << 6144;
}

void TestOutputRules::levelWordCases() {
    QFETCH(int, volume);
    QFETCH(int, balance);
    QFETCH(int, left);
    QFETCH(int, right);
    // Left sits in the low half, right in the high half. Checking both shows that an overflowing
    // left does not carry over: 255 left only must leave right at 0. The word is unsigned, so the
    // shift brings in zeros even when right has its top bit set.
    const std::uint32_t word = levelWord(volume, balance);
    QCOMPARE(int(word & 0xFFFF), left);
    QCOMPARE(int(word >> 16), right);
}

QTEST_GUILESS_MAIN(TestOutputRules)
#include "tst_outputrules.moc"
