// Tyre displays and the calibration factor, driven through the widgets: a model picked in
// the list, sizes typed into the six fields, the free-entry tab clicked.

#include "MainWindowFixture.h"
#include "UserActions.h"

#include "platform/ComboBox.h"
#include "platform/FlatButton.h"
#include "platform/Led.h"
#include "platform/MaskEdit.h"
#include "platform/PageControl.h"
#include "platform/WavePlayer.h"
#include "signal/ToneSynth.h"
#include "ui/main/ModelPictures.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

using namespace Qt::StringLiterals;

using namespace mirelda;

using namespace mirelda::platform;
using namespace mirelda::ui;

namespace {

// The frequency of the tone the player last handed to the output; 0 for none or another.
int playingFrequency(const MainWindowFixture& f) {
    // A null last means that nothing has been handed to the output, so there are no samples to
    // compare.
    if (!f.output->last)
        return 0;
    // The frequency is found by trial: each candidate tone is synthesised again and the first
    // exact match wins. A tone above 250 Hz, or one made with other arguments than 1000 and 60,
    // matches nothing and reads as 0, so a test expecting a higher pitch needs a higher bound
    // here.
    for (int hz = 1; hz <= 250; ++hz) {
        // The synthesised image is compared without its first 46 elements, because last->samples
        // holds only what follows them.
        if (f.output->last->samples == signal::makeToneImage(hz, 1000, 60).mid(46))
            return hz;
    }
    return 0;
}

} // namespace

namespace {

// Typing needs keyboard focus, and Qt gives focus only within the active window, so each test
// calls this before its first user action. A failed QVERIFY returns from this helper only; the
// calling test goes on, already marked as failed.
void showAndActivate(MainWindowFixture& f) {
    f.form1->show();
    f.form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form1.get()));
}

// All tyre and factor displays, in one comparable row.
struct Displays {
    // The declaration order matters: of() fills the fields by position. They are all QString, so
    // two swapped entries would still compile and merely show up as wrong texts.
    QString edit1, edit2, edit3, edit4, edit5;
    QString label25, label12, label37, label45, caption;

    static Displays of(const MainWindowFixture& f) {
        return {f.find<QLineEdit>("Edit1")->text(), f.find<QLineEdit>("Edit2")->text(),
                f.find<QLineEdit>("Edit3")->text(), f.find<QLineEdit>("Edit4")->text(),
                f.find<QLineEdit>("Edit5")->text(), f.find<QLabel>("Label25")->text(),
                f.find<QLabel>("Label12")->text(),  f.find<QLabel>("Label37")->text(),
                f.find<QLabel>("Label45")->text(),  f.find<QRadioButton>("RadioButton2")->text()};
    }
    // This order is the order of the ten texts in the "shown" column of recompute_data(): five
    // edits, then Label25, Label12, Label37, Label45 and the caption of RadioButton2.
    QStringList list() const {
        return {edit1, edit2, edit3, edit4, edit5, label25, label12, label37, label45, caption};
    }
};

// How the test chooses the model before typing: "" keeps "K 1", "down:N" presses the Down
// key N times, "mouse:N" clicks row N in the opened list, "type:T" types T into the list's
// text (inline completion does the rest).
void pickModel(const MainWindowFixture& f, const QString& how) {
    auto* combo = f.find<ComboBox>("ComboBox1");
    if (how.isEmpty())
        return;
    // Takes everything after the first colon, so "type:K 75 S" yields "K 75 S" and "down:6" yields
    // "6", which toInt() turns into a count or row.
    const QString what = how.section(u':', 1);
    if (how.startsWith(u"down:"))
        user::stepCombo(combo, what.toInt());
    else if (how.startsWith(u"mouse:"))
        QVERIFY(user::pickComboItemByMouse(combo, what.toInt()));
    else if (how.startsWith(u"type:"))
        user::typeIntoCombo(combo, what);
    else
        QFAIL("unknown pick");
    QTest::qWait(0); // the pick is reported once the event is done
}

// Types texts[i] into the field names[i], in order. A shorter list leaves the remaining fields as
// they are and an empty one types nothing; more than three texts would index past the array.
void typeFields(const MainWindowFixture& f, const std::array<const char*, 3>& names,
                const QStringList& texts) {
    for (int i = 0; i < texts.size(); ++i) {
        auto* field = f.find<MaskEdit>(names[std::size_t(i)]);
        user::typeSize(field, texts[i]);
        // The mask text has three places and is filled with blanks on the right, so "60" must read
        // back as "60 ". These blanks reappear in the caption, as in "170/60 -17 ".
        QCOMPARE(field->maskText(), texts[i].leftJustified(3, u' '));
    }
}

// Order is width, ratio, rim: for 170/60-17 the fields take 170, 60 and 17. The wished size is
// typed into the same three fields whichever tab is open, while kReference belongs to the
// free-entry tab.
const std::array<const char*, 3> kWished = {"MaskEdit1", "MaskEdit2", "MaskEdit3"};
const std::array<const char*, 3> kReference = {"MaskEdit4", "MaskEdit5", "MaskEdit6"};

} // namespace

// Qt Test runs initTestCase() first and then the other slots. A slot with a partner named _data
// runs once for each row of that partner, and each run builds its own window, so no row depends on
// what an earlier one typed.
class TestMainWindowTyres : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void recompute_data();
    void recompute();
    void displaysFollowEveryKeyRelease();
    void tabChangeAloneDoesNotRecompute();
    void noModelPickedKeepsThePicture();
    void wishedSizeChangedWhileOutputRuns_data();
    void wishedSizeChangedWhileOutputRuns();
};

// The expected texts use a decimal comma, as in "64,90 cm". With another system locale they would
// fail one by one, so a failure here stops the run at once with a hint on how to start it.
void TestMainWindowTyres::initTestCase() {
    QVERIFY2(QLocale::system().decimalPoint() == u",",
             "run with LANG=de_DE.UTF-8 (the CTest registration sets it)");
}

// Circumferences can be checked by hand: 170/60-17 is 17 × 2.54 + 2 × 17 × 0.6 = 63.58 cm across
// and, times pi, 199.7 cm round. The factor is the smaller circumference over the larger, both
// rounded to one decimal: 199.7 / 204.0 = 0.9789, shown with the difference of 2,11 %. Label45
// shows 0.625 of the factor. A QStringList entry of {} means an empty display.
void TestMainWindowTyres::recompute_data() {
    QTest::addColumn<QString>("pick");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("reference"); // typed on the free-entry tab; empty: as it is
    QTest::addColumn<QStringList>("wished");
    QTest::addColumn<int>("pictureRow"); // the model whose picture Image1 shows
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<double>("faktor");

    const QString k1 = u"160/60 - ZR 18"_s;
    const QString lt = u"140/80 - VR 17"_s;
    const QStringList none;

    // Model tab.
    QTest::newRow("K 1, 170/60-17: step down")
        << QString() << 0 << none << QStringList{u"170"_s, u"60"_s, u"17"_s} << 0
        << QStringList{k1,
                       u"64,90 cm"_s,
                       u"204,00 cm"_s,
                       {},
                       {},
                       u"Step down"_s,
                       u"1:0,9789"_s,
                       u"2,11 %"_s,
                       u"1:0,6118"_s,
                       u"170/60 -17 "_s}
        << 199.7 / 204.0;
    // The wished tyre rolls further here, 209.2 against 206.0 cm, so the quotient turns round to
    // stay below 1 and only the text "Step up" tells the direction.
    QTest::newRow("K 1100 LT by mouse, 130/90-17: step up")
        << u"mouse:10"_s << 0 << none << QStringList{u"130"_s, u"90"_s, u"17"_s} << 10
        << QStringList{lt,
                       u"65,60 cm"_s,
                       u"206,00 cm"_s,
                       {},
                       {},
                       u"Step up"_s,
                       u"1:0,9847"_s,
                       u"1,53 %"_s,
                       u"1:0,6154"_s,
                       u"130/90 -17 "_s}
        << 206.0 / 209.2;
    // Equal circumferences give the factor 1 and therefore the plain 0.6250 in Label45.
    QTest::newRow("K 1, 160/60-18: no change")
        << QString() << 0 << none << QStringList{u"160"_s, u"60"_s, u"18"_s} << 0
        << QStringList{k1,
                       u"64,90 cm"_s,
                       u"204,00 cm"_s,
                       {},
                       {},
                       u"no change"_s,
                       u"1:1,0000"_s,
                       u"0,00 %"_s,
                       u"1:0,6250"_s,
                       u"160/60 -18 "_s}
        << 1.0;
    // Leading zeros do not change the value, 060 counts as 60, but the caption repeats the field
    // texts as typed.
    QTest::newRow("K 100 LT by keys, leading zeros")
        << u"down:6"_s << 0 << none << QStringList{u"170"_s, u"060"_s, u"017"_s} << 6
        << QStringList{u"130/90 - V 17 oder 130/90 - VR 17"_s,
                       u"66,60 cm"_s,
                       u"209,20 cm"_s,
                       {},
                       {},
                       u"Step down"_s,
                       u"1:0,9546"_s,
                       u"4,54 %"_s,
                       u"1:0,5966"_s,
                       u"170/060-017"_s}
        << 199.7 / 209.2;
    QTest::newRow("K 75 S typed, caption keeps trailing blanks")
        << u"type:K 75 S"_s << 0 << none << QStringList{u"150"_s, u"70 "_s, u"17 "_s} << 4
        << QStringList{u"130/90 - 17 68 V"_s,
                       u"66,60 cm"_s,
                       u"209,20 cm"_s,
                       {},
                       {},
                       u"Step down"_s,
                       u"1:0,9637"_s,
                       u"3,63 %"_s,
                       u"1:0,6023"_s,
                       u"150/70 -17 "_s}
        << 201.6 / 209.2;
    QTest::newRow("leading blanks read as the number")
        << QString() << 0 << none << QStringList{u"170"_s, u" 60"_s, u" 17"_s} << 0
        << QStringList{k1,
                       u"64,90 cm"_s,
                       u"204,00 cm"_s,
                       {},
                       {},
                       u"Step down"_s,
                       u"1:0,9789"_s,
                       u"2,11 %"_s,
                       u"1:0,6118"_s,
                       u"170/ 60- 17"_s}
        << 199.7 / 204.0;
    // Label45 has to come from the unrounded factor: 204.0 / 14242.3 = 0.014324, times 0.625 gives
    // 0.00895 and shows as 0,0090. Starting from the displayed 0,0143 would give 0,0089.
    QTest::newRow("K 1, 999/999-999")
        << QString() << 0 << none << QStringList{u"999"_s, u"999"_s, u"999"_s} << 0
        << QStringList{k1,
                       u"64,90 cm"_s,
                       u"204,00 cm"_s,
                       {},
                       {},
                       u"Step up"_s,
                       u"1:0,0143"_s,
                       u"98,57 %"_s,
                       u"1:0,0090"_s,
                       u"999/999-999"_s}
        << 204.0 / 14242.3;
    // A wished size that cannot be compared empties all comparison displays and the caption and
    // sets the factor to 0, while the model's own tyre data stays visible.
    QTest::newRow("wished value 0: no comparison")
        << QString() << 0 << none << QStringList{u"170"_s, u"0"_s, u"17"_s} << 0
        << QStringList{k1, u"64,90 cm"_s, u"204,00 cm"_s, {}, {}, {}, {}, {}, {}, {}} << 0.0;
    QTest::newRow("wished field blank")
        << QString() << 0 << none << QStringList{u"170"_s, u"   "_s, u"17"_s} << 0
        << QStringList{k1, u"64,90 cm"_s, u"204,00 cm"_s, {}, {}, {}, {}, {}, {}, {}} << 0.0;
    // A blank between digits makes the field unreadable, unlike the leading and trailing blanks in
    // the rows above.
    QTest::newRow("wished field 6 blank 5: not a number")
        << QString() << 0 << none << QStringList{u"170"_s, u"6 5"_s, u"17"_s} << 0
        << QStringList{k1, u"64,90 cm"_s, u"204,00 cm"_s, {}, {}, {}, {}, {}, {}, {}} << 0.0;

    // Free-entry tab; Edit2/Edit3 keep what the model tab showed.
    QTest::newRow("free 000/000-000: reference of size 0")
        << QString() << 1 << none << QStringList{u"170"_s, u"60"_s, u"17"_s} << 0
        << QStringList{k1,           u"64,90 cm"_s, u"204,00 cm"_s, u"0,00 cm"_s,  u"0,00 cm"_s,
                       u"Step up"_s, u"1:0,0000"_s, u"100,00 %"_s,  u"1:0,0000"_s, u"170/60 -17 "_s}
        << 0.0;
    // The reference typed here equals the tyre size of K 1, so the comparison must match that of
    // the first row; the difference is that Edit4 and Edit5 are now filled.
    QTest::newRow("free 160/60-18 against 170/60-17")
        << QString() << 1 << QStringList{u"160"_s, u"60"_s, u"18"_s}
        << QStringList{u"170"_s, u"60"_s, u"17"_s} << 0
        << QStringList{k1,
                       u"64,90 cm"_s,
                       u"204,00 cm"_s,
                       u"64,90 cm"_s,
                       u"204,00 cm"_s,
                       u"Step down"_s,
                       u"1:0,9789"_s,
                       u"2,11 %"_s,
                       u"1:0,6118"_s,
                       u"170/60 -17 "_s}
        << 199.7 / 204.0;
    // Tells the two possible references apart: against the typed 204.0 cm the wished tyre is "no
    // change", whereas against the picked model's 206.0 cm it would be a step down.
    QTest::newRow("free after another model: Edit2/3 keep its texts")
        << u"mouse:10"_s << 1 << QStringList{u"160"_s, u"60"_s, u"18"_s}
        << QStringList{u"160"_s, u"60"_s, u"18"_s} << 10
        << QStringList{lt,
                       u"65,60 cm"_s,
                       u"206,00 cm"_s,
                       u"64,90 cm"_s,
                       u"204,00 cm"_s,
                       u"no change"_s,
                       u"1:1,0000"_s,
                       u"0,00 %"_s,
                       u"1:0,6250"_s,
                       u"160/60 -18 "_s}
        << 1.0;
    // The wished size is valid here, yet its caption stays empty too, since without a readable
    // reference there is no comparison at all.
    QTest::newRow("free 1 blank 5: no reference, no factor")
        << QString() << 1 << QStringList{u"1 5"_s, u"60"_s, u"18"_s}
        << QStringList{u"170"_s, u"60"_s, u"17"_s} << 0
        << QStringList{k1, u"64,90 cm"_s, u"204,00 cm"_s, {}, {}, {}, {}, {}, {}, {}} << 0.0;
    QTest::newRow("free blank field: only the tyre text")
        << u"down:10"_s << 1 << QStringList{u"160"_s, u"   "_s, u"18"_s}
        << QStringList{u"170"_s, u"60"_s, u"17"_s} << 10
        << QStringList{lt, u"65,60 cm"_s, u"206,00 cm"_s, {}, {}, {}, {}, {}, {}, {}} << 0.0;
    // The circumference follows from the unrounded diameter: 4533.462 × pi gives 14242.3, while
    // the displayed 4533.50 would give 14242.4.
    QTest::newRow("free 999/999-999 both")
        << QString() << 1 << QStringList{u"999"_s, u"999"_s, u"999"_s}
        << QStringList{u"999"_s, u"999"_s, u"999"_s} << 0
        << QStringList{k1,
                       u"64,90 cm"_s,
                       u"204,00 cm"_s,
                       u"4533,50 cm"_s,
                       u"14242,30 cm"_s,
                       u"no change"_s,
                       u"1:1,0000"_s,
                       u"0,00 %"_s,
                       u"1:0,6250"_s,
                       u"999/999-999"_s}
        << 1.0;
    QTest::newRow("free 1/1-1 against 999/999-999")
        << QString() << 1 << QStringList{u"1"_s, u"1"_s, u"1"_s}
        << QStringList{u"999"_s, u"999"_s, u"999"_s} << 0
        << QStringList{k1,           u"64,90 cm"_s, u"204,00 cm"_s, u"2,50 cm"_s,  u"8,00 cm"_s,
                       u"Step up"_s, u"1:0,0006"_s, u"99,94 %"_s,   u"1:0,0004"_s, u"999/999-999"_s}
        << 8.0 / 14242.3;

    // No model picked: the typed text matches no item.
    QTest::newRow("no model, model tab")
        << u"type:xyz"_s << 0 << none << QStringList{u"170"_s, u"60"_s, u"17"_s} << 0
        << QStringList{{}, {}, {}, {}, {}, {}, {}, {}, {}, {}} << 0.0;
    // Without a model the first three displays are empty, but the free-entry fields supply the
    // reference, so the comparison still works. The picture row is 0 because the window started
    // with K 1 and its picture stays.
    QTest::newRow("no model, free tab still compares")
        << u"type:xyz"_s << 1 << QStringList{u"160"_s, u"60"_s, u"18"_s}
        << QStringList{u"170"_s, u"60"_s, u"17"_s} << 0
        << QStringList{{},
                       {},
                       {},
                       u"64,90 cm"_s,
                       u"204,00 cm"_s,
                       u"Step down"_s,
                       u"1:0,9789"_s,
                       u"2,11 %"_s,
                       u"1:0,6118"_s,
                       u"170/60 -17 "_s}
        << 199.7 / 204.0;
}

// The order of steps matters: the model is picked first so that its texts are in Edit1 to Edit3
// before the tab changes, and the reference fields are typed only after their tab is open. The
// wished fields come last, so their final key release produces the displays that are checked. Rows
// for the model tab must leave "reference" empty.
void TestMainWindowTyres::recompute() {
    QFETCH(QString, pick);
    QFETCH(int, tab);
    QFETCH(QStringList, reference);
    QFETCH(QStringList, wished);
    QFETCH(int, pictureRow);
    QFETCH(QStringList, shown);
    QFETCH(double, faktor);

    MainWindowFixture f(false);
    ModalWatcher watcher;
    showAndActivate(f);

    pickModel(f, pick);
    if (tab == 1) {
        auto* pages = f.find<PageControl>("PageControl1");
        user::clickTab(pages, 1);
        QCOMPARE(pages->currentWidget(), f.find<QWidget>("TabSheet2"));
    }
    typeFields(f, kReference, reference);
    typeFields(f, kWished, wished);

    QCOMPARE(Displays::of(f).list(), shown);
    // QCOMPARE allows doubles only a tiny relative difference. The factor must therefore be the
    // quotient of the rounded circumferences, and an expected 0.0 accepts nothing but zero.
    QCOMPARE(f.form1->Faktor, faktor);
    const QImage picture = f.find<QLabel>("Image1")->pixmap().toImage();
    // The expected picture is made for the window's own device pixel ratio; on a scaled screen an
    // image for ratio 1 would differ.
    QCOMPARE(picture, modelPicture(pictureRow, f.form1->devicePixelRatioF()).toImage());
    QVERIFY(watcher.seen().isEmpty());
}

void TestMainWindowTyres::displaysFollowEveryKeyRelease() {
    MainWindowFixture f(false);
    ModalWatcher watcher;
    showAndActivate(f);
    // Only two texts are given, so MaskEdit3 keeps its initial 000 and there is no factor yet.
    typeFields(f, kWished, {u"170"_s, u"60"_s});
    auto* rim = f.find<MaskEdit>("MaskEdit3");
    auto* factor = f.find<QLabel>("Label12");
    QCOMPARE(factor->text(), QString()); // rim still 000

    // The click sets the focus; Ctrl+A and Delete then empty the field, so that the following
    // digits arrive one at a time and each intermediate state can be checked.
    QTest::mouseClick(rim, Qt::LeftButton, {}, rim->rect().center());
    QTest::keyClick(rim, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(rim, Qt::Key_Delete);
    QCOMPARE(factor->text(), QString()); // blank
    QTest::keyClick(rim, Qt::Key_1);
    QCOMPARE(rim->maskText(), u"1  "_s);
    // A 1-inch rim: 170/60 on 1 rolls 72.1 cm.
    QCOMPARE(factor->text(), u"1:0,3534"_s);
    QCOMPARE(f.find<QRadioButton>("RadioButton2")->text(), u"170/60 -1  "_s);
    // The second digit makes the rim 17, and the factor goes from 72.1 / 204.0 to 199.7 / 204.0.
    QTest::keyClick(rim, Qt::Key_7);
    QCOMPARE(factor->text(), u"1:0,9789"_s);
    QCOMPARE(f.find<QRadioButton>("RadioButton2")->text(), u"170/60 -17 "_s);
}

// Switching tabs shows the other tab's fields, but the displays follow only with the next
// key release or pick.
void TestMainWindowTyres::tabChangeAloneDoesNotRecompute() {
    MainWindowFixture f(false);
    ModalWatcher watcher;
    showAndActivate(f);
    auto* pages = f.find<PageControl>("PageControl1");
    user::clickTab(pages, 1);
    // This reference rolls 209.2 cm, unlike the 204.0 cm of K 1. The factor therefore reveals
    // which reference is in use: 199.7 / 209.2 = 0.9546 for the typed one, 0.9789 for the model.
    typeFields(f, kReference, {u"130"_s, u"90"_s, u"17"_s});
    typeFields(f, kWished, {u"170"_s, u"60"_s, u"17"_s});
    QCOMPARE(f.find<QLineEdit>("Edit5")->text(), u"209,20 cm"_s);
    QCOMPARE(f.find<QLabel>("Label12")->text(), u"1:0,9546"_s);

    user::clickTab(pages, 0);
    QCOMPARE(f.find<QLineEdit>("Edit5")->text(), u"209,20 cm"_s);
    QCOMPARE(f.find<QLabel>("Label12")->text(), u"1:0,9546"_s);

    // Any key released in a size field recomputes, even one that changes nothing.
    auto* width = f.find<MaskEdit>("MaskEdit1");
    QTest::mouseClick(width, Qt::LeftButton, {}, width->rect().center());
    // The cursor key alters no text, but its release recomputes with the model tab open: Edit5 is
    // emptied and the factor is taken against K 1 again.
    QTest::keyClick(width, Qt::Key_Right);
    QCOMPARE(f.find<QLineEdit>("Edit5")->text(), QString());
    QCOMPARE(f.find<QLabel>("Label12")->text(), u"1:0,9789"_s);
}

void TestMainWindowTyres::noModelPickedKeepsThePicture() {
    MainWindowFixture f(false);
    ModalWatcher watcher;
    showAndActivate(f);
    user::stepCombo(f.find<ComboBox>("ComboBox1"), 10);
    // The pick is reported only after the key event is done, so this check has to retry while
    // events are processed.
    QTRY_COMPARE(f.find<QLineEdit>("Edit1")->text(), u"140/80 - VR 17"_s);
    auto* image = f.find<QLabel>("Image1");
    // A pixmap's cache key changes when its contents are replaced, so an equal key later shows
    // that the picture was left alone, not just redrawn alike.
    const qint64 before = image->pixmap().cacheKey();

    // The extra X makes the text match no item, which counts as no model picked.
    user::typeIntoCombo(f.find<ComboBox>("ComboBox1"), u"K 1100 LTX"_s);
    QTRY_COMPARE(f.find<QLineEdit>("Edit1")->text(), QString());
    QCOMPARE(f.find<QLineEdit>("Edit2")->text(), QString());
    QCOMPARE(f.find<QLineEdit>("Edit3")->text(), QString());
    QCOMPARE(image->pixmap().cacheKey(), before);

    // A key released in a size field recomputes for "no model" as well.
    typeFields(f, kWished, {u"170"_s, u"60"_s, u"17"_s});
    QCOMPARE(f.find<QLineEdit>("Edit1")->text(), QString());
    QCOMPARE(f.find<QLabel>("Label12")->text(), QString());
    QCOMPARE(image->pixmap().cacheKey(), before);

    // Taking back the extra letter picks the model again.
    auto* combo = f.find<ComboBox>("ComboBox1");
    // A click near the left edge lands in the text and not on the arrow that opens the list. End
    // and Backspace then remove the X, leaving "K 1100 LT".
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(10, combo->height() / 2));
    QTest::keyClick(combo, Qt::Key_End);
    QTest::keyClick(combo, Qt::Key_Backspace);
    QTRY_COMPARE(f.find<QLineEdit>("Edit1")->text(), u"140/80 - VR 17"_s);
    // The sizes typed while no model was picked are still in the fields, so the pick alone brings
    // the factor back: 199.7 / 206.0 = 0.9694.
    QCOMPARE(f.find<QLabel>("Label12")->text(), u"1:0,9694"_s);
}

void TestMainWindowTyres::wishedSizeChangedWhileOutputRuns_data() {
    QTest::addColumn<bool>("wishedTyre");   // RadioButton2 instead of RadioButton1
    QTest::addColumn<QString>("ratio");     // typed into MaskEdit2
    QTest::addColumn<QString>("toneAfter"); // empty: silent, the switch still on

    // A wished 0 restarts the output: for the factory tyre with the same tone, for the wished
    // tyre with no factor left, which silences it until the sizes give one again. A blank
    // field restarts nothing.
    QTest::newRow("factory tyre, ratio 0") << false << u"0"_s << u"80.wav"_s;
    QTest::newRow("wished tyre, ratio 0") << true << u"0"_s << QString();
    // Since a blank ratio restarts nothing, the 81 Hz of the earlier valid size must go on
    // although the displays are empty.
    QTest::newRow("wished tyre, ratio blank") << true << u"   "_s << u"81.wav"_s;
    // Typed key by key, "6 5" passes through "6  ", a valid ratio whose comparison restarts
    // the output; the final text is not a number and leaves that tone playing.
    QTest::newRow("wished tyre, ratio 6 blank 5") << true << u"6 5"_s << u"114.wav"_s;
}

// Brings the output into a known state first, a valid size and a running tone, and then retypes
// the wished size while it plays. Displays and factor must end up empty in every row; only the
// sound differs.
void TestMainWindowTyres::wishedSizeChangedWhileOutputRuns() {
    QFETCH(bool, wishedTyre);
    QFETCH(QString, ratio);
    QFETCH(QString, toneAfter);
    const bool sounds = !toneAfter.isEmpty();

    MainWindowFixture f(false);
    ModalWatcher watcher;
    showAndActivate(f);
    auto* output = f.find<QCheckBox>("CheckBox1");
    auto* led = f.find<Led>("JvLED1");
    auto* delayed = f.find<QTimer>("Timer1");

    typeFields(f, kWished, {u"170"_s, u"60"_s, u"17"_s});
    QCOMPARE(f.find<QLabel>("Label12")->text(), u"1:0,9789"_s);
    auto* preset = f.find<FlatButton>("JvXPButton4"); // 100 km/h
    QTest::mouseClick(preset, Qt::LeftButton, {}, preset->rect().center());
    QTRY_VERIFY(!delayed->isActive()); // the delayed restart of the slider is over
    QVERIFY(output->isChecked());
    // With the factory tyre selected the factor of 0.9789 does not enter the tone: 100 × 0.8 = 80.
    QCOMPARE(playingFrequency(f), 80);
    if (wishedTyre) {
        auto* radio = f.find<QRadioButton>("RadioButton2");
        // QRadioButton reacts only to clicks on its indicator or text, so the click goes to the
        // left edge; the middle of a wide widget could miss both.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(5, radio->height() / 2));
        QVERIFY(radio->isChecked());
        // 100 km/h × 0.8 / (199.7 / 204.0), cut to whole hertz.
        QCOMPARE(playingFrequency(f), 81);
    }
    QVERIFY(output->isChecked());

    typeFields(f, kWished, {u"170"_s, ratio, u"17"_s});
    // The label name is passed as the failure message, because the loop would otherwise not tell
    // which display kept its text.
    for (const char* name : {"Label12", "Label45", "Label25", "Label37"})
        QVERIFY2(f.find<QLabel>(name)->text().isEmpty(), name);
    QCOMPARE(f.find<QRadioButton>("RadioButton2")->text(), QString());
    QCOMPARE(f.form1->Faktor, 0.0);
    // SET_CHANGE never changes which radio button is checked.
    QCOMPARE(f.find<QRadioButton>("RadioButton2")->isChecked(), wishedTyre);

    QVERIFY(output->isChecked()); // the user's switch
    // The lamp, Timer2 and the player must agree: all on while a tone plays, all off when the
    // missing factor has silenced it, even though the checkbox stays checked.
    QCOMPARE(led->status(), sounds);
    QCOMPARE(f.find<QTimer>("Timer2")->isActive(), sounds);
    QCOMPARE(f.form1->JvWavePlayer1->isPlaying(), sounds);
    // An unrecognised tone would read as "0.wav" and fail. Silent rows have no name to compare.
    if (sounds)
        QCOMPARE(u"%1.wav"_s.arg(playingFrequency(f)), toneAfter);
    QVERIFY(watcher.seen().isEmpty());
}

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMainWindowTyres)
#include "tst_mainwindow_tyres.moc"
