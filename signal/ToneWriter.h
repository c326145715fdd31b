#pragma once

#include "signal/ToneCache.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace mirelda::signal {

// Finishes tone files off the window thread: writing and syncing one may take a moment on
// an idle disk and seconds on a busy one, a USB stick or a network share, while the tone
// plays from memory at once. One file at a time, in the order given, on a thread of its own
// (started with the first file, asleep while there is nothing to do); the outcome comes back
// on the thread the writer lives in, from its event loop. Its queue is guarded by a plain
// std::mutex, which ThreadSanitizer follows, unlike the futex inside Qt's thread pool.
class ToneWriter : public QObject {
    Q_OBJECT
public:
    // What is written complete is recorded in `checked`, which must outlive the writer.
    explicit ToneWriter(CheckedTones* checked, QObject* parent = nullptr);
    // Waits for the writes under way: a file is written whole or not at all.
    ~ToneWriter() override;

    // Finishes the write; `written` or `failed` follows.
    void start(std::shared_ptr<ToneWrite> write);
    // True while the file at `path` is being written.
    bool isPending(const QString& path) const;
    // Sweeps what killed writers left in `dir`, once per directory and run.
    void sweepOnce(const QString& dir);
    // Waits until every write and sweep given so far is done (tests, the end of the program).
    void waitForDone();

Q_SIGNALS:
    void written(const QString& path);
    void failed(const QString& path, std::error_code error);

private:
    void post(std::function<void()> task);
    void work();

    CheckedTones* m_checked;
    QSet<QString> m_swept;

    mutable std::mutex m_mutex; // guards everything below
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_tasks;
    QSet<QString> m_pending; // the writing thread ends an entry
    bool m_busy = false;
    bool m_leaving = false;
    std::thread m_thread;
};

} // namespace mirelda::signal
