// The language of the program follows the desktop's first language: English for English,
// German for German and for everything else. Qt's own texts (standard buttons) follow the
// same choice, so a window never mixes two languages.

#include "platform/Translations.h"
#include "signal/Messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

using namespace mirelda::platform;

namespace {

// Set in the environment of a child run of this program, which then reports the language
// it chose and a text of each kind in it, as the program would show them, and leaves.
constexpr char kProbe[] = "MIRELDA_LANGUAGE_PROBE";

QString cancelText() {
    const QMessageBox box(QMessageBox::Critical, QString(), u"x"_s, QMessageBox::Cancel);
    return box.button(QMessageBox::Cancel)->text();
}

int probe(int argc, char** argv) {
    const QApplication app(argc, argv);
    const Language language = programLanguage();
    const Translations translations(language);
    const QString line =
        u"%1|%2|%3"_s.arg(language == Language::English ? u"English"_s : u"German"_s,
                          mirelda::signal::unknownError(), cancelText());
    std::fputs(qPrintable(line), stdout);
    return 0;
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void languageFromTheDesktop_data();
    void languageFromTheDesktop();
    void standardButtonsReadGerman();
    void englishLastsAsLongAsItsTranslations();
};

void TestTranslations::languageFromTheDesktop_data() {
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("expected");
    const QString german = u"German|Unbekannter Fehler|Abbrechen"_s;
    const QString english = u"English|Unknown error|Cancel"_s;
    QTest::newRow("de_DE") << QStringList{u"LANG=de_DE.UTF-8"_s} << german;
    QTest::newRow("en_US") << QStringList{u"LANG=en_US.UTF-8"_s} << english;
    QTest::newRow("en_GB") << QStringList{u"LANG=en_GB.UTF-8"_s} << english;
    QTest::newRow("fr_FR") << QStringList{u"LANG=fr_FR.UTF-8"_s} << german;
    QTest::newRow("C") << QStringList{u"LANG=C"_s} << german;
    QTest::newRow("C.UTF-8") << QStringList{u"LANG=C.UTF-8"_s} << german;
    QTest::newRow("POSIX") << QStringList{u"LANG=POSIX"_s} << german;
    QTest::newRow("nothing set") << QStringList{} << german;
    // The messages' language decides, not the one of numbers and dates.
    QTest::newRow("en messages, de numbers")
        << QStringList{u"LANG=de_DE.UTF-8"_s, u"LC_MESSAGES=en_GB.UTF-8"_s} << english;
    QTest::newRow("LC_ALL over LANG")
        << QStringList{u"LANG=en_GB.UTF-8"_s, u"LC_ALL=de_DE.UTF-8"_s} << german;
    // LANGUAGE lists the user's languages in order; the first one counts.
    QTest::newRow("LANGUAGE en:de")
        << QStringList{u"LANG=de_DE.UTF-8"_s, u"LANGUAGE=en:de"_s} << english;
    QTest::newRow("LANGUAGE fr:en")
        << QStringList{u"LANG=en_GB.UTF-8"_s, u"LANGUAGE=fr:en"_s} << german;
}

void TestTranslations::languageFromTheDesktop() {
#ifdef Q_OS_WIN
    QSKIP("Windows' display language is a setting of the system, not of these variables");
#endif
    QFETCH(QStringList, environment);
    QFETCH(QString, expected);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_NUMERIC"})
        env.remove(QString::fromLatin1(name));
    for (const QString& setting : environment)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    env.insert(QString::fromLatin1(kProbe), u"1"_s);

    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), expected);
}

void TestTranslations::standardButtonsReadGerman() {
    // This run's desktop is English (the CTest registration): Qt's texts start English.
    QCOMPARE(cancelText(), u"Cancel"_s);

    const Translations german(Language::German);
    QVERIFY2(german.complete(),
             "Qt's German translations are missing (Debian package qt6-translations-l10n)");
    QMessageBox box(QMessageBox::Critical, QString(), u"x"_s,
                    QMessageBox::Cancel | QMessageBox::Close);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), u"Abbrechen"_s);
    QCOMPARE(box.button(QMessageBox::Close)->text(), u"Schließen"_s);
    QCOMPARE(mirelda::signal::unknownError(), u"Unbekannter Fehler"_s);
}

// Installed for as long as the object lives: afterwards the texts are the German sources again.
void TestTranslations::englishLastsAsLongAsItsTranslations() {
    {
        const Translations english(Language::English);
        QVERIFY(english.complete()); // compiled in, never missing
        QCOMPARE(mirelda::signal::unknownError(), u"Unknown error"_s);
        QCOMPARE(cancelText(), u"Cancel"_s);
    }
    QCOMPARE(mirelda::signal::unknownError(), u"Unbekannter Fehler"_s);
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(kProbe))
        return probe(argc, argv);
    const QApplication app(argc, argv);
    TestTranslations test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_translations.moc"
