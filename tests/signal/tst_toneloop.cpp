// The tone core every output shares: the looped stream of frames and its joins, the
// sessions that drop stale reports, and the bounded waits. No sound device involved.

#include "signal/OutputSession.h"
#include "signal/StreamWatch.h"
#include "signal/ToneLoop.h"
#include "signal/ToneSynth.h"
#include "signal/WaveReader.h"

#include <QTest>

#include <memory>

using namespace mirelda;
using namespace std::chrono_literals;

namespace {

std::shared_ptr<const signal::LoopTone> tone(int frequency) {
    auto t = std::make_shared<signal::LoopTone>();
    t->samples = *signal::toneSamples(signal::makeToneImage(frequency, 1000, 60));
    t->periods = frequency;
    return t;
}

// What the loop hands out for `frames`, as one piece of bytes.
QByteArray take(signal::ToneLoop& loop, std::int64_t frames) {
    QByteArray out;
    loop.write(frames, [&](std::span<const std::uint8_t> piece) {
        out.append(reinterpret_cast<const char*>(piece.data()), qsizetype(piece.size()));
        return true;
    });
    return out;
}

// `samples` looped from its start, `frames` long.
QByteArray looped(const QByteArray& samples, std::int64_t frames) {
    QByteArray out;
    while (out.size() < frames)
        out += samples;
    return out.left(frames);
}

} // namespace

class TestToneLoop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void joinFrame_data();
    void joinFrame();
    void loopsTheToneSeamlessly();
    void handOverReplacesWhatIsWrittenFromTheJoin_data();
    void handOverReplacesWhatIsWrittenFromTheJoin();
    void handOverBeyondWhatIsWrittenWaitsForTheJoin();
    void aLaterHandOverKeepsThePendingJoin();
    void handOverBeforeAnythingIsWrittenStartsTheNewTone();
    void writeStopsAtARefusal();
    void sessionsDropStaleReports();
    void watchGivesUpOnAStreamThatNeverComesUp();
    void watchNoticesAStreamThatStopsTakingTheTone();
    void watchGivesOneVerdictPerStream();
};

void TestToneLoop::joinFrame_data() {
    QTest::addColumn<qint64>("toneStart");
    QTest::addColumn<qint64>("earliest");
    QTest::addColumn<qint64>("join");
    // 24 Hz in 11025 frames: periods begin at ceil(k × 459.375) into each loop.
    QTest::newRow("at the tone's start") << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("inside the first period") << qint64(0) << qint64(1) << qint64(460);
    QTest::newRow("in the second loop") << qint64(0) << qint64(11025 + 1) << qint64(11025 + 460);
    QTest::newRow("past the last period: next loop") << qint64(0) << qint64(10567) << qint64(11025);
    QTest::newRow("a tone begun later") << qint64(5000) << qint64(5001) << qint64(5460);
    QTest::newRow("before the tone began") << qint64(5000) << qint64(10) << qint64(5000);
}

void TestToneLoop::joinFrame() {
    QFETCH(qint64, toneStart);
    QFETCH(qint64, earliest);
    QFETCH(qint64, join);
    QCOMPARE(signal::joinFrame(*tone(24), toneStart, earliest), join);
}

void TestToneLoop::loopsTheToneSeamlessly() {
    const auto t = tone(80);
    signal::ToneLoop loop;
    loop.start(t);
    // Odd pieces across the loop's end: the stream is the tone over and over, bit for bit.
    QByteArray out = take(loop, 4000);
    out += take(loop, 9000);
    out += take(loop, 13);
    QCOMPARE(loop.written(), qint64(13013));
    QCOMPARE(out, looped(t->samples, 13013));
    // A piece never runs past the tone's end.
    QCOMPARE(qsizetype(loop.next(100'000).size()), t->samples.size() - 13013 % 11025);
}

void TestToneLoop::handOverReplacesWhatIsWrittenFromTheJoin_data() {
    QTest::addColumn<qint64>("written");
    QTest::addColumn<qint64>("earliest");
    QTest::addColumn<qint64>("join");
    QTest::newRow("within the first loop") << qint64(4000) << qint64(1000) << qint64(1379);
    QTest::newRow("in the second loop") << qint64(20000) << qint64(12000) << qint64(12404);
    QTest::newRow("on a period start") << qint64(4000) << qint64(1379) << qint64(1379);
}

// An output that can take back what it queued (the sound server rewinds) hands over at the
// old tone's first period start at or after the earliest frame it may still change.
void TestToneLoop::handOverReplacesWhatIsWrittenFromTheJoin() {
    QFETCH(qint64, written);
    QFETCH(qint64, earliest);
    QFETCH(qint64, join);
    const auto a = tone(24);
    const auto b = tone(80);
    signal::ToneLoop loop;
    loop.start(a);
    const QByteArray before = take(loop, written);
    QCOMPARE(loop.handOver(b, earliest), written - join);
    QCOMPARE(loop.written(), join);
    QCOMPARE(loop.tone(), b.get());
    const QByteArray after = take(loop, 30000);
    QCOMPARE(before.left(join) + after, looped(a->samples, join) + looped(b->samples, 30000));
}

// An output that cannot take back what it handed its device goes on with the old tone up to
// its next period start and follows with the new one from there.
void TestToneLoop::handOverBeyondWhatIsWrittenWaitsForTheJoin() {
    const auto a = tone(24);
    const auto b = tone(80);
    signal::ToneLoop loop;
    loop.start(a);
    QByteArray out = take(loop, 1000);
    QCOMPARE(loop.handOver(b, loop.written()), qint64(0));
    QCOMPARE(loop.tone(), b.get());
    out += take(loop, 5000);
    QCOMPARE(out, looped(a->samples, 1379) + looped(b->samples, 6000 - 1379));
}

void TestToneLoop::aLaterHandOverKeepsThePendingJoin() {
    const auto a = tone(24);
    const auto c = tone(192);
    signal::ToneLoop loop;
    loop.start(a);
    QByteArray out = take(loop, 1000);
    loop.handOver(tone(80), loop.written());
    out += take(loop, 200);
    QCOMPARE(loop.handOver(c, loop.written()), qint64(0));
    out += take(loop, 5000);
    QCOMPARE(out, looped(a->samples, 1379) + looped(c->samples, 6200 - 1379));
}

void TestToneLoop::handOverBeforeAnythingIsWrittenStartsTheNewTone() {
    const auto b = tone(80);
    signal::ToneLoop loop;
    QVERIFY(!loop.active());
    QVERIFY(loop.next(100).empty());
    loop.handOver(tone(24), 0); // not active yet: as a start
    QCOMPARE(loop.handOver(b, 0), qint64(0));
    QCOMPARE(take(loop, 3000), looped(b->samples, 3000));
    loop.reset();
    QVERIFY(!loop.active());
    QCOMPARE(loop.written(), qint64(0));
}

void TestToneLoop::writeStopsAtARefusal() {
    signal::ToneLoop loop;
    loop.start(tone(24));
    take(loop, 11000);
    int pieces = 0;
    QVERIFY(!loop.write(500, [&](std::span<const std::uint8_t>) { return ++pieces < 1; }));
    QCOMPARE(pieces, 1);
    QCOMPARE(loop.written(), qint64(11025)); // the refused piece ran to the tone's end
}

void TestToneLoop::sessionsDropStaleReports() {
    signal::OutputSession sessions;
    const quint64 first = sessions.begin();
    QVERIFY(sessions.claimReport(first));
    QVERIFY(!sessions.claimReport(first)); // one failure a session
    sessions.end();
    QVERIFY(!sessions.isCurrent(first)); // what it still posts is stale
    const quint64 second = sessions.begin();
    QVERIFY(second != first);
    QVERIFY(!sessions.claimReport(first));
    QVERIFY(sessions.claimReport(second));
}

void TestToneLoop::watchGivesUpOnAStreamThatNeverComesUp() {
    using Verdict = signal::StreamWatch::Verdict;
    const signal::StreamWatch::Clock::time_point t0{};
    signal::StreamWatch watch;
    QCOMPARE(watch.verdict(0, t0), Verdict::Waiting); // nothing watched
    watch.opening(t0);
    QCOMPARE(watch.deadline(), t0 + signal::StreamWatch::kConnectLimit);
    QCOMPARE(watch.verdict(0, t0 + 1999ms), Verdict::Waiting);
    QCOMPARE(watch.verdict(0, t0 + 2000ms), Verdict::NoAnswer);
}

void TestToneLoop::watchNoticesAStreamThatStopsTakingTheTone() {
    using Verdict = signal::StreamWatch::Verdict;
    const signal::StreamWatch::Clock::time_point t0{};
    signal::StreamWatch watch(500ms);
    watch.opening(t0);
    watch.progress(0, t0 + 20ms); // up
    // Taking the tone, the stream may run for as long as it likes.
    for (std::int64_t i = 1; i <= 40; ++i)
        QCOMPARE(watch.verdict(i * 1000, t0 + 20ms + i * 150ms), Verdict::Waiting);
    const auto last = t0 + 20ms + 40 * 150ms;
    // Then the device takes nothing: the same position again and again.
    watch.progress(40'000, last + 100ms);
    QCOMPARE(watch.deadline(), last + 500ms);
    QCOMPARE(watch.verdict(40'000, last + 499ms), Verdict::Waiting);
    QCOMPARE(watch.verdict(40'000, last + 500ms), Verdict::Stalled);
}

void TestToneLoop::watchGivesOneVerdictPerStream() {
    using Verdict = signal::StreamWatch::Verdict;
    const signal::StreamWatch::Clock::time_point t0{};
    signal::StreamWatch watch;
    watch.opening(t0);
    QCOMPARE(watch.verdict(0, t0 + 5s), Verdict::NoAnswer);
    QVERIFY(!watch.watching());
    QCOMPARE(watch.verdict(0, t0 + 10s), Verdict::Waiting);
    watch.opening(t0 + 10s);
    watch.stop();
    QCOMPARE(watch.verdict(0, t0 + 20s), Verdict::Waiting);
}

QTEST_GUILESS_MAIN(TestToneLoop)
#include "tst_toneloop.moc"
