// The displays under a locale whose decimal separator is a point (en_US: its thousands
// separator is a comma, which must not appear either).

#include "MainWindowFixture.h"
#include "UserActions.h"

#include "platform/MaskEdit.h"
#include "platform/PageControl.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace Qt::StringLiterals;

using namespace mirelda::platform;

// Each slot builds its own fixture, so no typed size carries over. The expected texts are spelled
// out with a point, so a slip to a comma or a grouping separator fails the comparison.
class TestMainWindowPoint : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(QLocale::system().decimalPoint() == u".",
                 "run with LANG=en_US.UTF-8 (the CTest registration sets it)");
    }

    void startDisplays() {
        MainWindowFixture f;
        QCOMPARE(f.find<QLabel>("Label2")->text(), u"123.9"_s);
        // Values are rounded to one decimal but printed with two: 64.92 becomes 64.90.
        QCOMPARE(f.find<QLineEdit>("Edit2")->text(), u"64.90 cm"_s);
        QCOMPARE(f.find<QLineEdit>("Edit3")->text(), u"204.00 cm"_s);
    }

    void factorAndLargeTyre() {
        MainWindowFixture f;
        (void)QTest::qWaitForWindowActive(f.form1.get());
        // The typed reference counts once the free-entry tab is in front, so the click precedes
        // the typing.
        user::clickTab(f.find<PageControl>("PageControl1"), 1);
        const char* fields[] = {"MaskEdit4", "MaskEdit5", "MaskEdit6",
                                "MaskEdit1", "MaskEdit2", "MaskEdit3"};
        const QString texts[] = {u"999"_s, u"999"_s, u"999"_s, u"170"_s, u"60"_s, u"17"_s};
        for (int i = 0; i < 6; ++i)
            user::typeSize(f.find<MaskEdit>(fields[i]), texts[i]);
        // 999 x 2.54 + 2 x 998.001 = 4533.462 cm, rounded to 4533.5. The five-digit circumference
        // below would reveal a thousands separator.
        QCOMPARE(f.find<QLineEdit>("Edit4")->text(), u"4533.50 cm"_s);
        QCOMPARE(f.find<QLineEdit>("Edit5")->text(), u"14242.30 cm"_s);
        // 199.7 / 14242.3
        QCOMPARE(f.find<QLabel>("Label12")->text(), u"1:0.0140"_s);
        QCOMPARE(f.find<QLabel>("Label37")->text(), u"98.60 %"_s);
    }
};

QTEST_MAIN(TestMainWindowPoint)
#include "tst_mainwindow_point.moc"
