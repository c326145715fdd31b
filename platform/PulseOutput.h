#pragma once

#include "platform/ToneOutput.h"
#include "signal/Messages.h"
#include "signal/OutputSession.h"
#include "signal/StreamWatch.h"
#include "signal/ToneLoop.h"

#include <cstdint>

struct pa_cvolume;
struct pa_mainloop_api;
struct pa_context;
struct pa_stream;
struct pa_server_info;
struct pa_threaded_mainloop;
struct pa_time_event;
struct timeval;

namespace mirelda::platform {

struct PulseLibrary;

// The tone on the sound server: one playback stream while the output runs, fed from
// the client library's own thread out of the tone in memory, about 400 ms ahead of
// the sink. The window thread only takes the loop's lock for a moment to hand over a
// tone, a volume or a stop; it never waits for the server. Failures come back as
// queued signals, once per connection. Every member the loop's thread reads is written
// under the loop's lock, taken through one guard.
class PulseOutput final : public ToneOutput {
    Q_OBJECT
public:
    explicit PulseOutput(QObject* parent = nullptr);
    ~PulseOutput() override;

    void play(std::shared_ptr<const OutputTone> tone) override;
    void setVolume(double linear) override;
    void stop() override;
    void close() override;

private:
    class LoopLock;

    // Loads the library and starts its thread, once; false when either fails.
    bool startLoop();
    // All of these run under the loop's lock.
    void openContext();
    void openStream();
    void closeConnection();
    void dropStream();
    void applyVolume();
    pa_cvolume streamVolume() const;
    void handOver(std::shared_ptr<const OutputTone> tone);
    void write(std::int64_t frames, bool seek);
    void armWatch();
    void checkWatch();
    void fail(int error);
    void report(signal::SoundFault fault, const char* words);

    bool endSession(quint64 session) override;

    static void onContextState(pa_context* context, void* self);
    static void onServerInfo(pa_context* context, const pa_server_info* info, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onStreamWrite(pa_stream* stream, std::size_t bytes, void* self);
    static void onWatch(pa_mainloop_api* api, pa_time_event* event, const timeval* at, void* self);

    const PulseLibrary* m_pa = nullptr;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    pa_time_event* m_watchEvent = nullptr; // due at m_watch's deadline

    signal::ToneLoop m_tones;         // what the stream is fed from, frame by frame
    signal::OutputSession m_sessions; // one per connection
    signal::StreamWatch m_watch;      // the connect and the no-progress waits
    bool m_ready = false;             // the stream plays
    int m_joinMarginMs;               // how far ahead a new tone joins; the server decides
    double m_volume = 1.0;            // written under the lock once the loop runs
};

} // namespace mirelda::platform
