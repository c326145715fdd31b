/*
 * Checks how tone files are named and stored in the cache directory: the paths, the highest
 * frequency allowed, and writing with its failures. The storage tests work in a temporary
 * directory of their own, open the cache there, bring about one obstacle and then call writeTone
 * or open again. They compare the error code and also list the directory afterwards, since a
 * failed write must leave neither a temporary nor a changed entry. The order matters where the
 * obstacle comes after opening, because the opened directory object is what the write goes
 * through.
 */
#include "signal/CachePlace.h"
#include "signal/Messages.h"
#include "signal/ToneDirectory.h"
#include "signal/ToneSynth.h"
#include "tests/support/Files.h"
#include "tests/support/ToneFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace mirelda::signal;

namespace {

std::error_code errnoCode(int value) {
    // Two std::error_code values are equal only if number and category both match, so the expected
    // errors below also require the generic category.
    return {value, std::generic_category()};
}

} // namespace

class TestToneCache : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void paths_data();
    void paths();
    void frequencyLimit_data();
    void frequencyLimit();
    void tooHighMessageText();

    void writesExactBytes();
    void replacesExistingFile();
    void removedCacheDirReportsNotFoundAndLeavesNothing();
    void fileInPlaceOfCacheDirReportsError();
    void directoryInPlaceOfFileReportsErrorAndLeavesNoTemporary();
    void readOnlyCacheDirReportsError();

private:
    // One image for all the write tests; they compare whole contents with it and never change it.
    const QByteArray m_image = makeToneImage(24, 1000, 60);
};

void TestToneCache::paths_data() {
    QTest::addColumn<QString>("programDir");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<QString>("cacheDir");
    QTest::addColumn<QString>("toneFile");
    QTest::newRow("24 Hz") << "/opt/mirelda" << 24 << "/opt/mirelda/Sound"
                           << "24.wav";
    // A separator at the end must not be doubled, and the root directory below must not lose its
    // own.
    QTest::newRow("trailing separator") << "/opt/mirelda/" << 1 << "/opt/mirelda/Sound"
                                        << "1.wav";
    QTest::newRow("highest") << "/a b/c" << 6615 << "/a b/c/Sound"
                             << "6615.wav";
    QTest::newRow("root") << "/" << 192 << "/Sound"
                          << "192.wav";
}

void TestToneCache::paths() {
    QFETCH(QString, programDir);
    QFETCH(int, frequency);
    QFETCH(QString, cacheDir);
    QFETCH(QString, toneFile);
    QCOMPARE(cacheDirPath(programDir), cacheDir);
    QCOMPARE(toneFileName(frequency), toneFile);
}

void TestToneCache::frequencyLimit_data() {
    QTest::addColumn<int>("frequency");
    QTest::addColumn<bool>("tooHigh");
    QTest::newRow("1") << 1 << false;
    // The limit itself is still allowed; 6616 is the first frequency refused.
    QTest::newRow("6615") << 6615 << false;
    QTest::newRow("6616") << 6616 << true;
    QTest::newRow("100000") << 100000 << true;
}

void TestToneCache::frequencyLimit() {
    QFETCH(int, frequency);
    QFETCH(bool, tooHigh);
    QCOMPARE(frequencyTooHigh(frequency), tooHigh);
}

void TestToneCache::tooHighMessageText() {
    // The number stands without digit grouping and without a space before Hz, also at 100000.
    QCOMPARE(tooHighMessage(6616),
             QStringLiteral("Sample rate of 11025 is too Low to play a tone of 6616Hz"));
    QCOMPARE(tooHighMessage(100000),
             QStringLiteral("Sample rate of 11025 is too Low to play a tone of 100000Hz"));
}

void TestToneCache::writesExactBytes() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sound = cacheDirPath(dir.path());
    const auto cache = openToneDirectory(sound);
    QVERIFY(cache);
    // The temporary directory was empty, so opening the cache is what created Sound.
    QVERIFY(QFileInfo(sound).isDir());
    // Success is the default error code: value 0 in the system category.
    QCOMPARE(writeTone(*cache, "24.wav", m_image), std::error_code());
    QCOMPARE(readAll(sound + "/24.wav"), m_image);
    // The listing shows that the finished file is alone, with no temporary beside it.
    QCOMPARE(entries(sound), QStringList{"24.wav"});
}

void TestToneCache::replacesExistingFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto cache = openToneDirectory(dir.path());
    QVERIFY(cache);
    const QString path = dir.filePath("24.wav");
    // Old content of another kind and length: a byte left over from it would show in the
    // comparison of the whole file.
    QVERIFY(writeFile(path, QByteArray(20000, 'x')));
    QCOMPARE(writeTone(*cache, "24.wav", m_image), std::error_code());
    QCOMPARE(readAll(path), m_image);
    QCOMPARE(entries(dir.path()), QStringList{"24.wav"});
}

// The directory went after it was opened: "not found", which has it made again.
void TestToneCache::removedCacheDirReportsNotFoundAndLeavesNothing() {
#ifdef Q_OS_WIN
    QSKIP("Windows: the program holds its cache directory open, which cannot be removed then");
#endif
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sound = cacheDirPath(dir.path());
    const auto cache = openToneDirectory(sound);
    QVERIFY(cache);
    // Asked before the removal too, so that the later answer is known to come from the removal and
    // not to be constant.
    QVERIFY(!cache->gone());
    QVERIFY(QDir(sound).removeRecursively());
    QVERIFY(cache->gone());
    QCOMPARE(writeTone(*cache, "24.wav", m_image), errnoCode(ENOENT));
    // The write must not make the directory again by itself; it reports ENOENT and the parent
    // stays empty.
    QCOMPARE(entries(dir.path()), QStringList());
}

void TestToneCache::fileInPlaceOfCacheDirReportsError() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sound = cacheDirPath(dir.path());
    QVERIFY(writeFile(sound, "not a directory"));
    // Called directly because its result carries the error and the path at fault, which are both
    // checked here along with the missing directory.
    const OpenedDirectory opened = openPrivateDirectory(sound, 1);
    QVERIFY(!opened.directory);
    QCOMPARE(opened.error, errnoCode(ENOTDIR));
    QCOMPARE(opened.fault, sound);
    QCOMPARE(entries(dir.path()), QStringList{"Sound"});
    // The file in the way belongs to someone else as far as the cache knows, so it must keep its
    // content.
    QCOMPARE(readAll(sound), QByteArray("not a directory"));
}

// Fails even as root: the rename onto a directory is refused.
void TestToneCache::directoryInPlaceOfFileReportsErrorAndLeavesNoTemporary() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sound = cacheDirPath(dir.path());
    // Creates Sound and, inside it, a directory with the name of the tone file. Opening the cache
    // still succeeds; the obstacle is met when the tone is written.
    QVERIFY(QDir(dir.path()).mkpath("Sound/24.wav"));
    const auto cache = openToneDirectory(sound);
    QVERIFY(cache);
    QCOMPARE(writeTone(*cache, "24.wav", m_image), errnoCode(EISDIR));
    QCOMPARE(entries(sound), QStringList{"24.wav"});
    QVERIFY(QFileInfo(sound + "/24.wav").isDir());
}

void TestToneCache::readOnlyCacheDirReportsError() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sound = cacheDirPath(dir.path());
    const auto cache = openToneDirectory(sound);
    QVERIFY(cache);
    // Taken away after opening, so the write meets the obstacle through a directory that is
    // already open. Read and search rights stay, which entries needs below.
    QVERIFY(QFile::setPermissions(sound, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                             QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    // Runs on every way out, the skip and failed checks included. It is declared after dir and so
    // runs before dir is destroyed, which can then remove whatever the test left in Sound.
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(sound, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    {
        // Mode bits do not bind root, so a trial write finds out whether they have an effect here.
        // The probe is removed again before the skip.
        QFile probe(sound + "/probe");
        if (probe.open(QIODevice::WriteOnly)) {
            probe.close();
            probe.remove();
            QSKIP("permissions do not stop writes for this user (root); "
                  "tst_signal_cache_unprivileged runs this as an ordinary user");
        }
    }
    // Permission is reported as permission, not as a missing file; and a directory that can
    // no longer be written is not taken when opened again.
    QCOMPARE(writeTone(*cache, "24.wav", m_image), errnoCode(EACCES));
    QCOMPARE(entries(sound), QStringList());
    QCOMPARE(openPrivateDirectory(sound, 1).error, errnoCode(EACCES));
}

QTEST_GUILESS_MAIN(TestToneCache)
#include "tst_tonecache.moc"
