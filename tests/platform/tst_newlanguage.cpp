// A new language is its translation and nothing else: carried by this test as a .ts compiled
// in, Italian is offered, chosen for an Italian desktop, and brings Qt's own Italian texts.

#include "platform/Translations.h"
#include "signal/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace mirelda::platform;

// Checks the languages on offer, then the choice made from a given list of desktop languages, and
// last the texts shown once a choice is installed. The choice test passes its lists in, so it does
// not depend on the machine; the text test asks for the run's own desktop language and holds only
// where that is Italian.
class TestNewLanguage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void offeredBesideTheOthers();
    void chosenForItsDesktop_data();
    void chosenForItsDesktop();
    void itsTextsAndQtsOwn();
};

void TestNewLanguage::offeredBesideTheOthers() {
    // German has to come first; the order of the others is left open.
    const QList<Language> languages = programLanguages();
    QCOMPARE(languages.front(), Language::German);
    QVERIFY(languages.contains(Language::English));
    QVERIFY(languages.contains(Language(QLocale::Italian)));
}

void TestNewLanguage::chosenForItsDesktop_data() {
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<int>("language");
    QTest::newRow("it-IT") << QStringList{u"it-IT"_s} << int(QLocale::Italian);
    QTest::newRow("it-CH, then de") << QStringList{u"it-CH"_s, u"de"_s} << int(QLocale::Italian);
    QTest::newRow("en-GB") << QStringList{u"en-GB"_s} << int(QLocale::English);
    QTest::newRow("es-ES: none of ours") << QStringList{u"es-ES"_s} << int(QLocale::German);
    // The es in front matches nothing on offer, so the result is German, although it stands next
    // in the list.
    QTest::newRow("es, then it: the first counts")
        << QStringList{u"es"_s, u"it"_s} << int(QLocale::German);
}

void TestNewLanguage::chosenForItsDesktop() {
    QFETCH(QStringList, uiLanguages);
    QFETCH(int, language);
    QCOMPARE(programLanguage(uiLanguages), Language(QLocale::Language(language)));
}

void TestNewLanguage::itsTextsAndQtsOwn() {
    QCOMPARE(programLanguage(), Language(QLocale::Italian)); // this run's desktop
    // A named object, since the texts stay Italian only while it lives.
    const Translations italian(programLanguage());
    // Checked before the texts, so that a missing package is reported by name and not as a wrong
    // button label.
    QVERIFY2(italian.complete(),
             "Qt's Italian translations are missing (Debian package qt6-translations-l10n)");
    QCOMPARE(mirelda::signal::unknownError(), u"Errore sconosciuto"_s);
    const QMessageBox box(QMessageBox::Critical, QString(), u"x"_s, QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), u"Annulla"_s);
}

QTEST_MAIN(TestNewLanguage)
#include "tst_newlanguage.moc"
