/*
 * Checks the Extended arithmetic, which works on a sign, a 64-bit significand and a power of two,
 * against fixed bit patterns and, where long double has 64 significant bits, against the
 * processor. The _data functions list operands and expected parts; the test of the same name
 * builds the operands, runs one operation and compares the parts of the result. The random tests
 * carry the same operands over into long double, do the operation on both sides and stop at the
 * first difference. The fixed rows need no such hardware, so they check the rounding on other
 * platforms too.
 */
#include "signal/Extended.h"

#include <QProcess>
#include <QTest>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>

using mirelda::signal::Extended;

namespace {

// 2^63, the smallest significand with its highest bit set. Nonzero results are expected in that
// normalised form, which makes the pair of significand and exponent unique: 1.0 is kTopBit with
// exponent -63.
constexpr quint64 kTopBit = quint64{1} << 63;

// Where long double is the x87 type the hardware is the yardstick for every
// rounding; elsewhere the cross-architecture check compares with x86-64.
constexpr bool kHardwareIsExtended = std::numeric_limits<long double>::digits == 64;

// The magnitude need not be normalised: rows pass plain integers such as 3 or 5, and the operators
// must still give a result with its top bit set.
Extended fromSigned(quint64 magnitude, int exponent, bool negative) {
    return Extended::fromParts(negative, magnitude, exponent);
}

long double toLongDouble(const Extended& x) {
    // Exact where long double has 64 significant bits: the cast keeps the whole significand and
    // ldexp changes nothing but the exponent. With 53 bits the cast would already round, so
    // callers stay behind kHardwareIsExtended.
    const long double magnitude =
        std::ldexp(static_cast<long double>(x.significand()), x.exponent());
    return x.isNegative() ? -magnitude : magnitude;
}

// Same sign and same bits: the value x holds exactly.
bool sameValue(const Extended& x, long double hardware) {
    // The == takes -0.0 and 0.0 as equal, so the sign bits are compared as well.
    return x.isNegative() == std::signbit(hardware) && toLongDouble(x) == hardware;
}

// Significands of every kind: all bits random, and ones whose low bits are
// zero, so that products land on exact halves and ties get exercised.
quint64 randomSignificand(std::mt19937_64& rng) {
    const quint64 bits = rng() | kTopBit;
    // From 0 to 63, which keeps the shift below the width of 64. At 63 the mask leaves the top bit
    // alone, a power of two; at 0 it clears nothing.
    const int zeros = static_cast<int>(rng() % 64);
    return (rng() & 1) != 0 ? bits : bits & ~((quint64{1} << zeros) - 1);
}

Extended randomExtended(std::mt19937_64& rng) {
    const int exponent = static_cast<int>(rng() % 400) - 263;
    return Extended::fromParts((rng() & 1) != 0, randomSignificand(rng), exponent);
}

QString describe(const Extended& x) {
    return QStringLiteral("%1%2 x 2^%3")
        .arg(x.isNegative() ? QStringLiteral("-") : QString())
        .arg(x.significand(), 16, 16, QLatin1Char('0'))
        .arg(x.exponent());
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot ending in _data is no test of its own: it fills the table for the slot without that ending,
// which then runs once per row.
class TestExtended : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void constants();
    void fromDoubleIsExact_data();
    void fromDoubleIsExact();
    void multiply_data();
    void multiply();
    void divide_data();
    void divide();
    void toDouble_data();
    void toDouble();
    void toDoubleAssertsNormalRange();
    void truncatedMagnitude_data();
    void truncatedMagnitude();
    void matchesHardwareOnRandomOperands();
    void angularStepMatchesHardware();
};

void TestExtended::constants() {
    // 0.8 is CCCC... without end in hexadecimal; the part cut off after 64 bits is more than half
    // a unit, so the last digit goes up from C to D.
    QCOMPARE(Extended::pointEight().significand(), 0xCCCC'CCCC'CCCC'CCCDu);
    QCOMPARE(Extended::pointEight().exponent(), -64);
    QCOMPARE(Extended::pi().significand(), 0xC90F'DAA2'2168'C235u);
    QCOMPARE(Extended::pi().exponent(), -62);
    if constexpr (kHardwareIsExtended) {
        QVERIFY(sameValue(Extended::pointEight(), 0.8L));
        QVERIFY(sameValue(Extended::pi(), std::numbers::pi_v<long double>));
    }
}

void TestExtended::fromDoubleIsExact_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<quint64>("significand");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<bool>("negative");
    QTest::newRow("one") << 1.0 << kTopBit << -63 << false;
    // The double nearest 0.8 has the 53 bits 0x1999999999999A. Moved up by 11 places they end in
    // D000, unlike the CCCD of pointEight: the conversion must not invent the digits a double has
    // lost.
    QTest::newRow("0.8") << 0.8 << quint64{0xCCCC'CCCC'CCCC'D000u} << -64 << false;
    QTest::newRow("-2.5") << -2.5 << quint64{0xA000'0000'0000'0000u} << -62 << true;
    // A single bit worth 2^-1074, which is normalised like any other value: 2^63 × 2^-1137.
    QTest::newRow("smallest subnormal")
        << std::numeric_limits<double>::denorm_min() << kTopBit << -1074 - 63 << false;
    QTest::newRow("largest") << std::numeric_limits<double>::max()
                             << quint64{0xFFFF'FFFF'FFFF'F800u} << 1024 - 64 << false;
    // Zero has no top bit to normalise, so it is held as significand 0 with exponent 0, and the
    // sign survives.
    QTest::newRow("negative zero") << -0.0 << quint64{0} << 0 << true;
}

void TestExtended::fromDoubleIsExact() {
    QFETCH(double, value);
    QFETCH(quint64, significand);
    QFETCH(int, exponent);
    QFETCH(bool, negative);
    const Extended x = Extended::fromDouble(value);
    QCOMPARE(x.significand(), significand);
    QCOMPARE(x.exponent(), exponent);
    QCOMPARE(x.isNegative(), negative);
}

namespace {

// Operands a × 2^aExponent and b × 2^bExponent, the sign of the result, and the result.
void addOperationColumns() {
    // Column names and types must match the QFETCH lines of multiply and divide, and their order
    // the << chains of both tables.
    QTest::addColumn<quint64>("a");
    QTest::addColumn<int>("aExponent");
    QTest::addColumn<quint64>("b");
    QTest::addColumn<int>("bExponent");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<quint64>("significand");
    QTest::addColumn<int>("exponent");
}

} // namespace

void TestExtended::multiply_data() {
    addOperationColumns();

    QTest::newRow("exact") << quint64{3} << 0 << quint64{5} << 0 << false
                           << quint64{0xF000'0000'0000'0000u} << -60;
    // (2^63 + 1) × 3 and (2^63 + 3) × 3 need 65 bits and end on an exact half.
    QTest::newRow("tie rounds up to even")
        << kTopBit + 1 << 0 << quint64{3} << 0 << false << quint64{0xC000'0000'0000'0002u} << 1;
    // Halving to get back to 64 bits leaves 4.5 in the low digits, and 4 is the even neighbour. In
    // the row before it leaves 1.5, which goes up to 2.
    QTest::newRow("tie stays on even")
        << kTopBit + 3 << 0 << quint64{3} << 0 << false << quint64{0xC000'0000'0000'0004u} << 1;
    // The exact product is 2^127 - 2. Its upper 64 bits are all ones and the rest is above one
    // half, so rounding up overflows the significand to 2^64. It has to become 2^63 with the
    // exponent raised from 63 to 64.
    QTest::newRow("rounding carries into the next power of two")
        << quint64{0xFFFF'FFFF'FFFF'FFFEu} << 0 << kTopBit + 1 << 0 << false << kTopBit << 64;
    QTest::newRow("0.8 squared") << quint64{0xCCCC'CCCC'CCCC'CCCDu} << -64
                                 << quint64{0xCCCC'CCCC'CCCC'CCCDu} << -64 << false
                                 << quint64{0xA3D7'0A3D'70A3'D70Bu} << -64;
    QTest::newRow("signs multiply")
        << quint64{0xFFFF'FFFF'FFFF'FFFFu} << 0 << quint64{0xFFFF'FFFF'FFFF'FFFFu} << -10 << true
        << quint64{0xFFFF'FFFF'FFFF'FFFEu} << 54;
    QTest::newRow("zero") << quint64{0} << 0 << quint64{7} << 0 << true << quint64{0} << 0;
}

void TestExtended::multiply() {
    QFETCH(quint64, a);
    QFETCH(int, aExponent);
    QFETCH(quint64, b);
    QFETCH(int, bExponent);
    QFETCH(bool, negative);
    QFETCH(quint64, significand);
    QFETCH(int, exponent);
    // With the second operand positive, the sign of the first is also the sign expected of the
    // result. Two negative operands occur just in the random test.
    const Extended product = fromSigned(a, aExponent, negative) * fromSigned(b, bExponent, false);
    QCOMPARE(product.significand(), significand);
    QCOMPARE(product.exponent(), exponent);
    QCOMPARE(product.isNegative(), negative);
}

void TestExtended::divide_data() {
    addOperationColumns();

    QTest::newRow("one third rounds up")
        << quint64{1} << 0 << quint64{3} << 0 << false << quint64{0xAAAA'AAAA'AAAA'AAABu} << -65;
    QTest::newRow("two thirds") << quint64{2} << 0 << quint64{3} << 0 << false
                                << quint64{0xAAAA'AAAA'AAAA'AAABu} << -64;
    // 1 / 0.8 with 0.8 as the double 0xCCCCCCCCCCCCD × 2^-52.
    QTest::newRow("one by the double 0.8") << quint64{1} << 0 << quint64{0xC'CCCC'CCCC'CCCDu} << -52
                                           << false << quint64{0x9FFF'FFFF'FFFF'FD80u} << -63;
    QTest::newRow("quotient of at least one")
        << quint64{0xFFFF'FFFF'FFFF'FFFFu} << 0 << kTopBit + 1 << 0 << false
        << quint64{0xFFFF'FFFF'FFFF'FFFDu} << -63;
    // The quotient is just over one half, so it is scaled by 2^64 instead of 2^63 to fill all 64
    // bits, hence exponent -64. That gives slightly more than 2^63 + 1.5, which rounds to 2^63 +
    // 2.
    QTest::newRow("quotient below one") << kTopBit + 1 << 0 << quint64{0xFFFF'FFFF'FFFF'FFFFu} << 0
                                        << false << quint64{0x8000'0000'0000'0002u} << -64;
    QTest::newRow("exact") << quint64{15} << 0 << quint64{5} << 0 << false
                           << quint64{0xC000'0000'0000'0000u} << -62;
    QTest::newRow("negative") << quint64{1} << 0 << quint64{10} << 0 << true
                              << quint64{0xCCCC'CCCC'CCCC'CCCDu} << -67;
    QTest::newRow("zero") << quint64{0} << 0 << quint64{3} << 0 << false << quint64{0} << 0;
}

void TestExtended::divide() {
    QFETCH(quint64, a);
    QFETCH(int, aExponent);
    QFETCH(quint64, b);
    QFETCH(int, bExponent);
    QFETCH(bool, negative);
    QFETCH(quint64, significand);
    QFETCH(int, exponent);
    const Extended quotient = fromSigned(a, aExponent, negative) / fromSigned(b, bExponent, false);
    QCOMPARE(quotient.significand(), significand);
    QCOMPARE(quotient.exponent(), exponent);
    QCOMPARE(quotient.isNegative(), negative);
}

void TestExtended::toDouble_data() {
    QTest::addColumn<quint64>("significand");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<double>("value");
    // The 11 bits a double has no room for decide, with ties to even.
    QTest::newRow("exact") << kTopBit << -63 << false << 1.0;
    QTest::newRow("below half") << kTopBit + 0x3FF << -63 << false << 1.0;
    QTest::newRow("above half") << kTopBit + 0x401 << -63 << false << 1.0 + 0x1p-52;
    QTest::newRow("tie stays on even") << kTopBit + 0x400 << -63 << false << 1.0;
    // One step of the double is 0x800 here, so 0xC00 is a step and a half. The even neighbour is
    // two steps, 2 × 2^-52 = 2^-51.
    QTest::newRow("tie rounds up to even") << kTopBit + 0xC00 << -63 << true << -(1.0 + 0x1p-51);
    // 53 ones followed by an exact half: the tie goes up and carries through to 2^64, which times
    // 2^-64 is 1.0.
    QTest::newRow("carries into the next power of two")
        << quint64{0xFFFF'FFFF'FFFF'FC00u} << -64 << false << 1.0;
    QTest::newRow("zero") << quint64{0} << 0 << true << -0.0;
    // The ends of double's normal range, the only one toDouble takes.
    QTest::newRow("smallest normal") << kTopBit << -1022 - 63 << false << 0x1p-1022;
    QTest::newRow("largest") << quint64{0xFFFF'FFFF'FFFF'F800u} << 1024 - 64 << true
                             << -std::numeric_limits<double>::max();
}

void TestExtended::toDouble() {
    QFETCH(quint64, significand);
    QFETCH(int, exponent);
    QFETCH(bool, negative);
    QFETCH(double, value);
    const double got = Extended::fromParts(negative, significand, exponent).toDouble();
    QCOMPARE(got, value);
    QCOMPARE(std::signbit(got), std::signbit(value));
}

// Below double's normal range the result would be rounded twice: a debug build stops there.
// Shown in a run of this test function alone, as a child that must abort.
void TestExtended::toDoubleAssertsNormalRange() {
#ifdef QT_NO_DEBUG
    QSKIP("assertions are off in this build");
#else
    const char* child = "MIRELDA_TEST_SUBNORMAL_CHILD";
    // Marks the child. Without this branch the child would start a child of its own, and so on.
    if (qEnvironmentVariableIsSet(child)) {
        // 2^63 × 2^-1086 is half the smallest normal double. The assertion must end the process
        // inside this call; if it returns, QFAIL lets the child end in the ordinary way, which the
        // parent can tell from a crash.
        const double half = Extended::fromParts(false, kTopBit, -1023 - 63).toDouble(); // 2^-1023
        QFAIL(qPrintable(QStringLiteral("no assertion, gave %1").arg(half)));
    }
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(child), QStringLiteral("1"));
    environment.insert(QStringLiteral("QTEST_DISABLE_CORE_DUMP"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
    run.setProcessEnvironment(environment);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("toDoubleAssertsNormalRange")});
    QVERIFY(run.waitForFinished(60'000));
    const QByteArray said = run.readAllStandardOutput() + run.readAllStandardError();
    QVERIFY2(run.exitStatus() == QProcess::CrashExit, said.constData());
    // A crash for another reason would pass the check above; the text ties it to the assertion on
    // m_exponent.
    QVERIFY2(said.contains("ASSERT: \"m_exponent"), said.constData());
#endif
}

void TestExtended::truncatedMagnitude_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<quint64>("magnitude");
    QTest::newRow("99.99") << 99.99 << quint64{99};
    QTest::newRow("-2.5") << -2.5 << quint64{2};
    QTest::newRow("below one") << 0.999 << quint64{0};
    QTest::newRow("tiny") << 1e-300 << quint64{0};
    QTest::newRow("2^63") << 0x1p63 << kTopBit;
    // 2^63 still fits into 64 unsigned bits. 1e300 does not, and gives the largest value instead
    // of wrapping.
    QTest::newRow("saturates") << 1e300 << std::numeric_limits<quint64>::max();
}

void TestExtended::truncatedMagnitude() {
    QFETCH(double, value);
    QFETCH(quint64, magnitude);
    QCOMPARE(Extended::fromDouble(value).truncatedMagnitude(), magnitude);
}

// Every operation, against the x87 type, on random operands of every size and
// with many exact halves among the products.
void TestExtended::matchesHardwareOnRandomOperands() {
    if constexpr (!kHardwareIsExtended) {
        QSKIP("long double is not the 80-bit extended type here");
    } else {
        std::mt19937_64 rng(20061);
        constexpr int kRounds = 1'000'000;
        for (int i = 0; i < kRounds; ++i) {
            const Extended a = randomExtended(rng);
            const Extended b = randomExtended(rng);
            const long double ha = toLongDouble(a);
            const long double hb = toLongDouble(b);
            const Extended product = a * b;
            const Extended quotient = a / b;
            if (!sameValue(product, ha * hb))
                QFAIL(qPrintable(QStringLiteral("%1 * %2 gave %3")
                                     .arg(describe(a), describe(b), describe(product))));
            if (!sameValue(quotient, ha / hb))
                QFAIL(qPrintable(QStringLiteral("%1 / %2 gave %3")
                                     .arg(describe(a), describe(b), describe(quotient))));
            // Both sides round the already rounded 64-bit product a second time, to 53 bits. Going
            // from the exact product straight to double could give another result.
            if (product.toDouble() != static_cast<double>(ha * hb))
                QFAIL(qPrintable(QStringLiteral("%1 to double").arg(describe(product))));
        }
    }
}

// The tone's angular step, frequency × 2 × pi through the extended type to
// double, for every frequency of a tone file and many others; 145 Hz is one
// where rounding the exact product once would give another step.
void TestExtended::angularStepMatchesHardware() {
    const auto step = [](std::int32_t f) {
        return (Extended::fromInt(f) * Extended::fromInt(2) * Extended::pi()).toDouble();
    };
    // Stands before the skip, so that these two steps are checked on platforms without the x87
    // type as well.
    QCOMPARE(step(145), 0x1.c787eb5753b16p+9);
    QCOMPARE(step(0), 0.0);
    if constexpr (!kHardwareIsExtended) {
        QSKIP("long double is not the 80-bit extended type here");
    } else {
        const auto hardware = [](std::int32_t f) {
            return static_cast<double>(f * 2.0L * std::numbers::pi_v<long double>);
        };
        std::mt19937_64 rng(145);
        for (std::int64_t i = -100'000; i <= 1'000'000; ++i) {
            // Up to 100'000 the counter itself is the frequency, negative ones included. The
            // 900'000 rounds after that take the low 32 bits of a random number, so the whole
            // range of the type can come up.
            const auto f = static_cast<std::int32_t>(i <= 100'000 ? i : static_cast<int>(rng()));
            if (step(f) != hardware(f))
                QFAIL(qPrintable(QStringLiteral("frequency %1").arg(f)));
        }
    }
}

QTEST_GUILESS_MAIN(TestExtended)
#include "tst_extended.moc"
