/*
 * Checks the tyre arithmetic with fixed tables of inputs and expected results, with no window or
 * audio output involved. It starts with diameter and circumference from the three size numbers,
 * goes on to the model table and the reading of typed size fields, and ends with the whole
 * comparison that fills the window's texts, the factor and the restart flag. The last part rests
 * on the others: its expected factors are quotients of circumferences that the first part pins
 * down, so a change in rounding there shows up in both. The tests share no state, and data reaches
 * each table-driven test only through its rows.
 */
#include "calc/Calibration.h"
#include "calc/ModelTable.h"
#include "calc/Tyre.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace mirelda;

using calc::ChangeInput;
using calc::ChangeResult;
using calc::SizeField;

namespace {

// Marks an Edit2/Edit3 that the window must leave as it is.
const QString kKeep = QStringLiteral("<keep>");

// Builds the tyre that a picked model hands to computeChange(), straight from the table. The row
// must lie within the table: a -1 cast to size_t would index far outside it, which is why change()
// calls this only for a model of 0 or more. Pointer and length go together, so the text needs no
// terminating nul.
calc::ModelTyre modelTyre(int row) {
    const calc::ModelRow& r = calc::kModelTable[static_cast<std::size_t>(row)];
    return {QString::fromUtf8(r.bereifung.data(), static_cast<qsizetype>(r.bereifung.size())),
            r.felge, r.breite, r.querschnitt};
}

// Makes "leave the field alone" comparable with ordinary texts. An empty optional becomes the
// marker, while an optional holding "" stays "", which means the field is cleared; the two must
// not be mixed up in the expected edits.
QString text(const std::optional<QString>& s) {
    return s ? *s : kKeep;
}

} // namespace

// Qt Test calls each slot ending in _data first and then runs the slot of the same name once for
// every row it added; a slot without such a partner runs once. As Q_OBJECT stands in a .cpp here,
// the .moc include at the end of the file is needed for the class to link.
class TestCalc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rechnen_data();
    void rechnen();
    void rechnenWithExtremeArguments();
    void modelTable_data();
    void modelTable();
    void modelSlots_data();
    void modelSlots();
    void sizeField_data();
    void sizeField();
    void change_data();
    void change();
};

// Expected values are whole millimetres. For 130/90 on 17, the rim gives 17 * 25.4 = 431.8 and the
// two side walls 2 * 130 * 0.90 = 234, together 665.8, so the diameter is 666; the circumference
// comes from 665.8 and rounds to 2092.
void TestCalc::rechnen_data() {
    QTest::addColumn<int>("rim");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("ratio");
    QTest::addColumn<int>("diameterMm");
    QTest::addColumn<int>("circumferenceMm");

    // The four tyres of the model table. 160/60 on 18 gives 2040, not the 2039
    // that rounding the diameter first would give.
    QTest::newRow("160/60 on 18") << 18 << 160 << 60 << 649 << 2040;
    QTest::newRow("120/90 on 18") << 18 << 120 << 90 << 673 << 2115;
    QTest::newRow("130/90 on 17") << 17 << 130 << 90 << 666 << 2092;
    QTest::newRow("140/80 on 17") << 17 << 140 << 80 << 656 << 2060;
    QTest::newRow("170/60 on 17") << 17 << 170 << 60 << 636 << 1997;
    // Halves go to the even neighbour.
    QTest::newRow("552.5 to even") << 15 << 175 << 49 << 552 << 1736;
    // 381 + 172.5 is 553.5 and goes up to 554, while the 552.5 of the row before goes down to 552.
    // Only the pair tells rounding to even apart from always rounding halves up or always down.
    QTest::newRow("553.5 to even") << 15 << 115 << 75 << 554 << 1739;
    // The same rule for the circumference: 1875 * 3.1416 is 5890.5, and the even neighbour is
    // 5890. The diameter, 2 * 375 * 2.50, is whole already, so only the second rounding is at
    // work.
    QTest::newRow("5890.5 to even") << 0 << 375 << 250 << 1875 << 5890;
    // 15.3 + 76.2 is 91.49999999999999 in doubles, rounded twice; a fused
    // multiply-add would round once to 91.5 and give 92.
    QTest::newRow("two roundings before the half") << 3 << 17 << 45 << 91 << 287;
    // The circumference comes from the unrounded x = 0.5.
    QTest::newRow("x 0.5") << 0 << 5 << 5 << 0 << 2;
    QTest::newRow("zeros") << 0 << 0 << 0 << 0 << 0;
    // 25.4 + 0.02 is 25.42, hence 25, and the circumference of about 79.86 becomes 80. Taken from
    // the rounded 25 it would be 79.
    QTest::newRow("smallest positive") << 1 << 1 << 1 << 25 << 80;
    // 999 is the largest number a size field accepts, so this row bounds what typed input can
    // produce. 25374.6 + 19960.02 is 45334.62, rounded to 45335.
    QTest::newRow("largest") << 999 << 999 << 999 << 45335 << 142423;
}

// The results are in centimetres with one decimal, so the millimetres of the table are divided by
// 10: 649 is compared as 64.9. QCOMPARE allows doubles a tiny relative difference, so the last bit
// of that division does not matter.
void TestCalc::rechnen() {
    QFETCH(int, rim);
    QFETCH(int, width);
    QFETCH(int, ratio);
    QFETCH(int, diameterMm);
    QFETCH(int, circumferenceMm);

    const calc::TReifen tyre = calc::rechnen(rim, width, ratio);
    QCOMPARE(tyre.Durchmesser, diameterMm / 10.0);
    QCOMPARE(tyre.Abrollumfang, circumferenceMm / 10.0);
}

// The arguments lie far outside what the size fields let through. Twice the product of two such
// numbers does not fit into 32 bits, so the calculation must not be done in int; negative sizes
// need only give a finite result, not a meaningful one.
void TestCalc::rechnenWithExtremeArguments() {
    // No overflow trap (the sanitizer build would stop here) and finite values.
    constexpr auto kBig = std::numeric_limits<std::int32_t>::max();
    constexpr auto kSmall = std::numeric_limits<std::int32_t>::min();
    for (const auto& t : {calc::rechnen(kBig, kBig, kBig), calc::rechnen(kSmall, kSmall, kBig),
                          calc::rechnen(-17, -130, 90)}) {
        QVERIFY(std::isfinite(t.Durchmesser));
        QVERIFY(std::isfinite(t.Abrollumfang));
    }
}

void TestCalc::modelTable_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("modell");
    QTest::addColumn<QString>("bereifung");
    QTest::addColumn<int>("felge");
    QTest::addColumn<int>("breite");
    QTest::addColumn<int>("querschnitt");

    // This text names two tyres, yet the row carries one set of numbers, as both have the same
    // size: 130/90 on 17.
    const QString k17 = QStringLiteral("130/90 - V 17 oder 130/90 - VR 17");
    QTest::newRow("0") << 0 << "K 1"
                       << "160/60 - ZR 18" << 18 << 160 << 60;
    QTest::newRow("1") << 1 << "K 75"
                       << "120/90 - 18 56 H" << 18 << 120 << 90;
    QTest::newRow("2") << 2 << "K 75 C"
                       << "120/90 - 18 56 H" << 18 << 120 << 90;
    QTest::newRow("3") << 3 << "K 75 RT"
                       << "120/90 - 18 56 H" << 18 << 120 << 90;
    QTest::newRow("4") << 4 << "K 75 S"
                       << "130/90 - 17 68 V" << 17 << 130 << 90;
    QTest::newRow("5") << 5 << "K 100"
                       << "130/90 - V 17" << 17 << 130 << 90;
    QTest::newRow("6") << 6 << "K 100 LT" << k17 << 17 << 130 << 90;
    // The leading blank here and in the next row is part of the expected name. The texts are
    // compared character by character, so trimming either side would fail the row.
    QTest::newRow("7") << 7 << " 100 RS (2-Ventil)" << k17 << 17 << 130 << 90;
    QTest::newRow("8") << 8 << " 100 RS (4-Ventil)"
                       << "160/60 - ZR 18" << 18 << 160 << 60;
    QTest::newRow("9") << 9 << "K 100 RT" << k17 << 17 << 130 << 90;
    QTest::newRow("10") << 10 << "K 1100 LT"
                        << "140/80 - VR 17" << 17 << 140 << 80;
    QTest::newRow("11") << 11 << "K 1100 RS"
                        << "160/60 - VR 18" << 18 << 160 << 60;
}

void TestCalc::modelTable() {
    QFETCH(int, row);
    QFETCH(QString, modell);
    QFETCH(QString, bereifung);
    QFETCH(int, felge);
    QFETCH(int, breite);
    QFETCH(int, querschnitt);

    // A model added to the table or taken from it stops the build here, as a reminder that the
    // rows above, and the borders 11 and 12 in modelSlots_data(), have to follow.
    static_assert(calc::kModelCount == 12);
    const calc::ModelRow& r = calc::kModelTable[static_cast<std::size_t>(row)];
    QCOMPARE(QString::fromUtf8(r.modell.data(), static_cast<qsizetype>(r.modell.size())), modell);
    QCOMPARE(QString::fromUtf8(r.bereifung.data(), static_cast<qsizetype>(r.bereifung.size())),
             bereifung);
    QCOMPARE(r.felge, felge);
    QCOMPARE(r.breite, breite);
    QCOMPARE(r.querschnitt, querschnitt);
}

// The valid indexes run from 0 to 50: the first 12 are the models, 12 to 50 are empty slots. The
// rows sit on both sides of each border, since that is where an off-by-one would show.
void TestCalc::modelSlots_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("row"); // -1: an empty slot, -2: no row at all
    QTest::newRow("nothing picked") << -1 << -2;
    QTest::newRow("first row") << 0 << 0;
    QTest::newRow("last row") << 11 << 11;
    QTest::newRow("first empty slot") << 12 << -1;
    QTest::newRow("last slot") << 50 << -1;
    QTest::newRow("past the slots") << 51 << -2;
}

// The model index reaches past the table: the slots there are empty, beyond them is nothing.
void TestCalc::modelSlots() {
    QFETCH(int, index);
    QFETCH(int, row);
    const calc::ModelRow* found = calc::modelRow(index);
    if (row == -2) {
        QCOMPARE(found, nullptr);
    } else if (row == -1) {
        // QVERIFY leaves the test function when it fails, so the lines below never follow a null
        // pointer.
        QVERIFY(found);
        QVERIFY(found->modell.empty());
        QVERIFY(found->bereifung.empty());
        QVERIFY(found->picture.empty());
        QCOMPARE(found->felge + found->breite + found->querschnitt, 0);
    } else {
        // Addresses are compared, not contents: modelRow() has to point into the table itself, and
        // a copy with the same texts would fail.
        QCOMPARE(found, &calc::kModelTable[static_cast<std::size_t>(row)]);
        QVERIFY(!found->picture.empty());
    }
}

// Control characters and blanks are dropped at both ends, what remains must be ASCII digits, and
// the number may not exceed 999. For the states other than Number the value column is only a
// filler, as sizeField() does not look at it.
void TestCalc::sizeField_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("value");

    const int blank = int(SizeField::State::Blank);
    const int nan = int(SizeField::State::NotANumber);
    const int number = int(SizeField::State::Number);

    QTest::newRow("all blank") << "   " << blank << 0;
    QTest::newRow("empty") << "" << blank << 0;
    QTest::newRow("null") << QString() << blank << 0;
    QTest::newRow("control chars") << QStringLiteral("\t\n\r") << blank << 0;
    // Built from a count, because a string literal of nul characters would be taken as ending at
    // the first one and would only repeat the empty case.
    QTest::newRow("nul chars") << QString(3, QChar(0)) << blank << 0;
    QTest::newRow("000") << "000" << number << 0;
    QTest::newRow("999") << "999" << number << 999;
    QTest::newRow("leading zero") << "070" << number << 70;
    QTest::newRow("blank first") << " 70" << number << 70;
    QTest::newRow("blank last") << "70 " << number << 70;
    QTest::newRow("one digit first") << "7  " << number << 7;
    QTest::newRow("one digit middle") << " 7 " << number << 7;
    QTest::newRow("tab trimmed") << "\t5\n" << number << 5;
    QTest::newRow("blank between") << "1 5" << nan << 0;
    QTest::newRow("tab between") << "1\t5" << nan << 0;
    QTest::newRow("minus") << "-12" << nan << 0;
    QTest::newRow("plus") << "+12" << nan << 0;
    QTest::newRow("comma") << "1,5" << nan << 0;
    QTest::newRow("letters") << "abc" << nan << 0;
    QTest::newRow("mask char") << "17_" << nan << 0;
    // QString::trimmed() counts the no-break space as white space and would leave a valid 17. The
    // row fails if the reader is switched to it.
    QTest::newRow("no-break space") << QStringLiteral("\u00a017") << nan << 0;
    // QChar::isDigit() is true for this character and for the fullwidth one below, so a digit test
    // built on it would let both through.
    QTest::newRow("arabic-indic digit") << QStringLiteral("1\u0665") << nan << 0;
    QTest::newRow("fullwidth digit") << QStringLiteral("\uff11") << nan << 0;
    // The limit is on the value, not on the length: 25 characters are fine when they amount to 7,
    // while the four of "1000" are not.
    QTest::newRow("long leading zeros") << "0000000000000000000000007" << number << 7;
    QTest::newRow("four digits") << "1000" << nan << 0;
    // Too long for any built-in integer type, so a reader that adds up digits has to stop before
    // it overflows.
    QTest::newRow("huge") << "99999999999999999999999999999" << nan << 0;
}

void TestCalc::sizeField() {
    QFETCH(QString, text);
    QFETCH(int, state);
    QFETCH(int, value);

    const SizeField f = calc::readSizeField(text);
    QCOMPARE(int(f.state), state);
    if (f.state == SizeField::State::Number)
        QCOMPARE(f.value, value);
}

// Together the rows fix the order of decisions: an unreadable wished field ends it without a
// restart, then a wished 0 ends it with one, then a missing reference ends it without one, and
// only then are the two tyres compared. The model's tyre text is filled in whichever way it ends.
void TestCalc::change_data() {
    QTest::addColumn<int>("model"); // -1: none picked
    QTest::addColumn<bool>("freeEntry");
    QTest::addColumn<QStringList>("reference");
    QTest::addColumn<QStringList>("wished");
    QTest::addColumn<QChar>("point");
    QTest::addColumn<QStringList>("edits");  // Edit1 to Edit5
    QTest::addColumn<QStringList>("labels"); // Label25, Label12, Label37, Label45
    QTest::addColumn<QString>("caption");
    // 0.0 appears in two cases: no factor at all, and a true quotient of 0 when the reference has
    // size 0. The labels tell them apart, being empty only in the first.
    QTest::addColumn<double>("faktor");
    QTest::addColumn<bool>("restart");

    const QChar comma = QLatin1Char(',');
    const QStringList zeros{"000", "000", "000"};
    const QStringList k1Edits{"160/60 - ZR 18", "64,90 cm", "204,00 cm", "", ""};
    const QStringList noLabels{"", "", "", ""};
    // The quotient is taken from the rounded circumferences: 199.7 / 204.0 gives 0.9789, where the
    // unrounded ones would give 0.9794. The deviation is what is missing to 1, so 2.11 %, and the
    // last label is the factor times 0.625, so 0.6118.
    const QStringList stepDown{"Step down", "1:0,9789", "2,11 %", "1:0,6118"};
    const QStringList w170{"170", "60 ", "17 "};

    // Start-up: model 0, all six fields "000".
    QTest::newRow("start-up") << 0 << false << zeros << zeros << comma << k1Edits << noLabels << ""
                              << 0.0 << true;

    // The worked comparisons on the model tab.
    QTest::newRow("K 1 vs 170/60-17") << 0 << false << zeros << w170 << comma << k1Edits << stepDown
                                      << "170/60 -17 " << 199.7 / 204.0 << true;
    // The wished tyre is the larger one here, 209.2 against 206.0, so the quotient is turned round
    // to stay below 1 and only the direction text tells which way it goes.
    QTest::newRow("K 1100 LT vs 130/90-17")
        << 10 << false << zeros << QStringList{"130", "90 ", "17 "} << comma
        << QStringList{"140/80 - VR 17", "65,60 cm", "206,00 cm", "", ""}
        << QStringList{"Step up", "1:0,9847", "1,53 %", "1:0,6154"} << "130/90 -17 "
        << 206.0 / 209.2 << true;
    // "060" and "018" are read as 60 and 18, so both tyres come to 204.0 and the factor is exactly
    // 1, while the caption shows the fields with their zeros.
    QTest::newRow("K 1 vs its own size")
        << 0 << false << zeros << QStringList{"160", "060", "018"} << comma << k1Edits
        << QStringList{"no change", "1:1,0000", "0,00 %", "1:0,6250"} << "160/060-018" << 1.0
        << true;
    // The separator comes from the input and must reach every formatted number, those of the
    // model's tyre as well as those of the comparison.
    QTest::newRow("dot separator") << 0 << false << zeros << w170 << QChar(QLatin1Char('.'))
                                   << QStringList{"160/60 - ZR 18", "64.90 cm", "204.00 cm", "", ""}
                                   << QStringList{"Step down", "1:0.9789", "2.11 %", "1:0.6118"}
                                   << "170/60 -17 " << 199.7 / 204.0 << true;
    // The caption keeps the blanks, the comparison uses 150, 70 and 17.
    QTest::newRow("untrimmed caption")
        << 0 << false << zeros << QStringList{"150", "70 ", "17 "} << comma << k1Edits
        << QStringList{"Step down", "1:0,9882", "1,18 %", "1:0,6176"} << "150/70 -17 "
        << 201.6 / 204.0 << true;
    // The free fields do not matter on the model tab.
    QTest::newRow("model tab ignores free fields")
        << 0 << false << QStringList{"1 5", "   ", "abc"} << w170 << comma << k1Edits << stepDown
        << "170/60 -17 " << 199.7 / 204.0 << true;

    // Wished tyre incomplete: no comparison, no restart.
    QTest::newRow("wished blank") << 0 << false << zeros << QStringList{"170", "   ", "17 "}
                                  << comma << k1Edits << noLabels << "" << 0.0 << false;
    QTest::newRow("wished not a number") << 0 << false << zeros << QStringList{"170", "6 0", "17 "}
                                         << comma << k1Edits << noLabels << "" << 0.0 << false;
    // A wished 0 drops the factor and still restarts a running output.
    QTest::newRow("wished rim 0") << 0 << false << zeros << QStringList{"170", "60 ", "000"}
                                  << comma << k1Edits << noLabels << "" << 0.0 << true;
    // With width 0 the rim alone would still give a diameter of 431.8 mm. The zero therefore has
    // to be found in the field, not in the computed size.
    QTest::newRow("wished width 0") << 0 << false << zeros << QStringList{"0  ", "60 ", "17 "}
                                    << comma << k1Edits << noLabels << "" << 0.0 << true;

    // Free entry: Edit2/Edit3 keep their texts, the tyre text still follows the model.
    QTest::newRow("free entry") << 4 << true << QStringList{"160", "60 ", " 18"} << w170 << comma
                                << QStringList{"130/90 - 17 68 V", kKeep, kKeep, "64,90 cm",
                                               "204,00 cm"}
                                << stepDown << "170/60 -17 " << 199.7 / 204.0 << true;
    // Without a complete reference the free diameter and circumference are emptied as well, so no
    // figures of an earlier entry stay beside the blank field.
    QTest::newRow("free entry, reference blank")
        << 0 << true << QStringList{"160", "   ", "18 "} << w170 << comma
        << QStringList{"160/60 - ZR 18", kKeep, kKeep, "", ""} << noLabels << "" << 0.0 << false;
    QTest::newRow("free entry, reference not a number")
        << 0 << true << QStringList{"1 5", "60 ", "18 "} << w170 << comma
        << QStringList{"160/60 - ZR 18", kKeep, kKeep, "", ""} << noLabels << "" << 0.0 << false;
    // The wished 0 is looked at before the missing reference.
    QTest::newRow("free entry, reference not a number, wished 0")
        << 0 << true << QStringList{"1 5", "60 ", "18 "} << QStringList{"170", "60 ", "0  "}
        << comma << QStringList{"160/60 - ZR 18", kKeep, kKeep, "", ""} << noLabels << "" << 0.0
        << true;
    // A zero in the reference is not treated like a wished zero: the comparison goes through, 0 /
    // 199.7, and shows 100 % deviation. The division holds because a wished 0 has been sorted out
    // before.
    QTest::newRow("free entry, reference of size 0")
        << 0 << true << zeros << w170 << comma
        << QStringList{"160/60 - ZR 18", kKeep, kKeep, "0,00 cm", "0,00 cm"}
        << QStringList{"Step up", "1:0,0000", "100,00 %", "1:0,0000"} << "170/60 -17 " << 0.0
        << true;
    // The extremes of the field range: 8.0 cm against 14242.3 cm is about 0.00056, shown as
    // 0,0006. The blanks also stand on different sides of the digits, and the caption keeps each
    // where it is.
    QTest::newRow("free entry, largest vs smallest")
        << 0 << true << QStringList{"999", "999", "999"} << QStringList{"1  ", "  1", " 1 "}
        << comma << QStringList{"160/60 - ZR 18", kKeep, kKeep, "4533,50 cm", "14242,30 cm"}
        << QStringList{"Step down", "1:0,0006", "99,94 %", "1:0,0004"} << "1  /  1- 1 "
        << 8.0 / 14242.3 << true;

    // No model picked: no tyre text, and on the model tab no reference tyre.
    const QStringList noModelEdits{"", "", "", "", ""};
    QTest::newRow("no model") << -1 << false << zeros << w170 << comma << noModelEdits << noLabels
                              << "" << 0.0 << false;
    // No reference and a wished 0 at once: the output still restarts, unlike in the row above,
    // because the zero is decided first.
    QTest::newRow("no model, wished 0")
        << -1 << false << zeros << zeros << comma << noModelEdits << noLabels << "" << 0.0 << true;
    // In free entry the reference comes from the fields alone, so a missing model costs only the
    // tyre text and the comparison is the same as with one.
    QTest::newRow("no model, free entry")
        << -1 << true << QStringList{"160", "60 ", "18 "} << w170 << comma
        << QStringList{"", kKeep, kKeep, "64,90 cm", "204,00 cm"} << stepDown << "170/60 -17 "
        << 199.7 / 204.0 << true;
}

void TestCalc::change() {
    QFETCH(int, model);
    QFETCH(bool, freeEntry);
    QFETCH(QStringList, reference);
    QFETCH(QStringList, wished);
    QFETCH(QChar, point);
    QFETCH(QStringList, edits);
    QFETCH(QStringList, labels);
    QFETCH(QString, caption);
    QFETCH(double, faktor);
    QFETCH(bool, restart);

    ChangeInput in;
    // For -1 the model stays as ChangeInput sets it up, which is how "none picked" reaches the
    // calculation.
    if (model >= 0)
        in.model = modelTyre(model);
    in.freeEntry = freeEntry;
    // The three fields are in the order of the tyre's name, width, ratio, rim, whereas rechnen()
    // takes the rim first. Swapping them would still give plausible numbers.
    for (int i = 0; i < 3; ++i) {
        in.reference[static_cast<std::size_t>(i)] = reference.at(i);
        in.wished[static_cast<std::size_t>(i)] = wished.at(i);
    }
    in.decimalPoint = point;

    const ChangeResult out = calc::computeChange(in);
    QCOMPARE(out.modelTyre, edits.at(0));
    // Only these two can mean "keep", so only they pass through text(); the other results are
    // always written to the window as they are.
    QCOMPARE(text(out.modelDiameter), edits.at(1));
    QCOMPARE(text(out.modelCircumference), edits.at(2));
    QCOMPARE(out.freeDiameter, edits.at(3));
    QCOMPARE(out.freeCircumference, edits.at(4));
    QCOMPARE(out.direction, labels.at(0));
    QCOMPARE(out.factorKm, labels.at(1));
    QCOMPARE(out.deviation, labels.at(2));
    QCOMPARE(out.factorMiles, labels.at(3));
    QCOMPARE(out.wishedSize, caption);
    QCOMPARE(out.faktor, faktor);
    // Not covered by the line above, whose tolerance would let a value a hair over 1 pass. The
    // factor is the smaller circumference over the larger and may reach 1 but not exceed it.
    QVERIFY(out.faktor <= 1);
    QCOMPARE(out.restart, restart);
}

// No application object is created, so the calculations tested here must get by without an event
// loop or anything else that needs one.
QTEST_APPLESS_MAIN(TestCalc)
#include "tst_calc.moc"
