// What may stand where a cached tone belongs, and what becomes of it: only a complete tone
// file is kept; anything else is replaced by a fresh one, or the reason is given. Each case
// is built in a temporary cache directory; a check that blocked would hang here.

#include "signal/Messages.h"
#include "signal/ToneCache.h"
#include "signal/ToneSynth.h"
#include "tests/support/Files.h"
#include "tests/support/RootFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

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
    if (what == u"complete tone, other level") // the level is not part of the check
        return writeFile(path, makeToneImage(kFrequency, kDuration, 30));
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
    void fileSizeLimitLeavesNothing();
    void fullDiskLeavesNothing();
    void reasons_data();
    void reasons();
};

void TestToneFaults::keptOrReplaced_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("kept");
    for (const char* kept :
         {"complete tone", "complete tone, other level", "link to a complete tone"})
        QTest::newRow(kept) << QString::fromLatin1(kept) << true;
    for (const char* replaced : {"empty", "cut short", "header only", "one byte too many",
                                 "random bytes", "wrong format, right size", "50 MB of zeros",
                                 "FIFO", "link to a FIFO", "link to /dev/zero", "dangling link"})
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

    QCOMPARE(holdsCompleteTone(path, kDuration), kept);
    CheckedTones checked;
    const ToneOutcome outcome = ensureToneFile(path, kFrequency, kDuration, kAmplitude, checked);
    QCOMPARE(outcome.error, std::error_code());
    QCOMPARE(outcome.status, kept ? ToneOutcome::Status::Present : ToneOutcome::Status::Written);

    if (kept) {
        QCOMPARE(readAll(path), before);
    } else {
        // A regular file of its own took the place; whatever a link pointed to is untouched.
        QVERIFY(!QFileInfo(path).isSymLink());
        QVERIFY(QFileInfo(path).isFile());
        QCOMPARE(readAll(path), makeToneImage(kFrequency, kDuration, kAmplitude));
        QVERIFY(holdsCompleteTone(path, kDuration));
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

// A write that fails below Qt, as on a full disk, without privileges: the file size limit.
void TestToneFaults::fileSizeLimitLeavesNothing() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(u"Sound"_s));
    const QString path = toneFilePath(dir.path(), kFrequency);
    QVERIFY(writeFile(path, "damaged"));

    rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN); // else the limit kills us
    rlimit tight = old;
    tight.rlim_cur = 4096;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    CheckedTones checked;
    const ToneOutcome outcome = ensureToneFile(path, kFrequency, kDuration, kAmplitude, checked);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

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
    if (std::system(mount.constData()) != 0)
        QSKIP("this machine does not let root mount a tmpfs");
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
    QTest::newRow("unknown") << 4095 << u"Betriebssystemfehler 4095"_s;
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
