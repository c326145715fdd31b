#include "signal/ToneWriter.h"

#include "signal/Logging.h"
#include "signal/Messages.h"
#include "signal/QueuedReport.h"

#include <QMetaObject>

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

namespace mirelda::signal {

namespace {

using Status = ToneOutcome::Status;

// A temporary younger than this may belong to a writer between its open and its lock.
constexpr std::chrono::seconds kAbandonedAfter{10};

// Where the build has no threads (the browser's), the tasks run on the event loop of the thread
// the writer lives in, one a turn, and keep() runs the lookup itself while nothing else waits.
#ifndef MIRELDA_WRITER_ON_EVENT_LOOP
#if QT_CONFIG(thread)
#define MIRELDA_WRITER_ON_EVENT_LOOP 0
#else
#define MIRELDA_WRITER_ON_EVENT_LOOP 1
#endif
#endif
constexpr bool kOwnThread = !MIRELDA_WRITER_ON_EVENT_LOOP;

QString said(std::error_code error) {
    return QString::fromStdString(error.message());
}

} // namespace

// What the lookup for one tone found, once it has; read and written under m_mutex.
struct ToneWriter::Lookup {
    bool found = false;
    bool unheard = false; // the asker stopped waiting: a failure is told through `failed`
    Status status = Status::Pending;
    std::error_code error;
    QString where;
};

struct ToneWriter::Found {
    Status status = Status::Failed;
    std::error_code error;
    QString where;
    std::unique_ptr<ToneWrite> write; // when Pending
};

ToneWriter::ToneWriter(QObject* parent)
    : QObject(parent) {}

ToneWriter::~ToneWriter() {
    close();
}

void ToneWriter::close() {
    std::deque<Task> dropped;
    {
        const std::lock_guard lock(m_mutex);
        m_leaving = true;
        dropped.swap(m_tasks);
    }
    m_changed.notify_all();
    if (!dropped.empty())
        qCDebug(lcCache) << "closing: dropped" << dropped.size() << "tasks not begun";
    if (m_thread.joinable())
        m_thread.join();
}

void ToneWriter::use(CachePlace place) {
    const std::lock_guard lock(m_mutex);
    Q_ASSERT(!m_thread.joinable()); // the writing thread takes it over when it starts
    m_place = std::move(place);
}

void ToneWriter::post(Task task) {
    if constexpr (!kOwnThread) {
        m_tasks.push_back(std::move(task));
        if (!m_turnQueued) {
            m_turnQueued = true;
            QMetaObject::invokeMethod(this, &ToneWriter::runOne, Qt::QueuedConnection);
        }
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        if (!m_thread.joinable())
            m_thread = std::thread([this] { work(); });
    }
    m_changed.notify_all();
}

// Without a thread of its own: the first task given, from the event loop; the next one a turn
// later, so that the window is never held for more than one.
void ToneWriter::runOne() {
    m_turnQueued = false;
    if (m_tasks.empty())
        return;
    Task task = take();
    runGuarded(task);
    m_busy = false;
    if (!m_tasks.empty() && !m_turnQueued) {
        m_turnQueued = true;
        QMetaObject::invokeMethod(this, &ToneWriter::runOne, Qt::QueuedConnection);
    }
}

// The first task given, now under way; on the writing thread under m_mutex.
ToneWriter::Task ToneWriter::take() {
    Task task = std::move(m_tasks.front());
    m_tasks.pop_front();
    m_busy = true;
    return task;
}

// The writing thread: every task given, in order, until the writer goes.
void ToneWriter::work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_leaving || !m_tasks.empty(); });
        if (m_leaving)
            return;
        Task task = take();
        lock.unlock();
        runGuarded(task);
        task = {};
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}

// The barrier: an exception that left this thread would end the program, and the tone with
// it. What a task throws (an I/O error of a library, memory running out) is told the way the
// task tells its own failures.
void ToneWriter::runGuarded(Task& task) {
    try {
        try {
            task.run();
        } catch (const std::exception& e) {
            qCWarning(lcCache) << "a task of the tone cache failed:" << e.what();
            task.failed(make_error_code(FileFault::Unexpected));
        } catch (...) {
            qCWarning(lcCache) << "a task of the tone cache failed";
            task.failed(make_error_code(FileFault::Unexpected));
        }
    } catch (...) { // NOLINT(bugprone-empty-catch): nothing is left to tell it with
    }
}

ToneOutcome ToneWriter::keep(const QString& name, const QByteArray& image,
                             std::chrono::microseconds wait) {
    auto lookup = std::make_shared<Lookup>();
    bool idle = false;
    {
        const std::lock_guard lock(m_mutex);
        idle = m_tasks.empty() && !m_busy;
    }
    post({[this, name, image, lookup] { lookAndWrite(name, image, *lookup); },
          [this, name, lookup](std::error_code error) {
              const QString path = pathOf(name);
              if (!answer(*lookup, Status::Failed, error, path))
                  tell(path, Status::Failed, error);
          }});
    // What a writer killed in an earlier run left behind goes when the cache is first used;
    // queued after the first tone, so that its answer need not wait for the sweep.
    if (!m_swept) {
        m_swept = true;
        post({[this] { sweep(); },
              [this](std::error_code error) { tell(m_place.dir(), Status::DirFailed, error); }});
    }

    // Nothing can answer while this thread waits: the lookup runs here, as the thread would
    // have run it at once. Its files are the browser's, in memory.
    if (!kOwnThread && idle && wait.count() > 0)
        runOne();

    std::unique_lock lock(m_mutex);
    // Behind other work the answer would take that work's time: not waited for.
    if (kOwnThread && idle)
        m_changed.wait_for(lock, wait, [&] { return lookup->found; });
    if (!lookup->found) {
        lookup->unheard = true;
        return {Status::Pending, {}, {}, image};
    }
    ToneOutcome outcome{lookup->status, lookup->error, lookup->where, {}};
    if (outcome.playable())
        outcome.image = image;
    return outcome;
}

// On the writing thread, as everything below.
ToneWriter::Found ToneWriter::look(const QString& name, const QByteArray& image) {
    ToneDirectory* dir = m_place.directory();
    if (!dir) {
        qCWarning(lcCache).noquote()
            << "cannot use the cache directory" << m_place.fault() << ":" << said(m_place.error());
        return {Status::DirFailed, m_place.error(), m_place.fault(), nullptr};
    }
    const QString path = pathOf(name);
    if (const auto id = dir->identity(name); id && isChecked(*id))
        return {Status::Present, {}, path, nullptr};
    if (const auto id = dir->matching(name, image)) {
        remember(*id);
        return {Status::Present, {}, path, nullptr};
    }
    std::error_code error;
    std::unique_ptr<ToneWrite> write = dir->beginWrite(name, image, error);
    if (error && dir->gone()) {
        // The directory went since it was opened. Made again, or the reason it cannot be: the
        // "not found" of the file would hide it.
        dir = m_place.reopen();
        if (!dir) {
            qCWarning(lcCache).noquote()
                << "cannot make the cache directory again:" << m_place.fault() << ":"
                << said(m_place.error());
            return {Status::DirFailed, m_place.error(), m_place.fault(), nullptr};
        }
        qCInfo(lcCache).noquote() << "made the cache directory again:" << m_place.dir();
        write = dir->beginWrite(name, image, error);
    }
    if (error) {
        qCWarning(lcCache).noquote()
            << "cannot create a temporary for" << path << ":" << said(error);
        return {Status::Failed, error, path, nullptr};
    }
    return {Status::Pending, {}, path, std::move(write)};
}

void ToneWriter::lookAndWrite(const QString& name, const QByteArray& image, Lookup& lookup) {
    const Found found = look(name, image);
    const bool heard = answer(lookup, found.status, found.error, found.where);
    if (!found.write) {
        if (!heard && found.status != Status::Present)
            tell(found.where, found.status, found.error);
        return;
    }
    if (const std::error_code error = found.write->finish()) {
        qCWarning(lcCache).noquote() << "cannot write" << found.where << ":" << said(error);
        tell(found.where, Status::Failed, error);
        return;
    }
    qCDebug(lcCache).noquote() << "wrote" << found.where;
    if (const auto id = found.write->written())
        remember(*id);
}

// Gives the asker what the lookup found, unless it had its answer already. True when the asker
// hears it so: it was still waiting.
bool ToneWriter::answer(Lookup& lookup, Status status, std::error_code error,
                        const QString& where) {
    bool heard = false;
    {
        const std::lock_guard lock(m_mutex);
        if (lookup.found)
            return false;
        lookup.found = true;
        lookup.status = status;
        lookup.error = error;
        lookup.where = where;
        heard = !lookup.unheard;
    }
    m_changed.notify_all();
    return heard;
}

void ToneWriter::sweep() {
    if (ToneDirectory* dir = m_place.directory())
        dir->sweep(kAbandonedAfter);
}

void ToneWriter::tell(const QString& path, Status status, std::error_code error) {
    // Dropped if the writer has gone meanwhile.
    queueReport(this, [this, path, status, error] { Q_EMIT failed(path, status, error); });
}

QString ToneWriter::pathOf(const QString& name) const {
    return m_place.dir() + u'/' + name;
}

bool ToneWriter::isChecked(const FileIdentity& id) const {
    return std::find(m_checked.begin(), m_checked.end(), id) != m_checked.end();
}

void ToneWriter::remember(const FileIdentity& id) {
    if (!isChecked(id))
        m_checked.push_back(id);
}

void ToneWriter::waitForDone() {
    if constexpr (!kOwnThread) {
        while (!m_tasks.empty())
            runOne();
        return;
    }
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_tasks.empty() && !m_busy; });
}

} // namespace mirelda::signal
