#pragma once

#include "platform/ToneOutput.h"
#include "signal/OutputSession.h"

#include <QtGlobal>

#include <mutex>
#include <thread>

namespace mirelda::platform {

// The tone on the Windows audio session API, in shared mode: one render stream while the
// output runs, fed on a thread of its own out of the tone in memory, about 100 ms ahead of
// the device. The thread tops the buffer up at the engine's buffer event once it has run down
// to half, and rests in between. The engine converts the 11025 Hz tone to its mix format and
// rate. The window thread only hands over what it wants under a lock and wakes the thread; it
// never waits for the device. Failures come back as queued signals, once per stream.
class WasapiOutput final : public ToneOutput {
    Q_OBJECT
public:
    explicit WasapiOutput(QObject* parent = nullptr);
    ~WasapiOutput() override;

    void play(std::shared_ptr<const OutputTone> tone) override;
    void setVolume(double linear) override;
    void stop() override;
    void close() override;

private:
    class Stream;

    void run();
    void wake();
    quint64 currentSession();
    bool endSession(quint64 session) override;

    // What the window wants, read by the thread at its next turn; all under m_mutex.
    std::mutex m_mutex;
    std::shared_ptr<const OutputTone> m_wanted; // null while silent
    double m_volume = 1.0;
    signal::OutputSession m_sessions; // one per stream
    bool m_quit = false;

    void* m_wakeEvent = nullptr; // auto-reset event the thread waits on beside the engine's
    std::thread m_thread;
};

} // namespace mirelda::platform
