// Qt's own texts read German like the rest of the program, whatever the desktop's language.

#include "platform/QtTranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace mirelda::platform;

class TestTranslations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void standardButtonsReadGerman();
};

void TestTranslations::standardButtonsReadGerman() {
    QMessageBox english(QMessageBox::Critical, QString(), u"x"_s,
                        QMessageBox::Cancel | QMessageBox::Close);
    QCOMPARE(english.button(QMessageBox::Cancel)->text(), u"Cancel"_s);

    QVERIFY2(installQtTranslations(*QCoreApplication::instance()),
             "Qt's German translations are missing (Debian package qt6-translations-l10n)");
    QMessageBox box(QMessageBox::Critical, QString(), u"x"_s,
                    QMessageBox::Cancel | QMessageBox::Close);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), u"Abbrechen"_s);
    QCOMPARE(box.button(QMessageBox::Close)->text(), u"Schließen"_s);
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
