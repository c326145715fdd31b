// The trip meter under the gauge: its display, "RESET", counting while the output runs,
// and the "SET" dialog. Runs with German regional settings (decimal comma).

#include "MainWindowFixture.h"
#include "OutputProbe.h"

#include "platform/FlatButton.h"
#include "platform/SpinEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <cmath>

using namespace Qt::StringLiterals;

using namespace mirelda::platform;
using namespace mirelda::ui;

namespace {

constexpr int kSettle = 5000;       // ms; generous, the tests run under sanitizers
constexpr int kTimerInterval = 500; // ms, both timers of the window
// A coarse timer may come up to 5 % of its interval late (or early).
constexpr int kLatestDue = kTimerInterval * 105 / 100;

// A tick of `timer` now, through the same connection a real one takes; false when the timer
// is not running or would tick later than one interval (and its slack) from now.
bool fire(QTimer* timer) {
    if (!timer->isActive() || timer->remainingTime() > kLatestDue)
        return false;
    return QMetaObject::invokeMethod(timer, "timeout");
}

struct Meter : MainWindowFixture {
    Meter()
        : timer1(find<QTimer>("Timer1"))
        , timer2(find<QTimer>("Timer2")) {}

    TForm1& w() const { return *form1; }
    QString display() const { return form1->Label2->text(); }

    FlatButton* preset(int speed) const { return presetButton(*form1, speed); }

    // Output on at a preset speed, after its delayed restart (run now, not waited for).
    bool runAt(int speed) const {
        QTest::mouseClick(preset(speed), Qt::LeftButton);
        return fire(timer1) && !timer1->isActive() && timer2->isActive();
    }
    // One tick of the trip meter.
    bool tick() const { return fire(timer2); }

    void clickReset() const { QTest::mouseClick(form1->JvXPButton13, Qt::LeftButton); }
    // Blocks until the dialog is closed; set up a ModalWatcher first.
    void clickSet() const { QTest::mouseClick(form1->JvXPButton12, Qt::LeftButton); }

    QTimer* timer1;
    QTimer* timer2;
};

// Replaces a number field's text as a user does: select all, then type.
void retype(SpinEdit* field, const QString& text) {
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, text);
}

bool near(double a, double b) {
    return std::abs(a - b) < 1e-9;
}

} // namespace

class TestTrip : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startDisplay();
    void display_data();
    void display();
    void resetCountsOnWhileRunning();
    void stoppedOutputKeepsDistance();

    void dialogOpensWithDistanceCut_data();
    void dialogOpensWithDistanceCut();
    void dialogAccepts_data();
    void dialogAccepts();
    void dialogCancelKeepsDistance_data();
    void dialogCancelKeepsDistance();
    void typedValuesSurviveMinimiseAndRestore();
    void oneNumberSystem_data();
    void oneNumberSystem();
    void meterCountsBehindOpenDialog_data();
    void meterCountsBehindOpenDialog();
};

void TestTrip::startDisplay() {
    Meter m;
    QCOMPARE(m.w().Wegstrecke, 123.9);
    QCOMPARE(m.display(), u"123,9"_s);
    QVERIFY(!m.timer2->isActive());
    QCOMPARE(m.w().JvXPButton12->text(), u"SET"_s);
    QCOMPARE(m.w().JvXPButton13->text(), u"RESET"_s);
}

void TestTrip::display_data() {
    QTest::addColumn<double>("distance");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0.0 << u"000,0"_s;
    QTest::newRow("0.04") << 0.04 << u"000,0"_s;
    QTest::newRow("0.05 rounds up") << 0.05 << u"000,1"_s;
    QTest::newRow("7.25 half away from zero") << 7.25 << u"007,3"_s;
    QTest::newRow("12.96 rounds") << 12.96 << u"013,0"_s;
    QTest::newRow("45") << 45.0 << u"045,0"_s;
    QTest::newRow("123.9") << 123.9 << u"123,9"_s;
    QTest::newRow("999.94") << 999.94 << u"999,9"_s;
    QTest::newRow("999.95 grows") << 999.95 << u"1000,0"_s;
    QTest::newRow("4533.5 no thousands separator") << 4533.5 << u"4533,5"_s;
    QTest::newRow("12345.6") << 12345.6 << u"12345,6"_s;
}

void TestTrip::display() {
    QFETCH(double, distance);
    QFETCH(QString, text);
    Meter m;
    m.w().Wegstrecke = distance;
    m.w().SET_WEGSTRECKE(m.w().Wegstrecke);
    QCOMPARE(m.display(), text);
    QCOMPARE(m.w().Wegstrecke, distance);
}

void TestTrip::resetCountsOnWhileRunning() {
    Meter m;
    QVERIFY(m.runAt(90));
    QCOMPARE(m.w().WegInkrement, 0.0125);

    m.clickReset();
    QCOMPARE(m.w().Wegstrecke, 0.0);
    QCOMPARE(m.display(), u"000,0"_s);
    QVERIFY(m.timer2->isActive()); // the timer is not touched

    // Every tick adds the distance of half a second at 90 km/h.
    for (int n = 1; n <= 11; ++n) {
        QVERIFY(m.tick());
        QVERIFY2(near(m.w().Wegstrecke, n * 0.0125), qPrintable(QString::number(m.w().Wegstrecke)));
    }
    QCOMPARE(m.display(), u"000,1"_s); // 0.1375 km
}

void TestTrip::stoppedOutputKeepsDistance() {
    Meter m;
    QVERIFY(m.runAt(240));
    m.clickReset();
    QVERIFY(m.tick());
    QVERIFY(m.tick());

    QTest::mouseClick(m.w().CheckBox1, Qt::LeftButton);
    QVERIFY(!m.w().CheckBox1->isChecked());
    // A stopped timer never ticks, so the distance cannot move on.
    QVERIFY(!m.timer2->isActive());
    const double kept = m.w().Wegstrecke;
    QVERIFY(near(kept, 2.0 / 30));
    QCOMPARE(m.display(), u"000,1"_s);

    // On again: counts on from there with the increment of the new speed.
    QVERIFY(m.runAt(90));
    QCOMPARE(m.w().Wegstrecke, kept);
    QVERIFY(m.tick());
    QVERIFY(near(m.w().Wegstrecke, kept + 0.0125));
}

void TestTrip::dialogOpensWithDistanceCut_data() {
    QTest::addColumn<double>("distance");
    QTest::addColumn<int>("kilometres");
    QTest::addColumn<int>("tenths");
    QTest::newRow("45.3") << 45.3 << 45 << 3;
    QTest::newRow("12.96 cut, not rounded") << 12.96 << 12 << 9;
    QTest::newRow("1234.5 held at 999") << 1234.5 << 999 << 5;
    QTest::newRow("123.9") << 123.9 << 123 << 9;
    QTest::newRow("0") << 0.0 << 0 << 0;
    QTest::newRow("999.95") << 999.95 << 999 << 9;
}

void TestTrip::dialogOpensWithDistanceCut() {
    QFETCH(double, distance);
    QFETCH(int, kilometres);
    QFETCH(int, tenths);
    Meter m;
    m.w().Wegstrecke = distance;
    const QString shown = m.display();

    bool seen = false;
    ModalWatcher watcher(ModalWatcher::Wait::Active, [&](QWidget* dialog) {
        seen = true;
        QCOMPARE(dialog, static_cast<QWidget*>(m.form2.get()));
        QCOMPARE(dialog->objectName(), u"Form2"_s);
        QCOMPARE(dialog->windowTitle(), u"Eingabe Tageskilometer"_s);
        QCOMPARE(m.form2->Tag, -1);
        QCOMPARE(m.form2->SpinEdit1->value(), kilometres);
        QCOMPARE(m.form2->SpinEdit1->text(), QString::number(kilometres));
        QCOMPARE(m.form2->SpinEdit2->value(), tenths);
        QCOMPARE(m.form2->SpinEdit2->text(), QString::number(tenths));
        QVERIFY(m.form2->SpinEdit1->hasFocus());
        // Enter is refused: it must not close the dialog through a default button.
        QTest::keyClick(m.form2->SpinEdit1, Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QCOMPARE(m.form2->Tag, -1);
        QTest::mouseClick(m.form2->JvXPButton1, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
    });
    m.clickSet();
    QVERIFY(seen);
    QCOMPARE(m.form2->Tag, -1);
    QCOMPARE(m.w().Wegstrecke, distance);
    QCOMPARE(m.display(), shown);
}

void TestTrip::dialogAccepts_data() {
    QTest::addColumn<double>("distance");
    QTest::addColumn<QString>("kilometres"); // null: left as shown
    QTest::addColumn<QString>("tenths");
    QTest::addColumn<double>("result");
    QTest::addColumn<QString>("text");
    QTest::newRow("1234.5 as shown") << 1234.5 << QString() << QString() << 999.5 << u"999,5"_s;
    QTest::newRow("45.3 as shown") << 45.3 << QString() << QString() << 45.3 << u"045,3"_s;
    QTest::newRow("typed 1500") << 45.3 << u"1500"_s << QString() << 999.3 << u"999,3"_s;
    QTest::newRow("typed 7 and 4") << 45.3 << u"7"_s << u"4"_s << 7.4 << u"007,4"_s;
    QTest::newRow("empty kilometres") << 45.3 << u""_s << QString() << 0.3 << u"000,3"_s;
    QTest::newRow("comma refused in 12,5") << 45.3 << u"12,5"_s << QString() << 125.3 << u"125,3"_s;
    QTest::newRow("typed 2147483648")
        << 45.3 << u"2147483648"_s << QString() << 999.3 << u"999,3"_s;
    QTest::newRow("typed 99999999999")
        << 45.3 << u"99999999999"_s << QString() << 999.3 << u"999,3"_s;
    QTest::newRow("typed -99999999999")
        << 45.3 << u"-99999999999"_s << QString() << 0.3 << u"000,3"_s;
    QTest::newRow("tenths 99999999999 held at 9")
        << 45.3 << QString() << u"99999999999"_s << 45.9 << u"045,9"_s;
    QTest::newRow("tenths 0") << 45.3 << QString() << u"0"_s << 45.0 << u"045,0"_s;
    QTest::newRow("tenths 12 held at 9") << 45.3 << QString() << u"12"_s << 45.9 << u"045,9"_s;
    QTest::newRow("empty tenths") << 45.3 << QString() << u""_s << 45.0 << u"045,0"_s;
}

void TestTrip::dialogAccepts() {
    QFETCH(double, distance);
    QFETCH(QString, kilometres);
    QFETCH(QString, tenths);
    QFETCH(double, result);
    QFETCH(QString, text);
    Meter m;
    m.w().Wegstrecke = distance;

    bool seen = false;
    ModalWatcher watcher(ModalWatcher::Wait::Active, [&](QWidget*) {
        seen = true;
        if (!kilometres.isNull())
            retype(m.form2->SpinEdit1, kilometres);
        if (!tenths.isNull()) {
            QTest::keyClick(m.form2->SpinEdit1, Qt::Key_Tab);
            QVERIFY(m.form2->SpinEdit2->hasFocus());
            retype(m.form2->SpinEdit2, tenths);
        }
        QTest::mouseClick(m.form2->JvXPButton7, Qt::LeftButton);
    });
    m.clickSet();
    QVERIFY(seen);
    QCOMPARE(m.form2->Tag, 1);
    QVERIFY(!m.form2->isVisible());
    QVERIFY2(near(m.w().Wegstrecke, result), qPrintable(QString::number(m.w().Wegstrecke)));
    QCOMPARE(m.display(), text);
}

// Locales whose own digits are not ASCII: the meter and the dialog both show ASCII digits,
// the meter with the locale's decimal separator, and the dialog reads what it shows.
void TestTrip::oneNumberSystem_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("separator");
    QTest::newRow("ar_EG") << u"ar_EG"_s << u"\u066b"_s;
    QTest::newRow("fa_IR") << u"fa_IR"_s << u"\u066b"_s;
    QTest::newRow("mr_IN") << u"mr_IN"_s << u"."_s;
}

void TestTrip::oneNumberSystem() {
    QFETCH(QString, locale);
    QFETCH(QString, separator);
    // The widgets take the default locale when they are made; the others get theirs back.
    struct DefaultLocale {
        QLocale before;
        explicit DefaultLocale(const QLocale& now) { QLocale::setDefault(now); }
        ~DefaultLocale() { QLocale::setDefault(before); }
    } in(QLocale{locale});
    Meter m;
    QCOMPARE(m.display(), u"123"_s + separator + u"9"_s);
    QCOMPARE(m.w().Edit2->text(), u"64"_s + separator + u"90 cm"_s);

    QStringList shown; // what the dialog's two fields show
    {
        ModalWatcher watcher(ModalWatcher::Wait::Active, [&](QWidget*) {
            shown = {m.form2->SpinEdit1->text(), m.form2->SpinEdit2->text()};
            QTest::mouseClick(m.form2->JvXPButton7, Qt::LeftButton); // untouched
        });
        m.clickSet();
    }
    QCOMPARE(m.form2->Tag, 1);
    QVERIFY2(near(m.w().Wegstrecke, 123.9), qPrintable(QString::number(m.w().Wegstrecke)));
    QCOMPARE(shown, (QStringList{u"123"_s, u"9"_s}));
    QCOMPARE(m.display(), u"123"_s + separator + u"9"_s);

    // A step with the arrow key shows and gives the next value.
    ModalWatcher stepping(ModalWatcher::Wait::Active, [&](QWidget*) {
        QTest::keyClick(m.form2->SpinEdit1, Qt::Key_Up);
        QCOMPARE(m.form2->SpinEdit1->text(), u"124"_s);
        QTest::mouseClick(m.form2->JvXPButton7, Qt::LeftButton);
    });
    m.clickSet();
    QVERIFY2(near(m.w().Wegstrecke, 124.9), qPrintable(QString::number(m.w().Wegstrecke)));
}

// The fields are filled when the dialog opens; coming back from the taskbar is no opening.
void TestTrip::typedValuesSurviveMinimiseAndRestore() {
    Meter m;
    m.w().Wegstrecke = 45.3;

    QStringList afterRestore;
    ModalWatcher watcher(ModalWatcher::Wait::Active, [&](QWidget* dialog) {
        retype(m.form2->SpinEdit1, u"500"_s);
        QTest::keyClick(m.form2->SpinEdit1, Qt::Key_Tab);
        retype(m.form2->SpinEdit2, u"7"_s);
        dialog->setWindowState(Qt::WindowMinimized);
        QVERIFY(dialog->isMinimized());
        dialog->setWindowState(Qt::WindowNoState);
        QVERIFY(!dialog->isMinimized());
        QVERIFY(dialog->isVisible());
        afterRestore << m.form2->SpinEdit1->text() << m.form2->SpinEdit2->text();
        QTest::mouseClick(m.form2->JvXPButton7, Qt::LeftButton);
    });
    m.clickSet();
    QCOMPARE(afterRestore, QStringList({u"500"_s, u"7"_s}));
    QCOMPARE(m.form2->Tag, 1);
    QVERIFY(near(m.w().Wegstrecke, 500.7));
    QCOMPARE(m.display(), u"500,7"_s);
}

void TestTrip::dialogCancelKeepsDistance_data() {
    QTest::addColumn<bool>("closeButton");
    QTest::newRow("Abbruch") << false;
    QTest::newRow("close button") << true;
}

void TestTrip::dialogCancelKeepsDistance() {
    QFETCH(bool, closeButton);
    Meter m;
    m.w().Wegstrecke = 45.3;

    {
        ModalWatcher watcher(ModalWatcher::Wait::Active, [&](QWidget* dialog) {
            retype(m.form2->SpinEdit1, u"500"_s);
            QTest::keyClick(m.form2->SpinEdit1, Qt::Key_Tab);
            retype(m.form2->SpinEdit2, u"7"_s);
            if (closeButton)
                dialog->close();
            else
                QTest::mouseClick(m.form2->JvXPButton1, Qt::LeftButton);
            QVERIFY(!dialog->isVisible());
        });
        m.clickSet();
    }
    QCOMPARE(m.form2->Tag, -1);
    QCOMPARE(m.w().Wegstrecke, 45.3);
    QCOMPARE(m.display(), u"123,9"_s);

    // Opened again, it shows the distance, not what was typed and thrown away.
    bool seen = false;
    ModalWatcher watcher(ModalWatcher::Wait::Active, [&](QWidget*) {
        seen = true;
        QCOMPARE(m.form2->Tag, -1);
        QCOMPARE(m.form2->SpinEdit1->text(), u"45"_s);
        QCOMPARE(m.form2->SpinEdit2->text(), u"3"_s);
        QTest::mouseClick(m.form2->JvXPButton1, Qt::LeftButton);
    });
    m.clickSet();
    QVERIFY(seen);
}

void TestTrip::meterCountsBehindOpenDialog_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("Übernehmen replaces the count") << true;
    QTest::newRow("Abbruch keeps the count") << false;
}

void TestTrip::meterCountsBehindOpenDialog() {
    QFETCH(bool, accept);
    Meter m;
    QVERIFY(m.runAt(240));
    m.w().Wegstrecke = 10.0;

    double counted = 0;
    ModalWatcher watcher(ModalWatcher::Wait::Active, [&](QWidget*) {
        // The one test here that lets the window's own timer run: at least two ticks of
        // 1/30 km come while the dialog's event loop stands.
        QTRY_VERIFY_WITH_TIMEOUT(m.w().Wegstrecke > 10.0 + 1.5 / 30, 4 * kSettle);
        counted = m.w().Wegstrecke;
        QVERIFY(m.display() != u"010,0"_s);
        QVERIFY(m.display().startsWith(u"010,"_s));
        QTest::mouseClick(accept ? m.form2->JvXPButton7 : m.form2->JvXPButton1, Qt::LeftButton);
    });
    m.clickSet();
    QVERIFY(counted > 10.0);
    if (accept) {
        // The fields were filled when the dialog opened: 10 and 0.
        QCOMPARE(m.w().Wegstrecke, 10.0);
        QCOMPARE(m.display(), u"010,0"_s);
    } else {
        QVERIFY(m.w().Wegstrecke >= counted);
    }
    const double after = m.w().Wegstrecke;
    QVERIFY(m.tick());
    QVERIFY(near(m.w().Wegstrecke, after + 1.0 / 30));
}

QTEST_MAIN(TestTrip)
#include "tst_trip.moc"
