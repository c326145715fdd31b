#pragma once

#include "platform/ToneOutput.h"

#include <cstdint>

struct pa_cvolume;
struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;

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
    void cancelTimeout();
    pa_cvolume streamVolume() const;
    void handOver(std::shared_ptr<const OutputTone> tone);
    void write(std::int64_t frames, bool seekToEnd);
    void fail(int error);

    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onStreamWrite(pa_stream* stream, std::size_t bytes, void* self);

    void report(quint64 session, const QString& message);

    const PulseLibrary* m_pa = nullptr;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    pa_time_event* m_timeout = nullptr;

    std::shared_ptr<const OutputTone> m_tone; // what the stream is fed from
    std::int64_t m_written = 0;               // frames written: the stream's write index
    std::int64_t m_toneStart = 0;             // frame of the stream where m_tone begins
    bool m_ready = false;                     // the stream plays
    bool m_reported = false;                  // a failure went out already
    double m_volume = 1.0;                    // written under the lock once the loop runs
    // One per connection; reports of an older one are dropped. Written under the lock by
    // the window thread, read there and by the loop's thread.
    quint64 m_session = 0;
};

} // namespace mirelda::platform
