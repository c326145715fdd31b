#include "platform/ProcessSignals.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QObject>

#include <windows.h>

#include <utility>

namespace mirelda::platform {

namespace {

// The session ends once every program has answered WM_ENDSESSION: the system ends the process
// as soon as the answer is given, so `end` runs to its end before it is. Qt has answered the
// query before (WM_QUERYENDSESSION: yes); this comes to every top-level window, and is taken
// once.
class SessionEnd final : public QObject, public QAbstractNativeEventFilter {
public:
    SessionEnd(QObject* context, std::function<void()> end)
        : QObject(context)
        , m_end(std::move(end)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~SessionEnd() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

    bool nativeEventFilter(const QByteArray& /*type*/, void* message,
                           qintptr* /*result*/) override {
        const auto* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_ENDSESSION && msg->wParam != 0 && !m_ended) {
            m_ended = true;
            m_end();
        }
        return false; // Qt's own handling goes on
    }

private:
    std::function<void()> m_end;
    bool m_ended = false;
};

} // namespace

// Windows sends no signal for a write past a limit: the write fails, and that is reported.
void setUpProcessSignals() {}

void endWhenAsked(QObject* context, std::function<void()> end) {
    new SessionEnd(context, std::move(end));
}

} // namespace mirelda::platform
