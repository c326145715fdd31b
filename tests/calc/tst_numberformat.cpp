/*
 * Pins down how numbers turn into text for the displays and into the two fields of the trip
 * dialog. Three functions are covered, each by a table of rows and a test that runs once per row:
 * general fixed-point formatting, the padded trip distance, and the split into whole kilometres
 * and tenths. The last two treat the same distance differently, since the display rounds and the
 * dialog cuts, so several values appear in both tables with different results.
 */
#include "calc/NumberFormat.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace mirelda;

using calc::formatFixed;
using calc::formatTripDistance;
using calc::tripDialogFields;

namespace {
const QChar kComma = QLatin1Char(',');
const QChar kDot = QLatin1Char('.');
} // namespace

class TestNumberFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixed_data();
    void fixed();
    void tripDistance_data();
    void tripDistance();
    void dialogFields_data();
    void dialogFields();
};

// The separator is an argument, so the rows do not depend on the locale of the machine. Two limits
// work together: the requested decimals and six significant digits, with zeros filling whatever
// places remain.
void TestNumberFormat::fixed_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QChar>("point");
    QTest::addColumn<QString>("expected");

    // The factor displays of the worked comparisons.
    QTest::newRow("factor 4") << 199.7 / 204.0 << 4 << kComma << "0,9789";
    // The subtraction leaves 2.1078..., so this also covers a value that carries the rounding
    // noise of a calculation.
    QTest::newRow("deviation 2") << 100 - 199.7 / 204.0 * 100 << 2 << kComma << "2,11";
    QTest::newRow("miles 4") << 199.7 / 204.0 * 0.625 << 4 << kComma << "0,6118";
    QTest::newRow("one") << 1.0 << 4 << kComma << "1,0000";
    QTest::newRow("zero") << 0.0 << 2 << kComma << "0,00";
    QTest::newRow("hundred") << 100.0 << 2 << kComma << "100,00";
    QTest::newRow("diameter") << 64.9 << 2 << kComma << "64,90";
    QTest::newRow("dot separator") << 64.9 << 2 << kDot << "64.90";
    QTest::newRow("other separator")
        << 64.9 << 2 << QChar(0x066B) << QString::fromUtf8("64\u066B90");
    // No thousands separator, and the largest shown value keeps all its digits.
    QTest::newRow("largest circumference") << 14242.3 << 2 << kComma << "14242,30";
    QTest::newRow("largest diameter") << 4533.5 << 2 << kDot << "4533.50";
    // Without decimals the separator has to disappear too, not stand at the end.
    QTest::newRow("no decimals, no separator") << 7.0 << 0 << kComma << "7";

    // Halves go away from zero, where printf would go to the even digit.
    QTest::newRow("tie 0.125") << 0.125 << 2 << kComma << "0,13";
    QTest::newRow("tie 0.375") << 0.375 << 2 << kComma << "0,38";
    // printf would give 2 here; going away from zero gives 3, and -3 for the negative counterpart
    // below.
    QTest::newRow("tie 2.5") << 2.5 << 0 << kComma << "3";
    QTest::newRow("tie 0.5") << 0.5 << 0 << kComma << "1";
    QTest::newRow("tie -2.5") << -2.5 << 0 << kComma << "-3";
    QTest::newRow("tie 0.00005") << 0.00005 << 4 << kComma << "0,0001";
    // The value is 0.99951..., so rounding the third decimal carries through all the nines into
    // the integer part.
    QTest::newRow("carry through nines") << 2047.0 / 2048 << 3 << kComma << "1,000";
    // The value's own digits decide: 2.675 is stored as 2.67499999...
    QTest::newRow("binary below tie") << 2.675 << 2 << kComma << "2,67";

    // At most six significant digits.
    QTest::newRow("six digits, decimals cut") << 123456.789 << 2 << kComma << "123457,00";
    // The limit reaches into the integer part: 1234567 keeps 123457 and a zero takes the last
    // place.
    QTest::newRow("seven integer digits") << 1234567.0 << 2 << kComma << "1234570,00";
    // Leading zeros do not use up the six digits; counting starts at the 1.
    QTest::newRow("six digits after zeros") << 0.001234567 << 8 << kComma << "0,00123457";
    // Rounding to six digits adds a seventh place, and the number must grow to 1000000 rather than
    // lose a digit.
    QTest::newRow("six nines carry") << 999999.5 << 0 << kComma << "1000000";

    QTest::newRow("negative") << -1.25 << 1 << kComma << "-1,3";
    // The sign is dropped once all shown digits are zero, so "-0,00" does not appear.
    QTest::newRow("negative rounding to zero") << -0.001 << 2 << kComma << "0,00";
    QTest::newRow("negative zero") << -0.0 << 2 << kComma << "0,00";
    QTest::newRow("tiny") << 1e-300 << 4 << kComma << "0,0000";
    // A negative count is treated as 0: no decimals, and no rounding to tens or hundreds.
    QTest::newRow("negative decimals as none") << 2.4 << -3 << kComma << "2";
    // NaN and infinity come out as plain words, without separator or decimals.
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 2 << kComma << "NAN";
    QTest::newRow("inf") << std::numeric_limits<double>::infinity() << 2 << kComma << "INF";
}

void TestNumberFormat::fixed() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QChar, point);
    QFETCH(QString, expected);
    QCOMPARE(formatFixed(value, decimals, point), expected);
}

// The format is at least three integer digits, filled with zeros, and one decimal, with halves
// rounded up: 7.25 becomes 007,3.
void TestNumberFormat::tripDistance_data() {
    QTest::addColumn<double>("km");
    QTest::addColumn<QString>("comma");
    QTest::addColumn<QString>("dot");

    QTest::newRow("0") << 0.0 << "000,0"
                       << "000.0";
    QTest::newRow("0.04") << 0.04 << "000,0"
                          << "000.0";
    QTest::newRow("0.05") << 0.05 << "000,1"
                          << "000.1";
    QTest::newRow("7.25") << 7.25 << "007,3"
                          << "007.3";
    QTest::newRow("45") << 45.0 << "045,0"
                        << "045.0";
    QTest::newRow("123.9") << 123.9 << "123,9"
                           << "123.9";
    QTest::newRow("999.94") << 999.94 << "999,9"
                            << "999.9";
    // Rounding may widen the text: 999.95 needs a fourth integer digit, and the display does not
    // clamp at 999 as the dialog fields do.
    QTest::newRow("999.95") << 999.95 << "1000,0"
                            << "1000.0";
    QTest::newRow("12345.6") << 12345.6 << "12345,6"
                             << "12345.6";
    // The display rounds where the dialog cuts.
    QTest::newRow("12.96") << 12.96 << "013,0"
                           << "013.0";
    // An exact binary half, and one stored just below the half.
    QTest::newRow("0.25") << 0.25 << "000,3"
                          << "000.3";
    QTest::newRow("0.15") << 0.15 << "000,1"
                          << "000.1";
    QTest::newRow("9.96") << 9.96 << "010,0"
                          << "010.0";
    QTest::newRow("big") << 1e6 << "1000000,0"
                         << "1000000.0";
    // Adding 240 / 7200 km 120 times collects rounding errors, so the sum need not be exactly 4;
    // the display must still show 4.0.
    double minute = 0; // a minute of ticks at 240 km/h
    for (int i = 0; i < 120; ++i)
        minute += 240.0 / 7200;
    QTest::newRow("one minute at 240") << minute << "004,0"
                                       << "004.0";
}

void TestNumberFormat::tripDistance() {
    QFETCH(double, km);
    QFETCH(QString, comma);
    QFETCH(QString, dot);
    // Both calls get the same distance, so nothing but the separator may differ.
    QCOMPARE(formatTripDistance(km, kComma), comma);
    QCOMPARE(formatTripDistance(km, kDot), dot);
}

// The fields cut to tenths and limit the whole part to 999. 12.96 gives 12 and 9, where the
// display shows 013,0.
void TestNumberFormat::dialogFields_data() {
    QTest::addColumn<double>("km");
    QTest::addColumn<int>("whole");
    QTest::addColumn<int>("tenths");

    QTest::newRow("45.3") << 45.3 << 45 << 3;
    QTest::newRow("12.96 cuts") << 12.96 << 12 << 9;
    // The limit applies to the whole part alone; the tenths of the original value are kept.
    QTest::newRow("1234.5 clamps") << 1234.5 << 999 << 5;
    QTest::newRow("0") << 0.0 << 0 << 0;
    QTest::newRow("45") << 45.0 << 45 << 0;
    QTest::newRow("123.9") << 123.9 << 123 << 9;
    QTest::newRow("999.95") << 999.95 << 999 << 9;
    QTest::newRow("0.05") << 0.05 << 0 << 0;
    QTest::newRow("0.1") << 0.1 << 0 << 1;
    // Stored as 0.69999... and 2.29999...: the decimal value counts.
    QTest::newRow("0.7") << 0.7 << 0 << 7;
    QTest::newRow("2.3") << 2.3 << 2 << 3;
    double minute = 0;
    for (int i = 0; i < 120; ++i)
        minute += 240.0 / 7200;
    // A sum a trace below 4 would give 3 and 9 if its binary value were cut directly, so the noise
    // has to be removed before the cut.
    QTest::newRow("one minute at 240") << minute << 4 << 0;
    // Far beyond the range of an int, so the limit has to take effect before any conversion to
    // one.
    QTest::newRow("1e300") << 1e300 << 999 << 0;
    // Negative distances and NaN both end as 0 and 0, while infinity is limited like any other
    // large value.
    QTest::newRow("negative") << -5.5 << 0 << 0;
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0 << 0;
    QTest::newRow("inf") << std::numeric_limits<double>::infinity() << 999 << 0;
}

void TestNumberFormat::dialogFields() {
    QFETCH(double, km);
    QFETCH(int, whole);
    QFETCH(int, tenths);
    const auto fields = tripDialogFields(km);
    QCOMPARE(fields.first, whole);
    QCOMPARE(fields.second, tenths);
}

// As plain text and number functions these need no application object.
QTEST_APPLESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
