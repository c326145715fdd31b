/*
 * Carries a failure to the event loop, where one from a session already ended is dropped silently.
 */
#include "platform/ToneOutput.h"

#include "signal/QueuedReport.h"

namespace mirelda::platform {

void ToneOutput::reportFailure(quint64 session, const QString& message) {
    signal::queueReport(this, [this, session, message] {
        if (endSession(session))
            Q_EMIT failed(message);
    });
}

} // namespace mirelda::platform
