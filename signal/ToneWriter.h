#pragma once

#include "signal/ToneCache.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace mirelda::signal {

// Keeps the tone files, off the window thread: looking for one, making its temporary, writing
// and syncing it take a fraction of a millisecond on an idle disk and seconds on a busy one,
// a USB stick or a network share, while the tone plays from memory at once. One task at a
// time, in the order given, on a thread of its own (started with the first task, asleep while
// there is nothing to do). Its queue is guarded by a plain std::mutex, which ThreadSanitizer
// follows, unlike the futex inside Qt's thread pool.
class ToneWriter : public QObject {
    Q_OBJECT
public:
    explicit ToneWriter(QObject* parent = nullptr);
    // Waits for the tasks under way: a file is written whole or not at all.
    ~ToneWriter() override;

    // Sees to it that `image` stands at `path`, as findTone and a finished write do. When the
    // writer has nothing else to do it waits up to `wait` for what the lookup found, so that on
    // a quick disk a file that cannot be written is refused before anything plays; behind
    // other work, or past the wait, the answer is Pending. Returns Present, Pending, Failed or
    // DirFailed, with `image` when it is playable. What goes wrong after the answer comes
    // through `failed`, from the event loop of the thread the writer lives in.
    ToneOutcome keep(const QString& path, const QByteArray& image, std::chrono::microseconds wait);
    // Sweeps what killed writers left in `dir`, once per directory and run.
    void sweepOnce(const QString& dir);
    // Waits until every task given so far is done (tests, the end of the program).
    void waitForDone();

Q_SIGNALS:
    // `status` is Failed, or DirFailed when the cache directory itself cannot be made.
    void failed(const QString& path, mirelda::signal::ToneOutcome::Status status,
                std::error_code error);

private:
    struct Lookup;
    void post(std::function<void()> task);
    void work();
    void lookAndWrite(const QString& path, const QByteArray& image, Lookup& lookup);
    void tell(const QString& path, ToneOutcome::Status status, std::error_code error);

    QSet<QString> m_swept;
    CheckedTones m_checked; // the writing thread's alone

    mutable std::mutex m_mutex; // guards everything below, and every Lookup
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_tasks;
    bool m_busy = false;
    bool m_leaving = false;
    std::thread m_thread;
};

} // namespace mirelda::signal
