// The tone cache's own thread, as the window meets it: what a lookup finds is answered at once
// while the thread has nothing else to do, and is told later, exactly once, when the answer
// could not wait for it. The disk is made slow by holding every sync at a gate.

#include "signal/ToneCache.h"
#include "signal/ToneSynth.h"
#include "signal/ToneWriter.h"
#include "tests/support/Files.h"
#include "tests/support/SyncGate.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <vector>

using namespace mirelda::signal;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Status = ToneOutcome::Status;

// Longer than any test may run: a wait this long that is not cut short hangs the test.
constexpr std::chrono::microseconds kNoEnd = 1h;

QByteArray toneOf(int frequency) {
    return makeToneImage(frequency, 1000, 60);
}

struct Told {
    QString path;
    Status status;
    std::error_code error;
};

// What the writer tells through `failed`, once the tasks given so far are done and their
// reports delivered.
struct Listener {
    explicit Listener(ToneWriter& writer)
        : writer(writer) {
        QObject::connect(&writer, &ToneWriter::failed,
                         [this](const QString& path, Status status, std::error_code error) {
                             told.push_back({path, status, error});
                         });
    }
    const std::vector<Told>& afterAll() {
        writer.waitForDone();
        QCoreApplication::processEvents();
        return told;
    }
    ToneWriter& writer;
    std::vector<Told> told;
};

// A cache directory with the case's fault in it; the tone file is `dir`/Sound/24.wav.
struct Cache {
    QTemporaryDir dir;
    QString sound = dir.filePath(u"Sound"_s);
    QString tone = sound + u"/24.wav"_s;

    bool plant(const QString& fault) {
        if (fault == u"nothing there")
            return QDir().mkdir(sound);
        if (fault == u"the tone there")
            return QDir().mkdir(sound) && writeFile(tone, toneOf(24));
        if (fault == u"directory in its place")
            return QDir().mkpath(tone);
        if (fault == u"cache directory is a file")
            return writeFile(sound, "not a directory");
        if (fault == u"cache directory cannot be made") { // its parent is gone as well
            sound = dir.filePath(u"gone/Sound"_s);
            tone = sound + u"/24.wav"_s;
            return true;
        }
        return false;
    }
};

} // namespace

class TestToneWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answeredAtOnceWhenIdle_data();
    void answeredAtOnceWhenIdle();
    void toldLaterBehindOtherWork_data();
    void toldLaterBehindOtherWork();
    void writeFailureAfterTheAnswerIsTold();
};

namespace {

// The faults both answers share: what the lookup finds, with its status and errno (0 for none).
void addLookupRows() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("error");
    QTest::newRow("nothing there") << u"nothing there"_s << int(Status::Pending) << 0;
    QTest::newRow("cache directory is a file")
        << u"cache directory is a file"_s << int(Status::Failed) << ENOTDIR;
    QTest::newRow("cache directory cannot be made")
        << u"cache directory cannot be made"_s << int(Status::DirFailed) << ENOENT;
}

} // namespace

void TestToneWriter::answeredAtOnceWhenIdle_data() {
    addLookupRows();
    QTest::newRow("the tone there") << u"the tone there"_s << int(Status::Present) << 0;
}

// Nothing else to do: the window hears what the lookup found, a failure before anything
// plays, and the same failure is not said a second time.
void TestToneWriter::answeredAtOnceWhenIdle() {
    QFETCH(QString, fault);
    QFETCH(int, status);
    QFETCH(int, error);
    Cache cache;
    QVERIFY(cache.plant(fault));
    ToneWriter writer;
    Listener listener(writer);

    const ToneOutcome outcome = writer.keep(cache.tone, toneOf(24), kNoEnd);
    QCOMPARE(int(outcome.status), status);
    QCOMPARE(outcome.error,
             error ? std::error_code(error, std::generic_category()) : std::error_code());
    QCOMPARE(outcome.image, outcome.playable() ? toneOf(24) : QByteArray());

    QVERIFY(listener.afterAll().empty());
    if (outcome.playable())
        QCOMPARE(readAll(cache.tone), toneOf(24));
    else if (fault == u"cache directory is a file")
        QCOMPARE(readAll(cache.sound), QByteArray("not a directory"));
    else
        QVERIFY(!QFileInfo::exists(cache.sound));
}

// `status` is what is told, Pending for nothing.
void TestToneWriter::toldLaterBehindOtherWork_data() {
    addLookupRows();
    // Found at the rename, after the temporary was made.
    QTest::newRow("directory in its place")
        << u"directory in its place"_s << int(Status::Failed) << EISDIR;
}

// Another tone is on its way to a slow disk: the answer does not wait for it, whatever the
// wait allowed, and the tone plays; what the lookup finds afterwards is told once.
void TestToneWriter::toldLaterBehindOtherWork() {
    QFETCH(QString, fault);
    QFETCH(int, status);
    QFETCH(int, error);
    Cache cache;
    QVERIFY(cache.plant(fault));
    const QString other = cache.dir.filePath(u"40.wav"_s);
    ToneWriter writer;
    Listener listener(writer);
    syncGate().hold();
    auto release = qScopeGuard([] { syncGate().release(); });
    QCOMPARE(writer.keep(other, toneOf(40), kNoEnd).status, Status::Pending);
    QTRY_VERIFY(syncGate().someoneWaits());

    const ToneOutcome outcome = writer.keep(cache.tone, toneOf(24), kNoEnd);
    QCOMPARE(outcome.status, Status::Pending);
    QCOMPARE(outcome.image, toneOf(24));
    QVERIFY(syncGate().someoneWaits()); // the other tone is still held
    release.dismiss();
    syncGate().release();

    const std::vector<Told>& told = listener.afterAll();
    QCOMPARE(readAll(other), toneOf(40));
    if (status == int(Status::Pending)) {
        QVERIFY(told.empty());
        QCOMPARE(readAll(cache.tone), toneOf(24));
        return;
    }
    QCOMPARE(int(told.size()), 1);
    QCOMPARE(told.front().path, cache.tone);
    QCOMPARE(int(told.front().status), status);
    QCOMPARE(told.front().error, std::error_code(error, std::generic_category()));
}

// The temporary was made, so the answer is Pending and the tone plays; the write then meets
// a file-size limit, and that is told, with nothing left behind.
void TestToneWriter::writeFailureAfterTheAnswerIsTold() {
    Cache cache;
    QVERIFY(cache.plant(u"nothing there"_s));
    ToneWriter writer;
    Listener listener(writer);
    ignoreFileSizeSignal();
    rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit tight = old;
    tight.rlim_cur = 4096;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_FSIZE, &old); });

    const ToneOutcome outcome = writer.keep(cache.tone, toneOf(24), kNoEnd);
    QCOMPARE(outcome.status, Status::Pending);
    const std::vector<Told>& told = listener.afterAll();
    QCOMPARE(int(told.size()), 1);
    QCOMPARE(told.front().status, Status::Failed);
    QCOMPARE(told.front().error, std::error_code(EFBIG, std::generic_category()));
    QCOMPARE(entries(cache.sound), QStringList());
}

QTEST_GUILESS_MAIN(TestToneWriter)
#include "tst_tonewriter.moc"
