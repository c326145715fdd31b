// Where the tone cache goes: beside the program when it can, else the user's own cache, made
// for that user alone; the error names the place at fault. A directory that is a link, another
// account's, or open to others' writing is refused, and nothing is written anywhere; once
// checked, the directory is used through its open handle, so a swap afterwards changes nothing.

#include "signal/CachePlace.h"
#include "signal/Messages.h"
#include "signal/ToneDirectory.h"
#include "signal/ToneSynth.h"
#include "tests/support/Files.h"
#include "tests/support/ToneFiles.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include <ftw.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace mirelda::signal;

namespace {

constexpr uid_t kNobody = 65534;

unsigned modeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

bool setMode(const QString& path, unsigned mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool giveToNobody(const QString& path) {
    return ::chown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0;
}

// The user's cache directory as the bytes the program opens.
QByteArray userCacheDirBytes() {
    return userCacheDirPath().bytes();
}

// This account's home by the password database, as the system spells it.
QByteArray accountHome() {
    const passwd* account = ::getpwuid(::geteuid());
    return account && account->pw_dir ? QByteArray(account->pw_dir) : QByteArray();
}

// Whether `path`, as the system spells it, names anything.
bool existsAsBytes(const QByteArray& path) {
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0;
}

// Removes the tree `dir` by its bytes: QTemporaryDir decodes the names and cannot remove one
// that is not UTF-8.
void removeTree(const QByteArray& dir) {
    ::nftw(
        dir.constData(),
        [](const char* path, const struct stat*, int, FTW*) { return ::remove(path) == 0 ? 0 : 1; },
        16, FTW_DEPTH | FTW_PHYS);
}

// Sets or (with a null value) unsets an environment variable until the end of the scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : m_name(name)
        , m_old(qgetenv(name))
        , m_wasSet(qEnvironmentVariableIsSet(name)) {
        set(value);
    }
    ~ScopedVariable() { set(m_wasSet ? m_old : QByteArray()); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void set(const QByteArray& value) {
        if (value.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, value);
    }
    const char* m_name;
    QByteArray m_old;
    bool m_wasSet;
};

} // namespace

class TestCachePlace : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void userCacheDirFollowsXdg_data();
    void userCacheDirFollowsXdg();
    void userCacheDirKeepsTheEnvironmentsBytes_data();
    void userCacheDirKeepsTheEnvironmentsBytes();
    void aNameNotInUtf8IsTheOneUsed_data();
    void aNameNotInUtf8IsTheOneUsed();
    void choosesAPlace_data();
    void choosesAPlace();
    void refusesWhatIsNotTheUsersOwn_data();
    void refusesWhatIsNotTheUsersOwn();
    void aSwapAfterTheCheckChangesNothing();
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
    QCOMPARE(userCacheDirPath().text(), QString(expected).replace(u"~"_s, QDir::homePath()));
}

void TestCachePlace::userCacheDirKeepsTheEnvironmentsBytes_data() {
    QTest::addColumn<QByteArray>("home");         // null: unset
    QTest::addColumn<QByteArray>("xdgCacheHome"); // null: unset
    QTest::addColumn<QByteArray>("expected");     // with "~" for the account's home
    // Latin-1 under a UTF-8 locale: the bytes as they are, not U+FFFD written back as UTF-8.
    QTest::newRow("home not in UTF-8") << QByteArray("/home/caf\xe9") << QByteArray()
                                       << QByteArray("/home/caf\xe9/.cache/mirelda/Sound");
    QTest::newRow("cache not in UTF-8") << QByteArray("/home/u")
                                        << QByteArray("/var/c\xe4"
                                                      "che")
                                        << QByteArray("/var/c\xe4"
                                                      "che/mirelda/Sound");
    QTest::newRow("home in UTF-8") << QByteArray("/home/caf\xc3\xa9") << QByteArray()
                                   << QByteArray("/home/caf\xc3\xa9/.cache/mirelda/Sound");
    // Without a usable HOME the account's own home, never the root directory.
    QTest::newRow("home unset") << QByteArray() << QByteArray()
                                << QByteArray("~/.cache/mirelda/Sound");
    QTest::newRow("home empty") << QByteArray("") << QByteArray()
                                << QByteArray("~/.cache/mirelda/Sound");
    QTest::newRow("home relative")
        << QByteArray("home/u") << QByteArray() << QByteArray("~/.cache/mirelda/Sound");
    QTest::newRow("home unset, cache set")
        << QByteArray() << QByteArray("/var/c") << QByteArray("/var/c/mirelda/Sound");
}

void TestCachePlace::userCacheDirKeepsTheEnvironmentsBytes() {
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, xdgCacheHome);
    QFETCH(QByteArray, expected);
    const QByteArray account = accountHome();
    if (expected.startsWith('~') && !account.startsWith('/'))
        QSKIP("this account has no home in the password database");
    const ScopedVariable homeVariable("HOME", home);
    const ScopedVariable cacheVariable("XDG_CACHE_HOME", xdgCacheHome);
    QCOMPARE(userCacheDirBytes(), QByteArray(expected).replace("~", account));
}

void TestCachePlace::aNameNotInUtf8IsTheOneUsed_data() {
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("below"); // what the cache adds below the variable's directory
    QTest::newRow("HOME") << QByteArray("HOME") << QByteArray("/.cache/mirelda/Sound");
    QTest::newRow("XDG_CACHE_HOME") << QByteArray("XDG_CACHE_HOME") << QByteArray("/mirelda/Sound");
}

// The directory the variable names gets the tones, and no second one beside it whose name is
// the first's decoded and encoded again ("caf\xef\xbf\xbd" for "caf\xe9").
void TestCachePlace::aNameNotInUtf8IsTheOneUsed() {
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, below);
    QTemporaryDir root;
    const QByteArray top = QFile::encodeName(root.path());
    const QByteArray named = top + "/caf\xe9";
    const auto cleanUp = qScopeGuard([&] { removeTree(named); });
    QCOMPARE(::mkdir(named.constData(), 0700), 0);
    const ScopedVariable home("HOME", variable == "HOME" ? named : top + "/elsewhere");
    const ScopedVariable cache("XDG_CACHE_HOME",
                               variable == "XDG_CACHE_HOME" ? named : QByteArray());

    CachePlace place = chooseCacheDir(QString(), userCacheDirPath());
    QCOMPARE(place.error(), std::error_code());
    QVERIFY(place.directory());
    QCOMPARE(writeTone(*place.directory(), u"24.wav"_s, makeToneImage(24, 1000, 60)),
             std::error_code());
    QVERIFY(existsAsBytes(named + below + "/24.wav"));
    QVERIFY(!existsAsBytes(top + "/caf\xef\xbf\xbd"));
}

void TestCachePlace::choosesAPlace_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("chosen"); // "beside" or "user"
    QTest::addColumn<int>("error");      // errno, 0 for none
    QTest::newRow("made beside the program") << u"nothing"_s << u"beside"_s << 0;
    QTest::newRow("already beside the program") << u"beside exists"_s << u"beside"_s << 0;
    QTest::newRow("a file beside the program") << u"beside is a file"_s << u"user"_s << 0;
    // Never followed, never taken: the user's own cache instead.
    QTest::newRow("a link beside the program") << u"beside is a link"_s << u"user"_s << 0;
    QTest::newRow("beside the program, open to all") << u"beside open to all"_s << u"user"_s << 0;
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
    if (setup == u"beside is a link")
        QVERIFY(QDir(root.path()).mkdir(u"elsewhere"_s) &&
                QFile::link(root.filePath(u"elsewhere"_s), beside));
    if (setup == u"beside open to all")
        QVERIFY(QDir(programDir).mkdir(u"Sound"_s) && setMode(beside, 0777));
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

    CachePlace place = chooseCacheDir(programDir, userCache);
    QCOMPARE(place.dir(), chosen == u"beside" ? beside : userCache);
    QCOMPARE(place.error().value(), error);
    QCOMPARE(place.directory() != nullptr, error == 0);
    if (error != 0)
        return;
    QVERIFY(QFileInfo(place.dir()).isDir());
    QCOMPARE(place.directory()->path(), place.dir());
    if (chosen == u"user") {
        if (!setup.startsWith(u"both exist"_s)) // made here: for this user alone
            for (const char* dir :
                 {"home", "home/.cache", "home/.cache/mirelda", "home/.cache/mirelda/Sound"})
                QCOMPARE(modeOf(root.filePath(QLatin1StringView(dir))), 0700u);
        if (setup == u"beside is a link")
            QCOMPARE(entries(root.filePath(u"elsewhere"_s)), QStringList());
        else if (!programDir.isEmpty())
            QVERIFY(!QFileInfo(beside).isDir() || modeOf(beside) == 0777u);
    } else {
        QVERIFY(!QFileInfo::exists(root.filePath(u"home"_s)));
    }
}

void TestCachePlace::refusesWhatIsNotTheUsersOwn_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("refused"); // the level named, below the shared directory
    QTest::addColumn<QString>("reason");  // empty: the place is taken
    // XDG_CACHE_HOME in a directory everyone may write to (sticky, as /tmp): fine, since the
    // program's own levels are made there for this user alone.
    QTest::newRow("in a directory open to all") << u"nothing"_s << QString() << QString();
    QTest::newRow("Sound a link to the user's own directory")
        << u"Sound is a link"_s << u"mirelda/Sound"_s << u"Ist ein Verweis"_s;
    QTest::newRow("mirelda a link")
        << u"mirelda is a link"_s << u"mirelda"_s << u"Ist ein Verweis"_s;
    QTest::newRow("Sound a link to nothing")
        << u"Sound is a dangling link"_s << u"mirelda/Sound"_s << u"Ist ein Verweis"_s;
    QTest::newRow("mirelda another account's")
        << u"mirelda is nobody's"_s << u"mirelda"_s << u"Gehört einem anderen Benutzer"_s;
    QTest::newRow("Sound another account's")
        << u"Sound is nobody's"_s << u"mirelda/Sound"_s << u"Gehört einem anderen Benutzer"_s;
    QTest::newRow("mirelda open to all")
        << u"mirelda open to all"_s << u"mirelda"_s << u"Ist für andere Benutzer beschreibbar"_s;
    QTest::newRow("Sound open to its group") << u"Sound open to its group"_s << u"mirelda/Sound"_s
                                             << u"Ist für andere Benutzer beschreibbar"_s;
}

// Another account may have made "mirelda/" in a shared cache directory first, with "Sound"
// pointing at any directory of the user's: the program would then write and remove tone files
// there. Refused with one message naming the level and why; nothing is written anywhere.
void TestCachePlace::refusesWhatIsNotTheUsersOwn() {
    QFETCH(QString, setup);
    QFETCH(QString, refused);
    QFETCH(QString, reason);
    if (setup.endsWith(u"nobody's"_s) && ::geteuid() != 0)
        QSKIP("needs a second account: as root (tools/test) a directory is given to nobody");
    QTemporaryDir root;
    const QString shared = root.filePath(u"shared"_s);
    const QString mirelda = shared + u"/mirelda"_s;
    const QString sound = mirelda + u"/Sound"_s;
    const QString victim = root.filePath(u"victim"_s);
    QVERIFY(QDir().mkpath(shared) && setMode(shared, 01777));
    QVERIFY(QDir().mkpath(victim) && writeFile(victim + u"/24.wav"_s, "the user's own"));

    if (setup == u"mirelda is a link") {
        QVERIFY(QFile::link(victim, mirelda));
    } else if (setup != u"nothing") {
        QVERIFY(QDir().mkdir(mirelda) && setMode(mirelda, 0700));
        if (setup == u"Sound is a link")
            QVERIFY(QFile::link(victim, sound));
        else if (setup == u"Sound is a dangling link")
            QVERIFY(QFile::link(root.filePath(u"nothing"_s), sound));
        else if (setup.startsWith(u"Sound"_s))
            QVERIFY(QDir().mkdir(sound) && setMode(sound, 0700));
        if (setup == u"mirelda is nobody's")
            QVERIFY(giveToNobody(mirelda));
        if (setup == u"Sound is nobody's")
            QVERIFY(giveToNobody(sound));
        if (setup == u"mirelda open to all")
            QVERIFY(setMode(mirelda, 0777));
        if (setup == u"Sound open to its group")
            QVERIFY(setMode(sound, 0770));
    }

    CachePlace place = chooseCacheDir(QString(), sound);
    if (reason.isEmpty()) {
        QCOMPARE(place.error(), std::error_code());
        QVERIFY(place.directory());
        QCOMPARE(modeOf(mirelda), 0700u);
        QCOMPARE(modeOf(sound), 0700u);
        return;
    }
    QVERIFY(!place.directory());
    QCOMPARE(place.fault(), shared + u'/' + refused);
    QCOMPARE(cacheDirFailure(place.fault(), place.error()),
             u"Das Verzeichnis %1 kann nicht benutzt werden: %2"_s.arg(place.fault(), reason));
    // Asked again, as at the next switch-on: refused again, and nothing written anywhere.
    QVERIFY(!place.reopen());
    QCOMPARE(entries(victim), QStringList{u"24.wav"_s});
    QCOMPARE(readAll(victim + u"/24.wav"_s), QByteArray("the user's own"));
    QVERIFY(!QFileInfo::exists(root.filePath(u"nothing"_s)));
    if (QFileInfo(sound).isDir() && !QFileInfo(sound).isSymLink())
        QCOMPARE(entries(sound), QStringList());
}

// Checked once, then used through the open directory alone: the directory moved away and a
// link to another of the user's put in its place after the check changes where nothing goes.
void TestCachePlace::aSwapAfterTheCheckChangesNothing() {
    QTemporaryDir root;
    const QString sound = root.filePath(u"Sound"_s);
    const QString moved = root.filePath(u"moved"_s);
    const QString victim = root.filePath(u"victim"_s);
    const QString victimFile = victim + u"/.24.wav.1-0.tmp"_s; // a sweep's kind of name, old
    QVERIFY(QDir().mkpath(victim) && writeFile(victimFile, "the user's own"));
    QFile aged(victimFile);
    QVERIFY(aged.open(QIODevice::ReadWrite) &&
            aged.setFileTime(QDateTime::currentDateTime().addSecs(-120),
                             QFileDevice::FileModificationTime));
    CachePlace place = placeAt(sound);
    ToneDirectory* cache = place.directory();
    QVERIFY(cache);
    QVERIFY(QDir().rename(sound, moved));
    QVERIFY(QFile::link(victim, sound));

    QCOMPARE(writeTone(*cache, u"24.wav"_s, makeToneImage(24, 1000, 60)), std::error_code());
    QCOMPARE(cache->sweep(std::chrono::seconds(0)), 0);
    QCOMPARE(entries(moved), QStringList{u"24.wav"_s});
    QCOMPARE(entries(victim), QStringList{u".24.wav.1-0.tmp"_s});
}

QTEST_GUILESS_MAIN(TestCachePlace)
#include "tst_cacheplace.moc"
