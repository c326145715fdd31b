#include "signal/ToneWriter.h"

#include <QMetaObject>

#include <utility>

namespace mirelda::signal {

namespace {

// Answers reach the writer's thread through Qt's event queue, whose lock sits inside Qt. An
// answer is made under this lock and read only after it, so the hand-over is ordered by a
// lock of ours as well. Not a member: the answer must not read anything before it has it.
std::mutex& answerOrder() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

ToneWriter::ToneWriter(CheckedTones* checked, QObject* parent)
    : QObject(parent)
    , m_checked(checked) {}

ToneWriter::~ToneWriter() {
    {
        const std::lock_guard lock(m_mutex);
        m_leaving = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool ToneWriter::isPending(const QString& path) const {
    const std::lock_guard lock(m_mutex);
    return m_pending.contains(path);
}

void ToneWriter::post(std::function<void()> task) {
    {
        const std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        if (!m_thread.joinable())
            m_thread = std::thread([this] { work(); });
    }
    m_changed.notify_all();
}

// The writing thread: every task given, in order; it leaves when the writer goes and the
// queue is empty, so a file under way is written whole.
void ToneWriter::work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_leaving || !m_tasks.empty(); });
        if (m_tasks.empty())
            return;
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        m_busy = true;
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}

void ToneWriter::start(std::shared_ptr<ToneWrite> write) {
    {
        const std::lock_guard lock(m_mutex);
        m_pending.insert(write->path());
    }
    post([this, write = std::move(write)] {
        const std::error_code error = write->finish();
        {
            const std::lock_guard lock(m_mutex);
            m_pending.remove(write->path());
        }
        // Back on the writer's own thread; dropped if the writer has gone meanwhile.
        const std::lock_guard order(answerOrder());
        QMetaObject::invokeMethod(
            this,
            [this, path = write->path(), error, id = write->written()] {
                { const std::lock_guard ordered(answerOrder()); }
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
    post([dir] { sweepTemporaries(dir); });
}

void ToneWriter::waitForDone() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_tasks.empty() && !m_busy; });
}

} // namespace mirelda::signal
