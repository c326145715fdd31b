#include "signal/Messages.h"
#include "signal/ToneCache.h"
#include "signal/ToneSynth.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace mirelda::signal;

namespace {

std::error_code errnoCode(int value) {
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
    void missingCacheDirReportsErrorAndLeavesNothing();
    void fileInPlaceOfCacheDirReportsError();
    void directoryInPlaceOfFileReportsErrorAndLeavesNoTemporary();
    void readOnlyCacheDirReportsError();

private:
    const QByteArray m_image = makeToneImage(24, 1000, 60);
};

void TestToneCache::paths_data() {
    QTest::addColumn<QString>("programDir");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<QString>("cacheDir");
    QTest::addColumn<QString>("toneFile");
    QTest::newRow("24 Hz") << "/opt/mirelda" << 24 << "/opt/mirelda/Sound"
                           << "/opt/mirelda/Sound/24.wav";
    QTest::newRow("trailing separator") << "/opt/mirelda/" << 1 << "/opt/mirelda/Sound"
                                        << "/opt/mirelda/Sound/1.wav";
    QTest::newRow("highest") << "/a b/c" << 6615 << "/a b/c/Sound"
                             << "/a b/c/Sound/6615.wav";
    QTest::newRow("root") << "/" << 192 << "/Sound"
                          << "/Sound/192.wav";
}

void TestToneCache::paths() {
    QFETCH(QString, programDir);
    QFETCH(int, frequency);
    QFETCH(QString, cacheDir);
    QFETCH(QString, toneFile);
    QCOMPARE(cacheDirPath(programDir), cacheDir);
    QCOMPARE(toneFilePath(programDir, frequency), toneFile);
}

void TestToneCache::frequencyLimit_data() {
    QTest::addColumn<int>("frequency");
    QTest::addColumn<bool>("tooHigh");
    QTest::newRow("1") << 1 << false;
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
    QCOMPARE(tooHighMessage(6616),
             QStringLiteral("Sample rate of 11025 is too Low to play a tone of 6616Hz"));
    QCOMPARE(tooHighMessage(100000),
             QStringLiteral("Sample rate of 11025 is too Low to play a tone of 100000Hz"));
}

void TestToneCache::writesExactBytes() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("Sound"));
    const QString path = toneFilePath(dir.path(), 24);
    QCOMPARE(writeToneFile(path, m_image), std::error_code());
    QCOMPARE(readAll(path), m_image);
    QCOMPARE(entries(cacheDirPath(dir.path())), QStringList{"24.wav"});
}

void TestToneCache::replacesExistingFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("24.wav");
    QVERIFY(writeFile(path, QByteArray(20000, 'x')));
    QCOMPARE(writeToneFile(path, m_image), std::error_code());
    QCOMPARE(readAll(path), m_image);
    QCOMPARE(entries(dir.path()), QStringList{"24.wav"});
}

void TestToneCache::missingCacheDirReportsErrorAndLeavesNothing() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = toneFilePath(dir.path(), 24); // Sound was never created
    QCOMPARE(writeToneFile(path, m_image), errnoCode(ENOENT));
    QCOMPARE(entries(dir.path()), QStringList());
}

void TestToneCache::fileInPlaceOfCacheDirReportsError() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(cacheDirPath(dir.path()), "not a directory"));
    const QString path = toneFilePath(dir.path(), 24);
    QCOMPARE(writeToneFile(path, m_image), errnoCode(ENOTDIR));
    QCOMPARE(entries(dir.path()), QStringList{"Sound"});
    QCOMPARE(readAll(cacheDirPath(dir.path())), QByteArray("not a directory"));
}

// Fails even as root: the rename onto a directory is refused.
void TestToneCache::directoryInPlaceOfFileReportsErrorAndLeavesNoTemporary() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("Sound/24.wav"));
    const QString path = toneFilePath(dir.path(), 24);
    QCOMPARE(writeToneFile(path, m_image), errnoCode(EISDIR));
    QCOMPARE(entries(cacheDirPath(dir.path())), QStringList{"24.wav"});
    QVERIFY(QFileInfo(path).isDir());
}

void TestToneCache::readOnlyCacheDirReportsError() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString cacheDir = cacheDirPath(dir.path());
    QVERIFY(QDir(dir.path()).mkdir("Sound"));
    QVERIFY(QFile::setPermissions(cacheDir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                QFile::ExeGroup | QFile::ReadOther |
                                                QFile::ExeOther));
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(cacheDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    {
        QFile probe(cacheDir + "/probe");
        if (probe.open(QIODevice::WriteOnly)) {
            probe.close();
            probe.remove();
            QSKIP("permissions do not stop writes for this user (root); "
                  "tst_signal_cache_unprivileged runs this as an ordinary user");
        }
    }
    const QString path = toneFilePath(dir.path(), 24);
    // Permission is reported as permission, not as a missing file.
    QCOMPARE(writeToneFile(path, m_image), errnoCode(EACCES));
    QCOMPARE(entries(cacheDir), QStringList());
}

QTEST_GUILESS_MAIN(TestToneCache)
#include "tst_tonecache.moc"
