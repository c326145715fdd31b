#pragma once

#include "signal/CachePlace.h"
#include "signal/ToneDirectory.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace mirelda::signal {

// What became of the request for a tone.
struct ToneOutcome {
    enum class Status {
        Present,   // the exact tone was there already
        Pending,   // not there; it is being written, and a failure is told later
        TooHigh,   // the sample rate cannot carry the frequency; nothing written
        Failed,    // could not be written; `error` says why
        DirFailed, // the cache directory cannot be made or used; `error` says why
    };
    Status status = Status::Failed;
    std::error_code error;
    QString where;    // what a failure is about: the tone file, or the directory at fault
    QByteArray image; // the tone, when it can be played

    bool playable() const { return status == Status::Present || status == Status::Pending; }
};

// Keeps the tone files, off the window thread: looking for one, making its temporary, writing
// and syncing it take a fraction of a millisecond on an idle disk and seconds on a busy one,
// a USB stick or a network share, while the tone plays from memory at once. One task at a
// time, in the order given, on a thread of its own (started with the first tone, asleep while
// there is nothing to do). Nothing a task throws leaves that thread: it is told as a failure of
// the cache like any other. Its queue is guarded by a plain std::mutex, which ThreadSanitizer
// follows, unlike the futex inside Qt's thread pool. A build without threads (the browser's,
// whose files are in memory) runs the same tasks on the event loop instead, one a turn; there
// keep() looks itself while the writer is idle.
class ToneWriter : public QObject {
    Q_OBJECT
public:
    explicit ToneWriter(QObject* parent = nullptr);
    // Drops the tasks not yet begun and waits for the one under way only: a file is written
    // whole or not at all, and whatever was dropped is looked for again at the next start.
    ~ToneWriter() override;
    // What the destructor does, for an end that comes before it: the task under way finished,
    // the rest dropped, the thread gone. Nothing asked later is done.
    void close();

    // Where the files go; given once, before the first tone.
    void use(CachePlace place);
    // Sees to it that `image` stands as the file `name` in the cache directory. When the writer
    // has nothing else to do it waits up to `wait` for what the lookup found, so that on a
    // quick disk a file that cannot be written is refused before anything plays; behind other
    // work, or past the wait, the answer is Pending. Returns Present, Pending, Failed or
    // DirFailed, with `image` when it is playable. What goes wrong after the answer comes
    // through `failed`, from the event loop of the thread the writer lives in. The first tone
    // is followed by a sweep of what killed writers left in the directory.
    ToneOutcome keep(const QString& name, const QByteArray& image, std::chrono::microseconds wait);
    // Waits until every task given so far is done (tests).
    void waitForDone();

Q_SIGNALS:
    // `status` is Failed, or DirFailed when the cache directory itself cannot be made or used;
    // `path` names the file or directory, as ToneOutcome::where does.
    void failed(const QString& path, mirelda::signal::ToneOutcome::Status status,
                std::error_code error);

private:
    struct Lookup;
    struct Found;
    struct Task {
        std::function<void()> run;
        // What a failure out of `run` becomes, with the error that stands for it.
        std::function<void(std::error_code)> failed;
    };

    void post(Task task);
    Task take();
    void work();
    void runOne();
    static void runGuarded(Task& task);
    Found look(const QString& name, const QByteArray& image);
    void lookAndWrite(const QString& name, const QByteArray& image, Lookup& lookup);
    bool answer(Lookup& lookup, ToneOutcome::Status status, std::error_code error,
                const QString& where);
    void sweep();
    void tell(const QString& path, ToneOutcome::Status status, std::error_code error);
    QString pathOf(const QString& name) const;
    bool isChecked(const FileIdentity& id) const;
    void remember(const FileIdentity& id);

    bool m_swept = false;      // the asking thread's
    bool m_turnQueued = false; // without a thread: runOne() is due from the event loop

    // The writing thread's alone once it runs.
    CachePlace m_place;
    // The files this run found or wrote complete, by identity: one that still matches needs no
    // second look, so a later start costs one stat. One per tone played; a long drag of the
    // slider may make it some hundred.
    std::vector<FileIdentity> m_checked;

    mutable std::mutex m_mutex; // guards everything below, and every Lookup
    std::condition_variable m_changed;
    std::deque<Task> m_tasks;
    bool m_busy = false;
    bool m_leaving = false;
    std::thread m_thread;
};

} // namespace mirelda::signal
