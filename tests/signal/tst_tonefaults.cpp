// What may stand where a cached tone belongs, and what becomes of it: only the exact tone
// this program writes is kept; anything else is replaced by a fresh one, or the reason is
// given. What a killed writer left is swept, and only that. Each case is built in a temporary
// cache directory; a check that blocked would hang here.

#include "platform/ProcessSignals.h"
#include "signal/CachePlace.h"
#include "signal/Messages.h"
#include "signal/ToneDirectory.h"
#include "signal/ToneSynth.h"
#include "tests/support/Files.h"
#include "tests/support/RootFixtures.h"
#include "tests/support/ToneFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

using namespace mirelda::signal;
using namespace Qt::StringLiterals;

namespace {

constexpr int kFrequency = 24;
constexpr int kDuration = 1000;
constexpr std::uint8_t kAmplitude = 60;
constexpr std::chrono::seconds kSweepAge{10};

// Puts what the case names at `path` (beside it, `dir` may hold what a link points to).
bool plant(const QString& what, const QString& path, const QString& dir) {
    const QByteArray tone = makeToneImage(kFrequency, kDuration, kAmplitude);
    if (what == u"complete tone")
        return writeFile(path, tone);
    // Same size, same header, other samples: only the whole content tells them apart.
    if (what == u"complete tone, other level")
        return writeFile(path, makeToneImage(kFrequency, kDuration, 30));
    if (what == u"complete tone, other frequency")
        return writeFile(path, makeToneImage(kFrequency * 2, kDuration, kAmplitude));
    if (what == u"silence")
        return writeFile(path, tone.left(46) + QByteArray(tone.size() - 46, char(127)));
    if (what == u"16-bit tone of the right size") { // half a second of 16-bit samples
        QByteArray other = tone;
        other[28] = char(0x22); // 22050 bytes a second
        other[29] = char(0x56);
        other[32] = 2;
        other[34] = 16;
        return writeFile(path, other);
    }
    if (what == u"link to a complete tone")
        return writeFile(dir + u"/elsewhere.wav"_s, tone) &&
               QFile::link(dir + u"/elsewhere.wav"_s, path);
    if (what == u"empty")
        return writeFile(path, {});
    if (what == u"cut short")
        return writeFile(path, tone.left(tone.size() / 2));
    if (what == u"header only")
        return writeFile(path, tone.left(46));
    if (what == u"one byte too many")
        return writeFile(path, tone + '\x7f');
    if (what == u"random bytes") {
        QByteArray noise(tone.size(), Qt::Uninitialized);
        for (char& c : noise)
            c = static_cast<char>(QRandomGenerator::global()->bounded(256));
        return writeFile(path, noise);
    }
    if (what == u"wrong format, right size") { // 16-bit would not play as our tone
        QByteArray other = tone;
        other[34] = 16;
        return writeFile(path, other);
    }
    if (what == u"50 MB of zeros") {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(qint64{50} * 1024 * 1024);
    }
    if (what == u"FIFO")
        return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
    if (what == u"link to a FIFO")
        return ::mkfifo(QFile::encodeName(dir + u"/pipe"_s).constData(), 0644) == 0 &&
               QFile::link(dir + u"/pipe"_s, path);
    if (what == u"link to /dev/zero")
        return QFile::link(u"/dev/zero"_s, path);
    if (what == u"dangling link")
        return QFile::link(dir + u"/nothing"_s, path);
    qFatal("unknown case %s", qPrintable(what));
}

// A process of its own that holds `file` under an exclusive lock until it is killed: a writer
// at work in another copy of the program, whose process id means nothing here.
pid_t holdLocked(const QString& file) {
    const QByteArray name = QFile::encodeName(file);
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
        (void)!::write(ready[1], &ok, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    const bool held = pid > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 1;
    ::close(ready[0]);
    if (!held && pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

pid_t goneProcess() {
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    if (pid > 0)
        ::waitpid(pid, nullptr, 0);
    return pid;
}

bool age(const QString& file, int seconds) {
    QFile f(file);
    return f.open(QIODevice::ReadWrite) &&
           f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds),
                         QFileDevice::FileModificationTime);
}

} // namespace

class TestToneFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keptOrReplaced_data();
    void keptOrReplaced();
    void unfinishedWriteLeavesNothing();
    void cacheDirThatCannotBeMadeSaysWhy();
    void temporariesSwept_data();
    void temporariesSwept();
    void fileSizeLimitLeavesNothing();
    void fullDiskLeavesNothing();
    void reasons_data();
    void reasons();
};

// As the program does first thing: a write past the file-size limit fails, it ends nothing.
void TestToneFaults::initTestCase() {
    mirelda::platform::setUpProcessSignals();
}

void TestToneFaults::keptOrReplaced_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("kept");
    QTest::newRow("complete tone") << u"complete tone"_s << true;
    // A link is never followed, whatever it points to: it is replaced by a file of our own.
    for (const char* replaced :
         {"link to a complete tone", "complete tone, other level", "complete tone, other frequency",
          "silence", "16-bit tone of the right size", "empty", "cut short", "header only",
          "one byte too many", "random bytes", "wrong format, right size", "50 MB of zeros", "FIFO",
          "link to a FIFO", "link to /dev/zero", "dangling link"})
        QTest::newRow(replaced) << QString::fromLatin1(replaced) << false;
}

void TestToneFaults::keptOrReplaced() {
    QFETCH(QString, what);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sound = cacheDirPath(dir.path());
    const auto cache = openToneDirectory(sound);
    QVERIFY(cache);
    const QString path = sound + u"/24.wav"_s;
    QVERIFY(plant(what, path, dir.path()));
    const QByteArray before =
        QFileInfo(path).isFile() && !what.contains(u"zeros") ? readAll(path) : QByteArray();
    const QByteArray image = makeToneImage(kFrequency, kDuration, kAmplitude);

    const std::optional<FileIdentity> found = cache->matching(u"24.wav"_s, image);
    QCOMPARE(found.has_value(), kept);
    if (kept) {
        QCOMPARE(found, cache->identity(u"24.wav"_s));
        QCOMPARE(readAll(path), before);
    } else {
        QCOMPARE(writeTone(*cache, u"24.wav"_s, image), std::error_code());
        // A regular file of its own took the place.
        QVERIFY(!QFileInfo(path).isSymLink());
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(readAll(path), image);
        QVERIFY(cache->matching(u"24.wav"_s, image));
    }
    // Whatever a link pointed to is untouched, and no temporary stays behind.
    if (what == u"link to a complete tone")
        QCOMPARE(readAll(dir.filePath(u"elsewhere.wav"_s)), image);
    QCOMPARE(entries(sound), QStringList{u"24.wav"_s});
}

// A write begun and never finished (the program ended first) leaves no temporary.
void TestToneFaults::unfinishedWriteLeavesNothing() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto cache = openToneDirectory(dir.path());
    QVERIFY(cache);
    std::error_code error;
    auto write =
        cache->beginWrite(u"24.wav"_s, makeToneImage(kFrequency, kDuration, kAmplitude), error);
    QCOMPARE(error, std::error_code());
    QVERIFY(write);
    QCOMPARE(entries(dir.path()).size(), 1); // the open temporary
    write.reset();
    QCOMPARE(entries(dir.path()), QStringList());
}

// When it cannot be made, the reason is the directory's own, and it is named.
void TestToneFaults::cacheDirThatCannotBeMadeSaysWhy() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Open to search for everyone (nobody keeps root's file-system group), writable by none.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup |
                                                  QFile::ReadOther | QFile::ExeOther));
    const auto restore = qScopeGuard([&] {
        ::setfsuid(0);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (::geteuid() == 0) {
        // Root makes it anyway; a file-system user of nobody's does not.
        ::setfsuid(65534);
        QVERIFY2(::setfsuid(65534) == 65534, "cannot act as nobody on the file system");
    }
    const QString sound = cacheDirPath(dir.path());
    const OpenedDirectory opened = openPrivateDirectory(sound, 1);
    QVERIFY(!opened.directory);
    QCOMPARE(opened.error, std::error_code(EACCES, std::generic_category()));
    QCOMPARE(opened.fault, sound);
    QCOMPARE(cacheDirFailure(opened.fault, opened.error),
             u"Das Verzeichnis %1 kann nicht angelegt werden: Keine Berechtigung"_s.arg(sound));
}

void TestToneFaults::temporariesSwept_data() {
    // "gone": its writer ended without a trace; "holding": a writer at work in a process of
    // which only its lock is known (another pid namespace, another machine); "released": such
    // a writer killed; "this process": a write of ours under way.
    QTest::addColumn<QString>("writer");
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<QString>("name"); // %1 is the process id in the name, a gone one
    QTest::addColumn<bool>("swept");
    QTest::newRow("killed writer") << u"gone"_s << 60 << u".24.wav.%1-0.tmp"_s << true;
    QTest::newRow("killed writer, other tone") << u"gone"_s << 60 << u".80.wav.%1-3.tmp"_s << true;
    // Between its open and its lock a writer holds nothing yet.
    QTest::newRow("made a moment ago") << u"gone"_s << 0 << u".24.wav.%1-0.tmp"_s << false;
    QTest::newRow("live writer, its process unknown here")
        << u"holding"_s << 120 << u".24.wav.%1-0.tmp"_s << false;
    QTest::newRow("writer killed while writing")
        << u"released"_s << 120 << u".24.wav.%1-0.tmp"_s << true;
    QTest::newRow("this process, under way") << u"this process"_s << 120 << QString() << false;
    QTest::newRow("not a temporary of ours") << u"gone"_s << 120 << u"24.wav.%1.bak"_s << false;
    QTest::newRow("link named like a temporary")
        << u"link"_s << 120 << u".24.wav.%1-0.tmp"_s << false;
}

void TestToneFaults::temporariesSwept() {
    QFETCH(QString, writer);
    QFETCH(int, ageSeconds);
    QFETCH(QString, name);
    QFETCH(bool, swept);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto cache = openToneDirectory(dir.path());
    QVERIFY(cache);
    const QByteArray part = makeToneImage(kFrequency, kDuration, kAmplitude).left(8192);
    QVERIFY(writeFile(dir.filePath(u"24.wav"_s), "kept"));
    const QString target = dir.filePath(u"target"_s);
    QVERIFY(writeFile(target, part));

    std::unique_ptr<ToneWrite> ours;
    QString file;
    if (writer == u"this process") {
        std::error_code error;
        ours = cache->beginWrite(u"24.wav"_s, part, error);
        QVERIFY(ours);
        const QStringList all = entries(dir.path()).filter(u".tmp"_s);
        QCOMPARE(all.size(), 1);
        file = dir.filePath(all.front());
    } else {
        const pid_t gone = goneProcess();
        QVERIFY(gone > 0);
        file = dir.filePath(name.arg(gone));
        if (writer == u"link")
            QVERIFY(QFile::link(target, file));
        else
            QVERIFY(writeFile(file, part));
    }
    pid_t holder = -1;
    const auto stop = qScopeGuard([&] {
        if (holder > 0) {
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
        }
    });
    if (writer == u"holding" || writer == u"released") {
        holder = holdLocked(file);
        QVERIFY(holder > 0);
    }
    if (writer == u"released") {
        QCOMPARE(::kill(holder, SIGKILL), 0);
        QCOMPARE(::waitpid(holder, nullptr, 0), holder);
        holder = -1;
    }
    if (ageSeconds > 0 && writer != u"link")
        QVERIFY(age(file, ageSeconds));

    QCOMPARE(cache->sweep(kSweepAge), swept ? 1 : 0);
    QCOMPARE(QFileInfo::exists(file) || QFileInfo(file).isSymLink(), !swept);
    QCOMPARE(readAll(dir.filePath(u"24.wav"_s)), QByteArray("kept"));
    QCOMPARE(readAll(target), part);
    if (ours) // the write the sweep left alone goes on
        QCOMPARE(ours->finish(), std::error_code());
}

// A write that fails below Qt, as on a full disk, without privileges: the file size limit.
void TestToneFaults::fileSizeLimitLeavesNothing() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto cache = openToneDirectory(dir.path());
    QVERIFY(cache);
    QVERIFY(writeFile(dir.filePath(u"24.wav"_s), "damaged"));

    rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit tight = old;
    tight.rlim_cur = 4096;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    const std::error_code error =
        writeTone(*cache, u"24.wav"_s, makeToneImage(kFrequency, kDuration, kAmplitude));
    ::setrlimit(RLIMIT_FSIZE, &old);

    QCOMPARE(error, std::error_code(EFBIG, std::generic_category()));
    // Neither the damaged file nor the temporary, which got 4096 bytes, is left.
    QCOMPARE(entries(dir.path()), QStringList());
}

void TestToneFaults::fullDiskLeavesNothing() {
    if (!rootFixturesAsked()) // a full disk needs a tiny tmpfs, which only root may mount
        QSKIP(rootFixturesSkipReason());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sound = cacheDirPath(dir.path());
    QVERIFY(QDir(dir.path()).mkdir(u"Sound"_s));
    // 8 KiB: a part of the tone fits, the rest does not.
    const QByteArray mount =
        "mount -t tmpfs -o size=8k,mode=0700 tmpfs '" + QFile::encodeName(sound) + "'";
    if (std::system(mount.constData()) != 0)
        QSKIP("this machine does not let root mount a tmpfs");
    const auto unmount = qScopeGuard(
        [&] { (void)std::system(("umount '" + QFile::encodeName(sound) + "'").constData()); });

    const auto cache = openToneDirectory(sound);
    QVERIFY(cache);
    QCOMPARE(writeTone(*cache, u"24.wav"_s, makeToneImage(kFrequency, kDuration, kAmplitude)),
             std::error_code(ENOSPC, std::generic_category()));
    QCOMPARE(entries(sound), QStringList());
}

void TestToneFaults::reasons_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("reason");
    QTest::newRow("permission") << EACCES << u"Keine Berechtigung"_s;
    QTest::newRow("missing") << ENOENT << u"Datei oder Verzeichnis nicht gefunden"_s;
    QTest::newRow("not a directory") << ENOTDIR << u"Ist kein Verzeichnis"_s;
    QTest::newRow("a directory") << EISDIR << u"Ist ein Verzeichnis"_s;
    QTest::newRow("disk full") << ENOSPC
                               << u"Auf dem Gerät ist kein Speicherplatz mehr verfügbar"_s;
    QTest::newRow("read-only") << EROFS << u"Das Dateisystem ist nur lesbar"_s;
    QTest::newRow("too big") << EFBIG << u"Die Datei ist zu groß"_s;
    // Without German words of its own: the C library's symbol, never a bare number.
    QTest::newRow("symbol only") << int(EHOSTDOWN) << u"Fehler des Betriebssystems (EHOSTDOWN)"_s;
    QTest::newRow("unknown") << 4095 << u"Unbekannter Fehler des Betriebssystems"_s;
}

void TestToneFaults::reasons() {
    QFETCH(int, value);
    QFETCH(QString, reason);
    QCOMPARE(reasonText(std::error_code(value, std::generic_category())), reason);
    QCOMPARE(reasonText(std::error_code(value, std::system_category())), reason);
    QCOMPARE(toneFileFailure(u"/p/Sound/24.wav"_s, std::error_code(value, std::generic_category())),
             u"Die Tondatei /p/Sound/24.wav kann nicht geschrieben werden: "_s + reason);
}

QTEST_GUILESS_MAIN(TestToneFaults)
#include "tst_tonefaults.moc"
