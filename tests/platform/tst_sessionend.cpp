// The end of a Windows session reaches the program as one call, made before the system's
// message is answered (the process is ended right after): the window's way out must be done by
// then. A session that goes on after all (the query refused elsewhere) changes nothing.

#include "platform/ProcessSignals.h"

#include <QTest>
#include <QWidget>

#include <windows.h>

class TestSessionEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void aSessionThatGoesOnChangesNothing();
    void theEndOfTheSessionIsTakenBeforeItIsAnswered();

private:
    QWidget m_window;
    int m_requests = 0;
};

void TestSessionEnd::initTestCase() {
    mirelda::platform::endWhenAsked(this, [this] { ++m_requests; });
    m_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_window));
}

void TestSessionEnd::aSessionThatGoesOnChangesNothing() {
    const auto window = reinterpret_cast<HWND>(m_window.winId());
    SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    SendMessageW(window, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    QCOMPARE(m_requests, 0);
}

// Last: Qt quits its loops at this message.
void TestSessionEnd::theEndOfTheSessionIsTakenBeforeItIsAnswered() {
    const auto window = reinterpret_cast<HWND>(m_window.winId());
    SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    QCOMPARE(m_requests, 1);
    // Every top-level window gets the message; the end is taken once.
    SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    QCOMPARE(m_requests, 1);
}

QTEST_MAIN(TestSessionEnd)
#include "tst_sessionend.moc"
