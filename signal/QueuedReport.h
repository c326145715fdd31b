#pragma once

#include <QMetaObject>
#include <QObject>

#include <mutex>
#include <utility>

namespace mirelda::signal {

// The lock that orders every report handed from a thread of ours to a Qt thread.
inline std::mutex& reportOrder() {
    static std::mutex mutex;
    return mutex;
}

// Runs `report` later on the thread `receiver` lives in, from its event loop; dropped if the
// receiver goes first. Qt's event queue has its lock inside Qt, which ThreadSanitizer does not
// see; the report is queued under a lock of ours and runs only after taking it, so the
// hand-over is ordered by that lock as well.
template <class Report> void queueReport(QObject* receiver, Report report) {
    const std::lock_guard order(reportOrder());
    QMetaObject::invokeMethod(
        receiver,
        [report = std::move(report)]() mutable {
            { const std::lock_guard ordered(reportOrder()); }
            report();
        },
        Qt::QueuedConnection);
}

} // namespace mirelda::signal
