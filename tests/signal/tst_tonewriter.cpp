// The tone cache's own thread, as the window meets it: what a lookup finds is answered at once
// while the thread has nothing else to do, and is told later, exactly once, when the answer
// could not wait for it. Whatever a task throws is told the same way, and the writer goes on.
// Closing waits for the write under way only. The disk is made slow by holding every sync at
// a gate.

#include "platform/ProcessSignals.h"
#include "signal/CachePlace.h"
#include "signal/Messages.h"
#include "signal/ToneDirectory.h"
#include "signal/ToneSynth.h"
#include "signal/ToneWriter.h"
#include "tests/support/Files.h"
#include "tests/support/SyncGate.h"
#include "tests/support/ToneFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>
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

// An error named in a table: an errno symbol, "link", "unexpected", or nothing.
std::error_code errorNamed(const QString& name) {
    if (name.isEmpty())
        return {};
    if (name == u"link")
        return make_error_code(FileFault::Link);
    if (name == u"unexpected")
        return make_error_code(FileFault::Unexpected);
    for (const auto& [symbol, value] : {std::pair{"ENOENT", ENOENT}, std::pair{"ENOTDIR", ENOTDIR},
                                        std::pair{"EISDIR", EISDIR}, std::pair{"EFBIG", EFBIG}})
        if (name == QLatin1StringView(symbol))
            return {value, std::generic_category()};
    qFatal("unknown error %s", qPrintable(name));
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
        if (fault == u"a link in place of the cache directory")
            return QDir().mkdir(dir.filePath(u"elsewhere"_s)) &&
                   QFile::link(dir.filePath(u"elsewhere"_s), sound);
        // The faults below come after the start, when the directory was opened.
        if (fault == u"cache directory removed")
            return QDir(sound).removeRecursively();
        if (fault == u"cache directory removed, a file put there")
            return QDir(sound).removeRecursively() && writeFile(sound, "not a directory");
        return false;
    }
};

// The real cache directory, but one step of it throws, once: a library's I/O error or memory
// running out, as the writer's thread may meet them.
class ThrowingDirectory final : public ToneDirectory {
public:
    ThrowingDirectory(std::unique_ptr<ToneDirectory> real, QString where)
        : m_real(std::move(real))
        , m_where(std::move(where)) {}

    const QString& path() const override { return m_real->path(); }
    std::optional<FileIdentity> matching(const QString& name,
                                         const QByteArray& image) const override {
        throwOnce(u"lookup"_s);
        return m_real->matching(name, image);
    }
    std::optional<FileIdentity> identity(const QString& name) const override {
        return m_real->identity(name);
    }
    std::unique_ptr<ToneWrite> beginWrite(const QString& name, const QByteArray& image,
                                          std::error_code& error) override {
        std::unique_ptr<ToneWrite> write = m_real->beginWrite(name, image, error);
        if (!write || m_where != u"write" || m_thrown)
            return write;
        m_thrown = true;
        return std::make_unique<Throwing>(std::move(write));
    }
    bool gone() const override { return m_real->gone(); }
    int sweep(std::chrono::seconds minAge) override {
        throwOnce(u"sweep"_s);
        return m_real->sweep(minAge);
    }

private:
    // Dropped unfinished: the real write's temporary goes with it.
    struct Throwing final : ToneWrite {
        explicit Throwing(std::unique_ptr<ToneWrite> real)
            : m_real(std::move(real)) {}
        std::error_code finish() override { throw std::bad_alloc(); }
        std::optional<FileIdentity> written() const override { return std::nullopt; }
        std::unique_ptr<ToneWrite> m_real;
    };

    void throwOnce(const QString& here) const {
        if (m_where != here || m_thrown)
            return;
        m_thrown = true;
        // What a directory iterator throws when the share errs half-way.
        throw std::filesystem::filesystem_error("cannot read the directory",
                                                std::error_code(EIO, std::generic_category()));
    }

    std::unique_ptr<ToneDirectory> m_real;
    QString m_where;
    mutable bool m_thrown = false;
};

std::atomic<bool> g_droppedSaid{false};

void watchForDropped(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.startsWith(u"closing: dropped"))
        g_droppedSaid = true;
}

} // namespace

class TestToneWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void answeredAtOnceWhenIdle_data();
    void answeredAtOnceWhenIdle();
    void toldLaterBehindOtherWork_data();
    void toldLaterBehindOtherWork();
    void writeFailureAfterTheAnswerIsTold();
    void checkedToneDamagedLaterIsWrittenAgain();
    void fileVanishesAfterItsCheck();
    void aTaskThatThrowsIsToldOnce_data();
    void aTaskThatThrowsIsToldOnce();
    void closingFinishesOnlyTheWriteUnderWay();
    void twoWritersShareADirectory();
};

// As the program does first thing: a write past the file-size limit fails, it ends nothing.
void TestToneWriter::initTestCase() {
    mirelda::platform::setUpProcessSignals();
}

void TestToneWriter::answeredAtOnceWhenIdle_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("afterStart"); // planted once the directory was opened
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("where"); // below the temporary directory
    QTest::newRow("nothing there")
        << u"nothing there"_s << false << int(Status::Pending) << QString() << u"Sound/24.wav"_s;
    QTest::newRow("the tone there")
        << u"the tone there"_s << false << int(Status::Present) << QString() << u"Sound/24.wav"_s;
    QTest::newRow("cache directory is a file")
        << u"cache directory is a file"_s << false << int(Status::DirFailed) << u"ENOTDIR"_s
        << u"Sound"_s;
    QTest::newRow("a link in place of the cache directory")
        << u"a link in place of the cache directory"_s << false << int(Status::DirFailed)
        << u"link"_s << u"Sound"_s;
    // Made again, and the tone written.
    QTest::newRow("cache directory removed")
        << u"cache directory removed"_s << true << int(Status::Pending) << QString()
        << u"Sound/24.wav"_s;
    // Its own reason, not the "not found" of the file that follows from it.
    QTest::newRow("cache directory removed, a file put there")
        << u"cache directory removed, a file put there"_s << true << int(Status::DirFailed)
        << u"ENOTDIR"_s << u"Sound"_s;
}

// Nothing else to do: the window hears what the lookup found, a failure before anything
// plays, and the same failure is not said a second time.
void TestToneWriter::answeredAtOnceWhenIdle() {
    QFETCH(QString, fault);
    QFETCH(bool, afterStart);
    QFETCH(int, status);
    QFETCH(QString, error);
    QFETCH(QString, where);
    Cache cache;
    QVERIFY(afterStart ? QDir().mkdir(cache.sound) : cache.plant(fault));
    ToneWriter writer;
    writer.use(placeAt(cache.sound));
    if (afterStart)
        QVERIFY(cache.plant(fault));
    Listener listener(writer);

    const ToneOutcome outcome = writer.keep(u"24.wav"_s, toneOf(24), kNoEnd);
    QCOMPARE(int(outcome.status), status);
    QCOMPARE(outcome.error, errorNamed(error));
    QCOMPARE(outcome.where, cache.dir.filePath(where));
    QCOMPARE(outcome.image, outcome.playable() ? toneOf(24) : QByteArray());

    QVERIFY(listener.afterAll().empty());
    if (outcome.playable())
        QCOMPARE(readAll(cache.tone), toneOf(24));
    else if (QFileInfo(cache.sound).isFile())
        QCOMPARE(readAll(cache.sound), QByteArray("not a directory"));
    else
        QCOMPARE(entries(cache.dir.filePath(u"elsewhere"_s)), QStringList());
}

void TestToneWriter::toldLaterBehindOtherWork_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("status"); // what is told, Pending for nothing
    QTest::addColumn<QString>("error");
    QTest::newRow("nothing there") << u"nothing there"_s << int(Status::Pending) << QString();
    QTest::newRow("the tone there") << u"the tone there"_s << int(Status::Pending) << QString();
    // Found at the rename, after the temporary was made.
    QTest::newRow("directory in its place")
        << u"directory in its place"_s << int(Status::Failed) << u"EISDIR"_s;
}

// Another tone is on its way to a slow disk: the answer does not wait for it, whatever the
// wait allowed, and the tone plays; what the lookup finds afterwards is told once.
void TestToneWriter::toldLaterBehindOtherWork() {
    QFETCH(QString, fault);
    QFETCH(int, status);
    QFETCH(QString, error);
    Cache cache;
    QVERIFY(cache.plant(fault));
    ToneWriter writer;
    writer.use(placeAt(cache.sound));
    Listener listener(writer);
    syncGate().hold();
    auto release = qScopeGuard([] { syncGate().release(); });
    QCOMPARE(writer.keep(u"40.wav"_s, toneOf(40), kNoEnd).status, Status::Pending);
    QTRY_VERIFY(syncGate().someoneWaits());

    const ToneOutcome outcome = writer.keep(u"24.wav"_s, toneOf(24), kNoEnd);
    QCOMPARE(outcome.status, Status::Pending);
    QCOMPARE(outcome.image, toneOf(24));
    QVERIFY(syncGate().someoneWaits()); // the other tone is still held
    release.dismiss();
    syncGate().release();

    const std::vector<Told>& told = listener.afterAll();
    QCOMPARE(readAll(cache.sound + u"/40.wav"_s), toneOf(40));
    if (status == int(Status::Pending)) {
        QVERIFY(told.empty());
        QCOMPARE(readAll(cache.tone), toneOf(24));
        return;
    }
    QCOMPARE(int(told.size()), 1);
    QCOMPARE(told.front().path, cache.tone);
    QCOMPARE(int(told.front().status), status);
    QCOMPARE(told.front().error, errorNamed(error));
}

// The temporary was made, so the answer is Pending and the tone plays; the write then meets
// a file-size limit, and that is told, with nothing left behind.
void TestToneWriter::writeFailureAfterTheAnswerIsTold() {
    Cache cache;
    QVERIFY(cache.plant(u"nothing there"_s));
    ToneWriter writer;
    writer.use(placeAt(cache.sound));
    Listener listener(writer);
    rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit tight = old;
    tight.rlim_cur = 4096;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_FSIZE, &old); });

    const ToneOutcome outcome = writer.keep(u"24.wav"_s, toneOf(24), kNoEnd);
    QCOMPARE(outcome.status, Status::Pending);
    const std::vector<Told>& told = listener.afterAll();
    QCOMPARE(int(told.size()), 1);
    QCOMPARE(told.front().status, Status::Failed);
    QCOMPARE(told.front().error, errorNamed(u"EFBIG"_s));
    QCOMPARE(entries(cache.sound), QStringList());
}

// A tone found or written complete once is taken by its identity afterwards; a change to the
// file is noticed, and it is written anew.
void TestToneWriter::checkedToneDamagedLaterIsWrittenAgain() {
    Cache cache;
    QVERIFY(cache.plant(u"nothing there"_s));
    ToneWriter writer;
    writer.use(placeAt(cache.sound));
    Listener listener(writer);
    QCOMPARE(writer.keep(u"24.wav"_s, toneOf(24), kNoEnd).status, Status::Pending);
    writer.waitForDone();
    QCOMPARE(writer.keep(u"24.wav"_s, toneOf(24), kNoEnd).status, Status::Present);
    QVERIFY(QFile::resize(cache.tone, 5000));
    QCOMPARE(writer.keep(u"24.wav"_s, toneOf(24), kNoEnd).status, Status::Pending);
    QVERIFY(listener.afterAll().empty());
    QCOMPARE(readAll(cache.tone), toneOf(24));
}

// The tone plays from the image the lookup handed over, not from the file: a file that goes
// after the check changes nothing of what plays, and the next start writes it anew.
void TestToneWriter::fileVanishesAfterItsCheck() {
    Cache cache;
    QVERIFY(cache.plant(u"the tone there"_s));
    ToneWriter writer;
    writer.use(placeAt(cache.sound));
    const ToneOutcome found = writer.keep(u"24.wav"_s, toneOf(24), kNoEnd);
    QCOMPARE(found.status, Status::Present);
    QVERIFY(QFile::remove(cache.tone));
    QCOMPARE(found.image, toneOf(24));
    QCOMPARE(writer.keep(u"24.wav"_s, toneOf(24), kNoEnd).status, Status::Pending);
    writer.waitForDone();
    QCOMPARE(readAll(cache.tone), toneOf(24));
}

void TestToneWriter::aTaskThatThrowsIsToldOnce_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("answer"); // what the asker of 24.wav hears at once
    QTest::addColumn<int>("told");   // what is told later, Pending for nothing
    QTest::addColumn<QString>("path");
    QTest::newRow("lookup") << u"lookup"_s << int(Status::Failed) << int(Status::Pending)
                            << QString();
    QTest::newRow("write") << u"write"_s << int(Status::Pending) << int(Status::Failed)
                           << u"Sound/24.wav"_s;
    QTest::newRow("sweep") << u"sweep"_s << int(Status::Pending) << int(Status::DirFailed)
                           << u"Sound"_s;
}

// An exception on the writer's thread would end the program, tone and all. It becomes the
// failure the window already handles, said once; the next tone is kept as ever.
void TestToneWriter::aTaskThatThrowsIsToldOnce() {
    QFETCH(QString, where);
    QFETCH(int, answer);
    QFETCH(int, told);
    QFETCH(QString, path);
    Cache cache;
    QVERIFY(cache.plant(u"nothing there"_s));
    ToneWriter writer;
    writer.use({cache.sound, [sound = cache.sound, where] {
                    OpenedDirectory opened = openPrivateDirectory(sound, 1);
                    if (opened.directory)
                        opened.directory =
                            std::make_unique<ThrowingDirectory>(std::move(opened.directory), where);
                    return opened;
                }});
    Listener listener(writer);

    const ToneOutcome first = writer.keep(u"24.wav"_s, toneOf(24), kNoEnd);
    QCOMPARE(int(first.status), answer);
    if (first.status == Status::Failed)
        QCOMPARE(first.error, errorNamed(u"unexpected"_s));
    const std::vector<Told> toldFirst = listener.afterAll();
    QCOMPARE(int(toldFirst.size()), told == int(Status::Pending) ? 0 : 1);
    if (!toldFirst.empty()) {
        QCOMPARE(int(toldFirst.front().status), told);
        QCOMPARE(toldFirst.front().path, cache.dir.filePath(path));
        QCOMPARE(toldFirst.front().error, errorNamed(u"unexpected"_s));
    }

    QCOMPARE(writer.keep(u"40.wav"_s, toneOf(40), kNoEnd).status, Status::Pending);
    QCOMPARE(int(listener.afterAll().size()), int(toldFirst.size()));
    QCOMPARE(readAll(cache.sound + u"/40.wav"_s), toneOf(40));
    // Nothing half-written stays: the tone whose write threw is either whole or not there.
    const QStringList left = entries(cache.sound);
    QVERIFY2(left == QStringList{u"40.wav"_s} || left == (QStringList{u"24.wav"_s, u"40.wav"_s}),
             qPrintable(left.join(u", "_s)));
    if (left.contains(u"24.wav"_s))
        QCOMPARE(readAll(cache.tone), toneOf(24));
}

// A window closed after quick changes of speed on a slow disk: the write under way is
// finished, whole, and what was still queued is dropped, so the program leaves after one
// write's time, not after all of them.
void TestToneWriter::closingFinishesOnlyTheWriteUnderWay() {
    Cache cache;
    QVERIFY(cache.plant(u"nothing there"_s));
    // The writer's log says when it has dropped the queue; the gate opens only after that.
    g_droppedSaid = false;
    QLoggingCategory::setFilterRules(u"mirelda.cache.debug=true"_s);
    const QtMessageHandler previous = qInstallMessageHandler(watchForDropped);
    const auto restore = qScopeGuard([previous] {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        syncGate().release();
    });

    auto writer = std::make_unique<ToneWriter>();
    writer->use(placeAt(cache.sound));
    syncGate().hold();
    QCOMPARE(writer->keep(u"24.wav"_s, toneOf(24), kNoEnd).status, Status::Pending);
    QTRY_VERIFY(syncGate().someoneWaits());
    const int syncs = syncGate().syncs();
    for (const int frequency : {40, 56, 72})
        QCOMPARE(writer->keep(toneFileName(frequency), toneOf(frequency), kNoEnd).status,
                 Status::Pending);

    std::thread closing([&writer] { writer.reset(); });
    QTRY_VERIFY(g_droppedSaid);
    syncGate().release();
    closing.join();

    QCOMPARE(syncGate().syncs(), syncs); // no write began after the one under way
    QCOMPARE(entries(cache.sound), QStringList{u"24.wav"_s});
    QCOMPARE(readAll(cache.tone), toneOf(24));
}

// Two writers in one directory at once, as two copies of the program sharing a cache: every
// tone arrives whole, neither sweeps the other's temporaries, nothing is said.
void TestToneWriter::twoWritersShareADirectory() {
    Cache cache;
    QVERIFY(cache.plant(u"nothing there"_s));
    ToneWriter first;
    ToneWriter second;
    first.use(placeAt(cache.sound));
    second.use(placeAt(cache.sound));
    Listener firstListener(first);
    Listener secondListener(second);
    QStringList expected;
    for (int frequency = 20; frequency < 36; ++frequency) {
        ToneWriter& writer = frequency % 2 ? first : second;
        QVERIFY(writer.keep(toneFileName(frequency), toneOf(frequency), 0us).playable());
        // The same tone from both: written twice, or found by the second.
        QVERIFY((frequency % 2 ? second : first)
                    .keep(toneFileName(frequency), toneOf(frequency), 0us)
                    .playable());
        expected << toneFileName(frequency);
    }
    QVERIFY(firstListener.afterAll().empty());
    QVERIFY(secondListener.afterAll().empty());
    expected.sort();
    QCOMPARE(entries(cache.sound), expected);
    for (int frequency = 20; frequency < 36; ++frequency)
        QCOMPARE(readAll(cache.sound + u'/' + toneFileName(frequency)), toneOf(frequency));
}

QTEST_GUILESS_MAIN(TestToneWriter)
#include "tst_tonewriter.moc"
