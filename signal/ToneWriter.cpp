#include "signal/ToneWriter.h"

#include <QMetaObject>

#include <utility>

namespace tone {

ToneWriter::ToneWriter(CheckedTones* checked, QObject* parent)
    : QObject(parent)
    , m_checked(checked) {
    m_pool.setMaxThreadCount(1);
    // A thread that waits for the next tone costs nothing; the one after a while goes.
    m_pool.setExpiryTimeout(30000);
}

ToneWriter::~ToneWriter() {
    m_pool.waitForDone();
}

bool ToneWriter::isPending(const QString& path) const {
    const std::lock_guard lock(m_mutex);
    return m_pending.contains(path);
}

void ToneWriter::start(std::shared_ptr<ToneWrite> write) {
    {
        const std::lock_guard lock(m_mutex);
        m_pending.insert(write->path());
    }
    m_pool.start([this, write = std::move(write)] {
        const std::error_code error = write->finish();
        {
            const std::lock_guard lock(m_mutex);
            m_pending.remove(write->path());
        }
        // Back on the writer's own thread; dropped if the writer has gone meanwhile.
        QMetaObject::invokeMethod(
            this,
            [this, path = write->path(), error, id = write->written()] {
                if (id)
                    m_checked->insert(*id);
                if (error)
                    Q_EMIT failed(path, error);
                else
                    Q_EMIT written(path);
            },
            Qt::QueuedConnection);
    });
}

void ToneWriter::sweepOnce(const QString& dir) {
    if (m_swept.contains(dir))
        return;
    m_swept.insert(dir);
    m_pool.start([dir] { sweepTemporaries(dir); });
}

void ToneWriter::waitForDone() {
    m_pool.waitForDone();
}

} // namespace tone
