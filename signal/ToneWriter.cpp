#include "signal/ToneWriter.h"

#include <QMetaObject>

#include <utility>

namespace mirelda::signal {

namespace {

// Failures reach the thread the writer lives in through Qt's event queue, whose lock sits
// inside Qt. A report is made under this lock and read only after it, so the hand-over is ordered
// by a lock of ours as well. Not a member: the report must not read anything before it has it.
std::mutex& answerOrder() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

// What the lookup for one tone found, once it has; read and written under m_mutex.
struct ToneWriter::Lookup {
    bool found = false;
    bool unheard = false; // the asker stopped waiting: a failure is told through `failed`
    ToneOutcome::Status status = ToneOutcome::Status::Pending;
    std::error_code error;
};

ToneWriter::ToneWriter(QObject* parent)
    : QObject(parent) {}

ToneWriter::~ToneWriter() {
    {
        const std::lock_guard lock(m_mutex);
        m_leaving = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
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

ToneOutcome ToneWriter::keep(const QString& path, const QByteArray& image,
                             std::chrono::microseconds wait) {
    auto lookup = std::make_shared<Lookup>();
    bool idle = false;
    {
        const std::lock_guard lock(m_mutex);
        idle = m_tasks.empty() && !m_busy;
    }
    post([this, path, image, lookup] { lookAndWrite(path, image, *lookup); });

    std::unique_lock lock(m_mutex);
    // Behind other work the answer would take that work's time: not waited for.
    if (idle)
        m_changed.wait_for(lock, wait, [&] { return lookup->found; });
    if (!lookup->found) {
        lookup->unheard = true;
        return {ToneOutcome::Status::Pending, {}, image, {}};
    }
    ToneOutcome outcome{lookup->status, lookup->error, {}, {}};
    if (outcome.playable())
        outcome.image = image;
    return outcome;
}

// On the writing thread.
void ToneWriter::lookAndWrite(const QString& path, const QByteArray& image, Lookup& lookup) {
    const ToneOutcome found = findTone(path, image, m_checked);
    bool heard = false;
    {
        const std::lock_guard lock(m_mutex);
        lookup.found = true;
        lookup.status = found.status;
        lookup.error = found.error;
        heard = !lookup.unheard;
    }
    m_changed.notify_all();
    if (!found.write) {
        if (!found.playable() && !heard)
            tell(path, found.status, found.error);
        return;
    }
    if (const std::error_code error = found.write->finish())
        tell(path, ToneOutcome::Status::Failed, error);
    else if (found.write->written())
        m_checked.insert(*found.write->written());
}

void ToneWriter::tell(const QString& path, ToneOutcome::Status status, std::error_code error) {
    // Dropped if the writer has gone meanwhile.
    const std::lock_guard order(answerOrder());
    QMetaObject::invokeMethod(
        this,
        [this, path, status, error] {
            { const std::lock_guard ordered(answerOrder()); }
            Q_EMIT failed(path, status, error);
        },
        Qt::QueuedConnection);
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
