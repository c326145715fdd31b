// What may stand where a cached tone belongs, and what becomes of it: only the exact tone
// this program writes is kept; anything else is replaced by a fresh one, or the reason is
// given. Each case
// is built in a temporary cache directory; a check that blocked would hang here.

#include "signal/Messages.h"
#include "signal/ToneCache.h"
#include "signal/ToneSynth.h"
#include "tests/support/Files.h"
#include "tests/support/RootFixtures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mirelda::signal;
using namespace Qt::StringLiterals;

namespace {

constexpr int kFrequency = 24;
constexpr int kDuration = 1000;
constexpr std::uint8_t kAmplitude = 60;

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

} // namespace

class TestToneFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keptOrReplaced_data();
    void keptOrReplaced();
    void checkedToneDamagedLaterIsWrittenAgain();
    void directoryInPlaceIsReported();
    void fileVanishesAfterItsCheck();
    void unfinishedWriteLeavesNothing();
    void removedCacheDirIsMadeAgain();
    void cacheDirThatCannotBeMadeSaysWhy();
    void temporariesSwept_data();
    void temporariesSwept();
    void fileSizeLimitLeavesNothing();
    void fullDiskLeavesNothing();
    void reasons_data();
    void reasons();
};

void TestToneFaults::keptOrReplaced_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("kept");
    for (const char* kept : {"complete tone", "link to a complete tone"})
        QTest::newRow(kept) << QString::fromLatin1(kept) << true;
    for (const char* replaced :
         {"complete tone, other level", "complete tone, other frequency", "silence",
          "16-bit tone of the right size", "empty", "cut short", "header only", "one byte too many",
          "random bytes", "wrong format, right size", "50 MB of zeros", "FIFO", "link to a FIFO",
          "link to /dev/zero", "dangling link"})
        QTest::newRow(replaced) << QString::fromLatin1(replaced) << false;
}

void TestToneFaults::keptOrReplaced() {
    QFETCH(QString, what);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(u"Sound"_s));
    const QString path = toneFilePath(dir.path(), kFrequency);
    QVERIFY(plant(what, path, dir.path()));
    const QByteArray before =
        QFileInfo(path).isFile() && !what.contains(u"zeros") ? readAll(path) : QByteArray();

    const QByteArray image = makeToneImage(kFrequency, kDuration, kAmplitude);
    QCOMPARE(holdsTone(path, image), kept);
    CheckedTones checked;
    const ToneOutcome outcome = ensureToneFile(path, kFrequency, kDuration, kAmplitude, checked);
    QCOMPARE(outcome.error, std::error_code());
    QCOMPARE(outcome.status, kept ? ToneOutcome::Status::Present : ToneOutcome::Status::Written);
    QCOMPARE(outcome.image, image); // what the player gets, whatever stood on the disk

    if (kept) {
        QCOMPARE(readAll(path), before);
    } else {
        // A regular file of its own took the place; whatever a link pointed to is untouched.
        QVERIFY(!QFileInfo(path).isSymLink());
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(readAll(path), makeToneImage(kFrequency, kDuration, kAmplitude));
        QVERIFY(holdsTone(path, image));
    }
    // No temporary stays behind.
    QCOMPARE(entries(cacheDirPath(dir.path())), QStringList{u"24.wav"_s});
}

// A tone found complete once is not read again while unchanged; a change is noticed.
void TestToneFaults::checkedToneDamagedLaterIsWrittenAgain() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(u"Sound"_s));
    const QString path = toneFilePath(dir.path(), kFrequency);
    CheckedTones checked;
    QCOMPARE(ensureToneFile(path, kFrequency, kDuration, kAmplitude, checked).status,
             ToneOutcome::Status::Written);
    QCOMPARE(ensureToneFile(path, kFrequency, kDuration, kAmplitude, checked).status,
             ToneOutcome::Status::Present);
    QVERIFY(QFile::resize(path, 5000));
    QCOMPARE(ensureToneFile(path, kFrequency, kDuration, kAmplitude, checked).status,
             ToneOutcome::Status::Written);
    QCOMPARE(readAll(path), makeToneImage(kFrequency, kDuration, kAmplitude));
}

// A directory is nothing to delete on the user's behalf: reported, left as it is.
void TestToneFaults::directoryInPlaceIsReported() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = toneFilePath(dir.path(), kFrequency);
    QVERIFY(QDir(dir.path()).mkpath(u"Sound/24.wav/inside"_s));
    CheckedTones checked;
    const ToneOutcome outcome = ensureToneFile(path, kFrequency, kDuration, kAmplitude, checked);
    QCOMPARE(outcome.status, ToneOutcome::Status::Failed);
    QCOMPARE(outcome.error, std::error_code(EISDIR, std::generic_category()));
    QCOMPARE(entries(cacheDirPath(dir.path())), QStringList{u"24.wav"_s});
    QVERIFY(QFileInfo(path + u"/inside"_s).isDir());
}

// The tone plays from the image the check handed over, not from the file: a file that goes
// after the check changes nothing of what plays, and the next check writes it anew.
void TestToneFaults::fileVanishesAfterItsCheck() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(u"Sound"_s));
    const QString path = toneFilePath(dir.path(), kFrequency);
    const QByteArray image = makeToneImage(kFrequency, kDuration, kAmplitude);
    QVERIFY(writeFile(path, image));
    CheckedTones checked;
    const ToneOutcome found = findTone(path, kFrequency, kDuration, kAmplitude, checked);
    QCOMPARE(found.status, ToneOutcome::Status::Present);
    QVERIFY(QFile::remove(path));
    QCOMPARE(found.image, image);

    const ToneOutcome again = ensureToneFile(path, kFrequency, kDuration, kAmplitude, checked);
    QCOMPARE(again.status, ToneOutcome::Status::Written);
    QCOMPARE(readAll(path), image);
}

// A write begun and never finished (the program ended first) leaves no temporary.
void TestToneFaults::unfinishedWriteLeavesNothing() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(u"Sound"_s));
    const QString path = toneFilePath(dir.path(), kFrequency);
    CheckedTones checked;
    ToneOutcome outcome = findTone(path, kFrequency, kDuration, kAmplitude, checked);
    QCOMPARE(outcome.status, ToneOutcome::Status::Pending);
    QVERIFY(outcome.write);
    QCOMPARE(entries(cacheDirPath(dir.path())).size(), 1); // the open temporary
    outcome.write.reset();
    QCOMPARE(entries(cacheDirPath(dir.path())), QStringList());
}

// The cache directory went after the start: it is made again, and the tone written.
void TestToneFaults::removedCacheDirIsMadeAgain() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = toneFilePath(dir.path(), kFrequency);
    CheckedTones checked;
    const ToneOutcome outcome = ensureToneFile(path, kFrequency, kDuration, kAmplitude, checked);
    QCOMPARE(outcome.error, std::error_code());
    QCOMPARE(outcome.status, ToneOutcome::Status::Written);
    QCOMPARE(readAll(path), makeToneImage(kFrequency, kDuration, kAmplitude));
}

// When it cannot be made, the reason is the directory's own, not the "not found" of the file
// that follows from it.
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
    const QString path = toneFilePath(dir.path(), kFrequency);
    CheckedTones checked;
    const ToneOutcome outcome = findTone(path, kFrequency, kDuration, kAmplitude, checked);
    QCOMPARE(outcome.status, ToneOutcome::Status::DirFailed);
    QCOMPARE(outcome.error, std::error_code(EACCES, std::generic_category()));
    QVERIFY(!outcome.write);
    QCOMPARE(cacheDirFailure(cacheDirPath(dir.path()), outcome.error),
             u"Das Verzeichnis %1 kann nicht angelegt werden: Keine Berechtigung"_s.arg(
                 cacheDirPath(dir.path())));
}

void TestToneFaults::temporariesSwept_data() {
    QTest::addColumn<QString>("writer"); // "gone", "running", "this process"
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<QString>("name"); // %1 is the writer's process id
    QTest::addColumn<bool>("swept");
    QTest::newRow("killed writer") << u"gone"_s << 0 << u".24.wav.%1-0.tmp"_s << true;
    QTest::newRow("killed writer, empty") << u"gone"_s << 0 << u".80.wav.%1-3.tmp"_s << true;
    QTest::newRow("writer at work") << u"running"_s << 0 << u".24.wav.%1-0.tmp"_s << false;
    QTest::newRow("writer hung for two minutes")
        << u"running"_s << 120 << u".24.wav.%1-0.tmp"_s << true;
    QTest::newRow("this process") << u"this process"_s << 120 << u".24.wav.%1-0.tmp"_s << false;
    QTest::newRow("not a temporary of ours") << u"gone"_s << 120 << u"24.wav.%1.bak"_s << false;
}

// What a writer killed half-way left: swept when its process is gone or after a minute.
void TestToneFaults::temporariesSwept() {
    QFETCH(QString, writer);
    QFETCH(int, ageSeconds);
    QFETCH(QString, name);
    QFETCH(bool, swept);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    pid_t pid = ::getpid();
    if (writer == u"running") {
        pid = ::getppid(); // runs as long as we do
    } else if (writer == u"gone") {
        pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0)
            ::_exit(0);
        QCOMPARE(::waitpid(pid, nullptr, 0), pid);
    }
    const QString file = dir.filePath(name.arg(pid));
    QVERIFY(writeFile(file, makeToneImage(kFrequency, kDuration, kAmplitude).left(8192)));
    QVERIFY(writeFile(dir.filePath(u"24.wav"_s), "kept"));
    if (ageSeconds > 0) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                              QFileDevice::FileModificationTime));
    }
    QCOMPARE(sweepTemporaries(dir.path()), swept ? 1 : 0);
    QCOMPARE(QFileInfo::exists(file), !swept);
    QVERIFY(QFileInfo::exists(dir.filePath(u"24.wav"_s)));
}

// A write that fails below Qt, as on a full disk, without privileges: the file size limit.
void TestToneFaults::fileSizeLimitLeavesNothing() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(u"Sound"_s));
    const QString path = toneFilePath(dir.path(), kFrequency);
    QVERIFY(writeFile(path, "damaged"));

    rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit tight = old; // no signal: the cache ignores SIGXFSZ itself
    tight.rlim_cur = 4096;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    CheckedTones checked;
    const ToneOutcome outcome = ensureToneFile(path, kFrequency, kDuration, kAmplitude, checked);
    ::setrlimit(RLIMIT_FSIZE, &old);

    QCOMPARE(outcome.status, ToneOutcome::Status::Failed);
    QCOMPARE(outcome.error, std::error_code(EFBIG, std::generic_category()));
    // Neither the damaged file nor the temporary, which got 4096 bytes, is left.
    QCOMPARE(entries(cacheDirPath(dir.path())), QStringList());
}

void TestToneFaults::fullDiskLeavesNothing() {
    if (!rootFixturesAsked()) // a full disk needs a tiny tmpfs, which only root may mount
        QSKIP(rootFixturesSkipReason());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString cache = cacheDirPath(dir.path());
    QVERIFY(QDir(dir.path()).mkdir(u"Sound"_s));
    // 8 KiB: a part of the tone fits, the rest does not.
    const QByteArray mount = "mount -t tmpfs -o size=8k tmpfs '" + QFile::encodeName(cache) + "'";
    // Asked for, the fixture must run: a refused mount fails rather than passes unchecked.
    if (std::system(mount.constData()) != 0)
        QFAIL("MIRELDA_ROOT_FIXTURES=1, but this machine does not let root mount a tmpfs");
    const auto unmount = qScopeGuard(
        [&] { (void)std::system(("umount '" + QFile::encodeName(cache) + "'").constData()); });

    const QString path = toneFilePath(dir.path(), kFrequency);
    CheckedTones checked;
    const ToneOutcome outcome = ensureToneFile(path, kFrequency, kDuration, kAmplitude, checked);
    QCOMPARE(outcome.status, ToneOutcome::Status::Failed);
    QCOMPARE(outcome.error, std::error_code(ENOSPC, std::generic_category()));
    QCOMPARE(entries(cache), QStringList());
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
