// A signal asking the program to end reaches the event loop as one call, not the default end:
// the process goes on until the program ends itself. Each is taken once; the same signal again
// would end the process as before. A signal the process was started with ignored stays so.

#include "platform/ProcessSignals.h"

#include <QTest>

#include <csignal>

class TestProcessSignals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void anEndRequestReachesTheEventLoop_data();
    void anEndRequestReachesTheEventLoop();
    void anIgnoredSignalStaysIgnored();

private:
    int m_requests = 0;
};

namespace {

bool ignored(int signal) {
    struct sigaction now {};
    return sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

bool atDefault(int signal) {
    struct sigaction now {};
    return sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_DFL;
}

} // namespace

void TestProcessSignals::initTestCase() {
    // As a desktop starts the program, but with SIGHUP ignored, as under nohup.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGHUP, SIG_IGN);
    mirelda::platform::endWhenAsked(this, [this] { ++m_requests; });
}

void TestProcessSignals::anEndRequestReachesTheEventLoop_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

void TestProcessSignals::anEndRequestReachesTheEventLoop() {
    QFETCH(int, signal);
    const int before = m_requests;
    QVERIFY(!atDefault(signal));
    QCOMPARE(std::raise(signal), 0);
    QCOMPARE(m_requests, before); // not from inside the handler
    QTRY_COMPARE(m_requests, before + 1);
    QVERIFY(atDefault(signal));
}

void TestProcessSignals::anIgnoredSignalStaysIgnored() {
    QVERIFY(ignored(SIGHUP));
}

QTEST_GUILESS_MAIN(TestProcessSignals)
#include "tst_processsignals.moc"
