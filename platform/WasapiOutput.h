#pragma once

#include "platform/RenderEngine.h"
#include "platform/ToneOutput.h"
#include "signal/Messages.h"
#include "signal/OutputSession.h"

#include <QtGlobal>

#include <chrono>
#include <mutex>
#include <thread>

namespace mirelda::platform {

// The tone on the Windows audio session API, in shared mode: one render stream while the
// output runs, fed on a thread of its own (registered with MMCSS as audio) out of the tone in
// memory, about 100 ms ahead of the device. The thread tops the buffer up at the engine's
// buffer event once it has run down to half, and rests in between, never longer than the
// watch allows. The stream follows the default device: when Windows names another one, or
// the stream is lost (device removed or disabled, its format changed, taken exclusively) or
// stops taking the tone, it is opened anew on the default, going on from what had sounded, so
// the tone keeps its phase; where that fails, the output stops and says why, once. The engine
// converts the 11025 Hz tone to its mix format and rate. The window thread only hands over
// what it wants under a lock and wakes the thread; it never waits for the device. Failures
// come back as queued signals, once per session.
class WasapiOutput final : public ToneOutput {
    Q_OBJECT
public:
    // A stream that takes nothing for this long is noticed and opened anew; a new stream
    // that fails again within it, or cannot be opened, takes the stop path.
    static constexpr std::chrono::milliseconds kStallLimit{500};

    explicit WasapiOutput(QObject* parent = nullptr);
    explicit WasapiOutput(RenderEngineFactory engine, QObject* parent = nullptr);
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
    void fail(quint64 session, bool whilePlaying, signal::SoundFault fault);
    bool endSession(quint64 session) override;

    RenderEngineFactory m_makeEngine;

    // What the window wants, read by the thread at its next turn; all under m_mutex.
    std::mutex m_mutex;
    std::shared_ptr<const OutputTone> m_wanted; // null while silent
    double m_volume = 1.0;
    signal::OutputSession m_sessions; // one per switch-on
    bool m_quit = false;

    void* m_wakeEvent = nullptr; // auto-reset event the thread waits on beside the engine's
    std::thread m_thread;
};

} // namespace mirelda::platform
