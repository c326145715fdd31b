// The tone cache's writer where the build has no threads (the browser's): the same tasks run
// on the event loop of the thread that asks, one a turn, and never on a thread of their own.
// While the writer is idle the lookup is answered at once, as the threaded writer answers it
// on a quick disk; behind other work the answer is Pending and a failure is told later, once.
// This executable is built from the writer with that path chosen (MIRELDA_WRITER_ON_EVENT_LOOP);
// the directory is a small one in memory that counts and can fail on demand.

#include "signal/CachePlace.h"
#include "signal/Messages.h"
#include "signal/ToneDirectory.h"
#include "signal/ToneSynth.h"
#include "signal/ToneWriter.h"

#include <QRegularExpression>
#include <QTest>

#include <map>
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

QByteArray toneOf(int frequency) {
    return makeToneImage(frequency, 1000, 60);
}

// A cache directory in memory. Every call notes the thread it came on.
struct Store {
    std::map<QString, QByteArray> files;
    std::error_code beginError;  // what beginWrite answers, when set
    std::error_code finishError; // what a write's finish answers, when set
    bool throwInLookup = false;  // identity() throws, once
    int sweeps = 0;
    int finished = 0;
    std::vector<std::thread::id> threads;
};

class MemoryWrite final : public ToneWrite {
public:
    MemoryWrite(Store& store, QString name, QByteArray image)
        : m_store(store)
        , m_name(std::move(name))
        , m_image(std::move(image)) {}
    std::error_code finish() override {
        m_store.threads.push_back(std::this_thread::get_id());
        if (m_store.finishError)
            return m_store.finishError;
        m_store.files[m_name] = m_image;
        ++m_store.finished;
        m_written = FileIdentity{0, 1, m_image.size(), m_store.finished, 0};
        return {};
    }
    std::optional<FileIdentity> written() const override { return m_written; }

private:
    Store& m_store;
    QString m_name;
    QByteArray m_image;
    std::optional<FileIdentity> m_written;
};

class MemoryDirectory final : public ToneDirectory {
public:
    explicit MemoryDirectory(Store& store)
        : m_store(store) {}
    const QString& path() const override { return m_path; }
    std::optional<FileIdentity> matching(const QString& name,
                                         const QByteArray& image) const override {
        note();
        const auto it = m_store.files.find(name);
        if (it == m_store.files.end() || it->second != image)
            return std::nullopt;
        return FileIdentity{0, 2, image.size(), 0, 0};
    }
    std::optional<FileIdentity> identity(const QString&) const override {
        note();
        if (std::exchange(m_store.throwInLookup, false))
            throw std::runtime_error("injected");
        return std::nullopt;
    }
    std::unique_ptr<ToneWrite> beginWrite(const QString& name, const QByteArray& image,
                                          std::error_code& error) override {
        note();
        error = m_store.beginError;
        if (error)
            return nullptr;
        return std::make_unique<MemoryWrite>(m_store, name, image);
    }
    bool gone() const override { return false; }
    int sweep(std::chrono::seconds) override {
        note();
        ++m_store.sweeps;
        return 0;
    }

private:
    void note() const { m_store.threads.push_back(std::this_thread::get_id()); }
    Store& m_store;
    QString m_path = u"/memory/Sound"_s;
};

// A writer on a store, and what it told through `failed`.
struct Fixture {
    Store store;
    ToneWriter writer;
    struct Told {
        QString path;
        Status status;
        std::error_code error;
    };
    std::vector<Told> told;

    explicit Fixture(bool directoryOpens = true) {
        writer.use(CachePlace(u"/memory/Sound"_s, [this, directoryOpens]() -> OpenedDirectory {
            if (!directoryOpens)
                return {nullptr, u"/memory"_s, std::make_error_code(std::errc::permission_denied)};
            return {std::make_unique<MemoryDirectory>(store), {}, {}};
        }));
        QObject::connect(&writer, &ToneWriter::failed,
                         [this](const QString& path, Status status, std::error_code error) {
                             told.push_back({path, status, error});
                         });
    }
    bool allOnThisThread() const {
        for (const auto id : store.threads)
            if (id != std::this_thread::get_id())
                return false;
        return true;
    }
};

} // namespace

class TestToneWriterLoop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answeredAtOnceWhenIdle_data();
    void answeredAtOnceWhenIdle();
    void theSweepWaitsForTheEventLoop();
    void toldLaterBehindOtherWork();
    void aTaskThatThrowsIsToldOnce();
    void closingDropsWhatIsQueued();
};

void TestToneWriterLoop::answeredAtOnceWhenIdle_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("beginErrno");
    QTest::addColumn<Status>("expected");
    QTest::addColumn<bool>("written");
    QTest::newRow("the tone there") << true << true << 0 << Status::Present << false;
    QTest::newRow("written") << false << true << 0 << Status::Pending << true;
    QTest::newRow("no room for a file") << false << true << ENOSPC << Status::Failed << false;
    QTest::newRow("no directory") << false << false << 0 << Status::DirFailed << false;
}

void TestToneWriterLoop::answeredAtOnceWhenIdle() {
    QFETCH(bool, present);
    QFETCH(bool, opens);
    QFETCH(int, beginErrno);
    QFETCH(Status, expected);
    QFETCH(bool, written);
    Fixture f(opens);
    const QByteArray tone = toneOf(24);
    if (present)
        f.store.files[u"24.wav"_s] = tone;
    if (beginErrno)
        f.store.beginError = {beginErrno, std::generic_category()};

    // No event loop has run: the answer comes from the call itself.
    const ToneOutcome outcome = f.writer.keep(u"24.wav"_s, tone, 2ms);
    QCOMPARE(outcome.status, expected);
    QCOMPARE(outcome.image.isEmpty(), !outcome.playable());
    if (beginErrno)
        QCOMPARE(outcome.error, f.store.beginError);
    QCOMPARE(f.store.finished, written ? 1 : 0);
    if (written)
        QCOMPARE(f.store.files.at(u"24.wav"_s), tone);

    // An answered failure is not told a second time.
    QCoreApplication::processEvents();
    f.writer.waitForDone();
    QCoreApplication::processEvents();
    QVERIFY(f.told.empty());
    QVERIFY(f.allOnThisThread());
}

void TestToneWriterLoop::theSweepWaitsForTheEventLoop() {
    Fixture f;
    QVERIFY(f.writer.keep(u"24.wav"_s, toneOf(24), 2ms).playable());
    QCOMPARE(f.store.sweeps, 0); // the tone's answer does not wait for it
    QTRY_COMPARE(f.store.sweeps, 1);
    QVERIFY(f.writer.keep(u"40.wav"_s, toneOf(40), 2ms).playable());
    QCoreApplication::processEvents();
    QCOMPARE(f.store.sweeps, 1); // once a run
    QVERIFY(f.allOnThisThread());
}

void TestToneWriterLoop::toldLaterBehindOtherWork() {
    Fixture f;
    f.store.finishError = std::make_error_code(std::errc::no_space_on_device);
    // The first tone leaves the sweep queued: the second is behind it, so not answered now.
    QCOMPARE(f.writer.keep(u"24.wav"_s, toneOf(24), 2ms).status, Status::Pending);
    const ToneOutcome second = f.writer.keep(u"40.wav"_s, toneOf(40), 2ms);
    QCOMPARE(second.status, Status::Pending);
    QCOMPARE(second.image, toneOf(40));
    QCOMPARE(f.store.finished, 0);
    // Each write's failure is told once, from the event loop: the first one's too, as its
    // answer was only Pending.
    QTRY_COMPARE(f.told.size(), std::size_t(2));
    QCOMPARE(f.told[0].path, u"/memory/Sound/24.wav"_s);
    QCOMPARE(f.told[1].path, u"/memory/Sound/40.wav"_s);
    for (const auto& t : f.told) {
        QCOMPARE(t.status, Status::Failed);
        QCOMPARE(t.error, f.store.finishError);
    }
    QVERIFY(f.allOnThisThread());
}

void TestToneWriterLoop::aTaskThatThrowsIsToldOnce() {
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"a task of the tone cache failed: injected"_s));
    Fixture f;
    f.store.throwInLookup = true;
    const ToneOutcome outcome = f.writer.keep(u"24.wav"_s, toneOf(24), 2ms);
    QCOMPARE(outcome.status, Status::Failed);
    QCOMPARE(outcome.error, make_error_code(FileFault::Unexpected));
    // The writer goes on with the next tone.
    f.writer.waitForDone();
    QVERIFY(f.writer.keep(u"40.wav"_s, toneOf(40), 2ms).playable());
    QCOMPARE(f.store.files.count(u"40.wav"_s), std::size_t(1));
    QCoreApplication::processEvents();
    QVERIFY(f.told.empty());
}

void TestToneWriterLoop::closingDropsWhatIsQueued() {
    Store store;
    {
        ToneWriter writer;
        writer.use(CachePlace(u"/memory/Sound"_s, [&store]() -> OpenedDirectory {
            return {std::make_unique<MemoryDirectory>(store), {}, {}};
        }));
        QVERIFY(writer.keep(u"24.wav"_s, toneOf(24), 2ms).playable());
        QVERIFY(writer.keep(u"40.wav"_s, toneOf(40), 2ms).playable()); // behind the sweep
    }
    // The writer went before its turn came: what it had queued is not run afterwards.
    QCoreApplication::processEvents();
    QCOMPARE(store.finished, 1);
    QCOMPARE(store.sweeps, 0);
}

QTEST_GUILESS_MAIN(TestToneWriterLoop)
#include "tst_tonewriter_loop.moc"
