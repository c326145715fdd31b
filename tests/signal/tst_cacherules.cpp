// The cache's names, which every copy of the program on every system must agree on: a tone
// file's name, the user's cache below its base, and the temporaries that any copy's sweep
// recognises (and nothing else).

#include "signal/CacheRules.h"
#include "signal/ToneDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;
using namespace mirelda::signal;

// Makes the enum known to Qt's metatype system, through which addColumn and QFETCH carry the
// system column; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(mirelda::signal::CacheSystem)

class TestCacheRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs the slots by name: a slot ending in _data fills the table, then its namesake
    // runs once for each row. Renaming one without the other breaks the pair.
    void userCacheDir_data();
    void userCacheDir();
    void userCacheDirOfThisSystem_data();
    void userCacheDirOfThisSystem();
    void temporaryNameFormat_data();
    void temporaryNameFormat();
    void whatASweepTakes_data();
    void whatASweepTakes();
    void everyToneFilesTemporaryIsSwept_data();
    void everyToneFilesTemporaryIsSwept();
    void oneWriteTriesFreshNamesOfThisProcess();
};

void TestCacheRules::userCacheDir_data() {
    QTest::addColumn<CacheSystem>("system");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");
    QTest::newRow("XDG") << CacheSystem::Posix << u"/home/u/.cache"_s
                         << u"/home/u/.cache/mirelda/Sound"_s;
    // A base that already ends in a slash must not give a doubled one: "/c/" becomes
    // "/c/mirelda/Sound", the same form as a base without it.
    QTest::newRow("XDG, trailing slash") << CacheSystem::Posix << u"/c/"_s << u"/c/mirelda/Sound"_s;
    QTest::newRow("local application data") << CacheSystem::Windows << u"C:/Users/u/AppData/Local"_s
                                            << u"C:/Users/u/AppData/Local/Mirelda/Sound"_s;
    QTest::newRow("local application data, trailing slash")
        << CacheSystem::Windows << u"D:/Data/"_s << u"D:/Data/Mirelda/Sound"_s;
}

// The system is passed in, so the rules of both systems are checked on whichever one the test
// runs.
void TestCacheRules::userCacheDir() {
    QFETCH(CacheSystem, system);
    QFETCH(QString, base);
    QFETCH(QString, expected);
    QCOMPARE(mirelda::signal::userCacheDir(base, system), expected);
    // The levels the place checks as the program's own are exactly those the path adds.
    const QStringList levels = userCacheLevels(system);
    // Takes as many parts from the end of the path as there are levels.
    // "/home/u/.cache/mirelda/Sound" has 5 slashes and so 6 parts, the first one empty; with 2
    // levels, mid(4) leaves "mirelda" and "Sound".
    QCOMPARE(expected.split(u'/').mid(expected.count(u'/') + 1 - levels.size()), levels);
    QCOMPARE(levels.last(), toneDirName());
}

// The base as the system's variable gives it; the Windows rows run under Wine.
void TestCacheRules::userCacheDirOfThisSystem_data() {
    QTest::addColumn<QByteArray>("base");
    QTest::addColumn<QString>("expected"); // with "~" for the home directory
    if (kThisSystem == CacheSystem::Windows) {
        // The variable holds native backslashes, while the expected path has Qt's forward slashes,
        // so this row also covers the conversion.
        QTest::newRow("set") << QByteArray(R"(C:\Users\u\AppData\Local)")
                             << u"C:/Users/u/AppData/Local/Mirelda/Sound"_s;
        QTest::newRow("unset") << QByteArray() << u"~/AppData/Local/Mirelda/Sound"_s;
        QTest::newRow("relative") << QByteArray("Local") << u"~/AppData/Local/Mirelda/Sound"_s;
    } else {
        QTest::newRow("set") << QByteArray("/var/cache/u1") << u"/var/cache/u1/mirelda/Sound"_s;
        // A null array stands for a variable that is not set at all; the test tells it from an
        // empty one by isNull().
        QTest::newRow("unset") << QByteArray() << u"~/.cache/mirelda/Sound"_s;
        QTest::newRow("relative") << QByteArray("cache") << u"~/.cache/mirelda/Sound"_s;
    }
}

void TestCacheRules::userCacheDirOfThisSystem() {
    QFETCH(QByteArray, base);
    QFETCH(QString, expected);
    const char* variable = kThisSystem == CacheSystem::Windows ? "LOCALAPPDATA" : "XDG_CACHE_HOME";
    const QByteArray old = qgetenv(variable);
    // Kept beside the old value so that a variable that was unset is unset again afterwards, not
    // left behind as an empty one.
    const bool wasSet = qEnvironmentVariableIsSet(variable);
    // A failing QCOMPARE returns from the function at once, so the environment is put back by a
    // scope guard and later rows start from the original value.
    const auto restore = qScopeGuard([&] {
        if (wasSet)
            qputenv(variable, old);
        else
            qunsetenv(variable);
    });
    if (base.isNull())
        qunsetenv(variable);
    else
        qputenv(variable, base);
    // The home directory is looked up at run time, so the rows hold for whichever account runs
    // them; a row without "~" passes through unchanged.
    QCOMPARE(userCacheDirPath().text(), QString(expected).replace(u"~"_s, QDir::homePath()));
}

void TestCacheRules::temporaryNameFormat_data() {
    QTest::addColumn<QString>("name");
    // 64 bits wide, since the largest row's 4294967295 would not fit a signed 32-bit int.
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<uint>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first") << u"24.wav"_s << qint64(1234) << 0U << u".24.wav.1234-0.tmp"_s;
    QTest::newRow("highest tone") << u"6615.wav"_s << qint64(7) << 99U << u".6615.wav.7-99.tmp"_s;
    // Windows' process ids are 32 bits unsigned; the count wraps as an unsigned.
    QTest::newRow("largest") << u"1.wav"_s << qint64(std::numeric_limits<quint32>::max())
                             << std::numeric_limits<uint>::max()
                             << u".1.wav.4294967295-4294967295.tmp"_s;
}

void TestCacheRules::temporaryNameFormat() {
    QFETCH(QString, name);
    QFETCH(qint64, pid);
    QFETCH(uint, n);
    QFETCH(QString, expected);
    QCOMPARE(temporaryName(name, pid, n), expected);
    // Ties the writer's side to the sweep's: a name that can be composed but is not recognised
    // would leave its file behind for good.
    QVERIFY(isTemporaryName(expected));
}

void TestCacheRules::whatASweepTakes_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("temporary");
    QTest::newRow("a writer's") << u".24.wav.1-0.tmp"_s << true;
    // Recognition goes by the form of the name alone; the process number need not be that of the
    // running program.
    QTest::newRow("another copy's") << u".80.wav.98765-3.tmp"_s << true;
    QTest::newRow("a tone file") << u"24.wav"_s << false;
    QTest::newRow("no leading dot") << u"24.wav.1-0.tmp"_s << false;
    // Digits are required on both sides of the hyphen; this row lacks those before it, the next
    // one those after it.
    QTest::newRow("no process") << u".24.wav.-0.tmp"_s << false;
    QTest::newRow("no count") << u".24.wav.1-.tmp"_s << false;
    QTest::newRow("no number") << u".24.wav.tmp"_s << false;
    QTest::newRow("not a wave") << u".24.txt.1-0.tmp"_s << false;
    // The whole name has to match, not just its beginning.
    QTest::newRow("something after") << u".24.wav.1-0.tmp~"_s << false;
    QTest::newRow("letters for the process") << u".24.wav.ab-0.tmp"_s << false;
    // The Windows layer's probe of whether a folder is writable is no tone's temporary.
    QTest::newRow("the write probe") << u".mirelda-write-test.1234.tmp"_s << false;
}

void TestCacheRules::whatASweepTakes() {
    QFETCH(QString, entry);
    QFETCH(bool, temporary);
    QCOMPARE(isTemporaryName(entry), temporary);
    // A system's search by the wildcard must not lose one before the exact check.
    if (temporary) {
        // The wildcard may let through more than the exact check does, but never less, so only the
        // rows that are temporaries are held against it.
        const QRegularExpression wildcard(
            QRegularExpression::wildcardToRegularExpression(temporaryWildcard()));
        QVERIFY2(wildcard.match(entry).hasMatch(), qPrintable(temporaryWildcard()));
    }
}

void TestCacheRules::everyToneFilesTemporaryIsSwept_data() {
    QTest::addColumn<int>("frequency");
    QTest::addColumn<QString>("file");
    QTest::newRow("lowest") << 1 << u"1.wav"_s;
    QTest::newRow("24 Hz") << 24 << u"24.wav"_s;
    QTest::newRow("highest") << 6615 << u"6615.wav"_s;
}

void TestCacheRules::everyToneFilesTemporaryIsSwept() {
    QFETCH(int, frequency);
    QFETCH(QString, file);
    QCOMPARE(toneFileName(frequency), file);
    // Follows one frequency through all three steps: 24 gives "24.wav", then
    // ".24.wav.4242-17.tmp", which the sweep must recognise.
    QVERIFY(isTemporaryName(temporaryName(toneFileName(frequency), 4242, 17)));
}

void TestCacheRules::oneWriteTriesFreshNamesOfThisProcess() {
    const QString prefix =
        u".24.wav."_s + QString::number(QCoreApplication::applicationPid()) + u'-';
    QSet<QString> seen;
    TemporaryNames names(u"24.wav"_s);
    // Draws until next() has no more to give; the loop relies on that end, as it sets no bound of
    // its own.
    while (const std::optional<QString> name = names.next()) {
        QVERIFY2(name->startsWith(prefix), qPrintable(*name));
        QVERIFY2(isTemporaryName(*name), qPrintable(*name));
        seen.insert(*name);
    }
    // The set drops duplicates, so a name given twice within the allowed attempts would leave it
    // short of the expected size.
    QCOMPARE(seen.size(), kTemporaryNameAttempts);
    // Once used up, the object stays so: a further call gives nothing instead of starting over.
    QVERIFY(!names.next());
    // A later write in the same process draws from the same count: no name comes again.
    TemporaryNames again(u"24.wav"_s);
    // A new object for the same tone file gets its own attempts, but its first name must already
    // differ from those in the set.
    const std::optional<QString> first = again.next();
    QVERIFY(first);
    QVERIFY2(!seen.contains(*first), qPrintable(*first));
}

QTEST_GUILESS_MAIN(TestCacheRules)
#include "tst_cacherules.moc"
