// Where the tone cache goes: beside the program when it can, else the user's own cache,
// made for that user alone; and the error names the place tried last.

#include "signal/ToneCache.h"
#include "tests/support/Files.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace mirelda::signal;

namespace {

unsigned modeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

} // namespace

class TestCachePlace : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void userCacheDirFollowsXdg_data();
    void userCacheDirFollowsXdg();
    void choosesAPlace_data();
    void choosesAPlace();
};

void TestCachePlace::userCacheDirFollowsXdg_data() {
    QTest::addColumn<QByteArray>("xdgCacheHome");
    QTest::addColumn<QString>("expected"); // with "~" for the home directory
    QTest::newRow("set") << QByteArray("/var/cache/u1") << u"/var/cache/u1/mirelda/Sound"_s;
    QTest::newRow("trailing slash") << QByteArray("/c/") << u"/c/mirelda/Sound"_s;
    QTest::newRow("unset") << QByteArray() << u"~/.cache/mirelda/Sound"_s;
    // A relative value is invalid by the base directory rules and ignored.
    QTest::newRow("relative") << QByteArray("cache") << u"~/.cache/mirelda/Sound"_s;
}

void TestCachePlace::userCacheDirFollowsXdg() {
    QFETCH(QByteArray, xdgCacheHome);
    QFETCH(QString, expected);
    const QByteArray old = qgetenv("XDG_CACHE_HOME");
    const auto restore = qScopeGuard([&] { qputenv("XDG_CACHE_HOME", old); });
    if (xdgCacheHome.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", xdgCacheHome);
    QCOMPARE(userCacheDirPath(), QString(expected).replace(u"~"_s, QDir::homePath()));
}

void TestCachePlace::choosesAPlace_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("chosen"); // "beside" or "user"
    QTest::addColumn<int>("error");      // errno, 0 for none
    QTest::newRow("made beside the program") << u"nothing"_s << u"beside"_s << 0;
    QTest::newRow("already beside the program") << u"beside exists"_s << u"beside"_s << 0;
    QTest::newRow("a file beside the program") << u"beside is a file"_s << u"user"_s << 0;
    QTest::newRow("installed program") << u"no program dir"_s << u"user"_s << 0;
    QTest::newRow("user cache already there") << u"both exist, no program dir"_s << u"user"_s << 0;
    QTest::newRow("neither place") << u"both are files"_s << u"user"_s << ENOTDIR;
    QTest::newRow("a file among the user cache's parents")
        << u"user parent is a file, no program dir"_s << u"user"_s << ENOTDIR;
}

void TestCachePlace::choosesAPlace() {
    QFETCH(QString, setup);
    QFETCH(QString, chosen);
    QFETCH(int, error);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkdir(u"program"_s));
    QString programDir = root.filePath(u"program"_s);
    const QString beside = programDir + u"/Sound"_s;
    const QString userCache = root.filePath(u"home/.cache/mirelda/Sound"_s);

    if (setup == u"beside exists")
        QVERIFY(QDir(programDir).mkdir(u"Sound"_s));
    if (setup == u"beside is a file" || setup == u"both are files")
        QVERIFY(writeFile(beside, "not a directory"));
    if (setup.endsWith(u"no program dir"_s))
        programDir.clear();
    if (setup.startsWith(u"both exist"_s))
        QVERIFY(QDir().mkpath(userCache));
    if (setup == u"both are files") {
        QVERIFY(QDir().mkpath(root.filePath(u"home/.cache/mirelda"_s)));
        QVERIFY(writeFile(userCache, ""));
    }
    if (setup.startsWith(u"user parent is a file"_s))
        QVERIFY(writeFile(root.filePath(u"home"_s), ""));

    const CacheDirChoice choice = chooseCacheDir(programDir, userCache);
    QCOMPARE(choice.dir, chosen == u"beside" ? beside : userCache);
    QCOMPARE(choice.error.value(), error);
    if (error != 0)
        return;
    QVERIFY(QFileInfo(choice.dir).isDir());
    if (chosen == u"user") {
        if (!setup.startsWith(u"both exist"_s)) // made here: for this user alone
            for (const char* dir :
                 {"home", "home/.cache", "home/.cache/mirelda", "home/.cache/mirelda/Sound"})
                QCOMPARE(modeOf(root.filePath(QLatin1StringView(dir))), 0700u);
        if (!programDir.isEmpty())
            QVERIFY(!QFileInfo(beside).isDir());
    } else {
        QVERIFY(!QFileInfo::exists(root.filePath(u"home"_s)));
    }
}

QTEST_GUILESS_MAIN(TestCachePlace)
#include "tst_cacheplace.moc"
