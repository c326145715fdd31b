#include "platform/PulseOutput.h"

#include "platform/PulseLibrary.h"
#include "signal/Logging.h"
#include "signal/Messages.h"
#include "signal/WaveFormat.h"

#include <pulse/error.h>

#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cstring>

using namespace Qt::StringLiterals;

namespace mirelda::platform {

namespace {

// Queued at the server, between 300 and 450 ms: a busy window thread is no matter. With
// a request of a third of it the server keeps (450 - 2 × 150) / 2 = 75 ms in the sink and
// wakes us about seven times a second; larger requests make it cut the sink latency to
// its minimum, at a cost in server CPU.
constexpr int kTargetMs = 450;
constexpr int kRequestMs = 150;
// A new tone replaces what is queued from this far beyond what sounds now: time for the
// data to reach the server, which rewinds the sink to take it.
constexpr int kJoinMarginMs = 15;
// PipeWire, serving the same protocol, takes a stream's data a graph cycle ahead (up to its
// largest cycle, 2048 frames at 48 kHz: 43 ms) and cannot take back what it took: a new tone
// written over that would start in the middle of the data, and the old one would break off.
// Also taken until the server has said which it is.
constexpr int kPipeWireJoinMarginMs = 50;
static_assert(kPipeWireJoinMarginMs < ToneOutput::kHandOverLeadMs);

// Every tone is 8-bit unsigned mono: one byte a frame.
constexpr pa_sample_spec kLayout{PA_SAMPLE_U8, static_cast<std::uint32_t>(signal::kSampleRate),
                                 signal::kMono};

std::uint32_t bytesOf(int ms) {
    return static_cast<std::uint32_t>(std::int64_t(signal::kSampleRate) * ms / 1000);
}

// The library's error numbers, as the user is told them.
signal::SoundFault faultOf(int error) {
    switch (error) {
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_INVALIDSERVER:
        return signal::SoundFault::NoServer;
    case PA_ERR_ACCESS:
    case PA_ERR_AUTHKEY:
        return signal::SoundFault::Refused;
    case PA_ERR_TIMEOUT:
        return signal::SoundFault::NoAnswer;
    case PA_ERR_CONNECTIONTERMINATED:
        return signal::SoundFault::ConnectionLost;
    case PA_ERR_KILLED:
        return signal::SoundFault::Ended;
    case PA_ERR_NOENTITY:
        return signal::SoundFault::NoOutput;
    case PA_ERR_INVALID:
    case PA_ERR_NOTSUPPORTED:
        return signal::SoundFault::FormatRefused;
    default:
        return signal::SoundFault::Other;
    }
}

} // namespace

// The threaded main loop's lock for as long as it lives: every member the loop's thread
// reads is written under it, and no way out of a function leaves it held.
class PulseOutput::LoopLock {
public:
    explicit LoopLock(const PulseOutput& out)
        : m_pa(out.m_pa)
        , m_loop(out.m_loop) {
        m_pa->pa_threaded_mainloop_lock(m_loop);
    }
    ~LoopLock() { m_pa->pa_threaded_mainloop_unlock(m_loop); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    const PulseLibrary* m_pa;
    pa_threaded_mainloop* m_loop;
};

PulseOutput::PulseOutput(QObject* parent)
    : ToneOutput(parent)
    , m_joinMarginMs(kPipeWireJoinMarginMs) {}

PulseOutput::~PulseOutput() {
    close();
}

bool PulseOutput::startLoop() {
    if (!m_pa) {
        QString reason;
        m_pa = PulseLibrary::load(&reason);
        if (!m_pa) {
            qCWarning(signal::lcAudio).noquote() << "cannot load the sound library:" << reason;
            return false;
        }
    }
    if (!m_loop) {
        m_loop = m_pa->pa_threaded_mainloop_new();
        if (!m_loop || m_pa->pa_threaded_mainloop_start(m_loop) < 0) {
            qCWarning(signal::lcAudio) << "cannot start the sound library's thread";
            if (m_loop)
                m_pa->pa_threaded_mainloop_free(m_loop);
            m_loop = nullptr;
            return false;
        }
    }
    return true;
}

void PulseOutput::play(std::shared_ptr<const OutputTone> tone) {
    if (!startLoop()) {
        reportFailure(m_sessions.current(),
                      signal::soundFailure(false, m_pa ? signal::SoundFault::Other
                                                       : signal::SoundFault::NoLibrary));
        return;
    }
    const LoopLock lock(*this);
    if (m_context) {
        handOver(std::move(tone));
    } else {
        m_tones.start(std::move(tone));
        openContext();
    }
}

void PulseOutput::setVolume(double linear) {
    const double volume = std::clamp(linear, 0.0, 1.0);
    if (!m_loop) {
        m_volume = volume; // no thread of the library runs yet
        return;
    }
    const LoopLock lock(*this);
    m_volume = volume;
    applyVolume();
}

void PulseOutput::applyVolume() {
    if (!m_ready)
        return;
    const pa_cvolume volume = streamVolume();
    if (pa_operation* op = m_pa->pa_context_set_sink_input_volume(
            m_context, m_pa->pa_stream_get_index(m_stream), &volume, nullptr, nullptr))
        m_pa->pa_operation_unref(op);
}

pa_cvolume PulseOutput::streamVolume() const {
    pa_cvolume volume;
    m_pa->pa_cvolume_set(&volume, signal::kMono, m_pa->pa_sw_volume_from_linear(m_volume));
    return volume;
}

void PulseOutput::stop() {
    if (!m_loop)
        return;
    const LoopLock lock(*this);
    closeConnection();
}

void PulseOutput::close() {
    stop();
    if (!m_loop)
        return;
    m_pa->pa_threaded_mainloop_stop(m_loop);
    m_pa->pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
}

void PulseOutput::openContext() {
    m_sessions.begin();
    pa_mainloop_api* api = m_pa->pa_threaded_mainloop_get_api(m_loop);
    m_context = m_pa->pa_context_new(api, "Mirelda");
    if (!m_context) {
        fail(PA_ERR_INTERNAL);
        return;
    }
    m_pa->pa_context_set_state_callback(m_context, &PulseOutput::onContextState, this);
    // No autospawn: a missing server is reported, not started behind the user's back.
    if (m_pa->pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        fail(m_pa->pa_context_errno(m_context));
        return;
    }
    m_watch.opening(signal::StreamWatch::Clock::now());
    armWatch();
}

void PulseOutput::openStream() {
    m_stream = m_pa->pa_stream_new(m_context, "Tachosignal", &kLayout, nullptr);
    if (!m_stream) {
        fail(m_pa->pa_context_errno(m_context));
        return;
    }
    m_pa->pa_stream_set_state_callback(m_stream, &PulseOutput::onStreamState, this);
    m_pa->pa_stream_set_write_callback(m_stream, &PulseOutput::onStreamWrite, this);

    // The minimum request set explicitly: left to the server it is 20 ms, and half the
    // target or more makes it cut the sink latency to its minimum.
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    attr.tlength = bytesOf(kTargetMs);
    attr.prebuf = std::uint32_t(-1);
    attr.minreq = bytesOf(kRequestMs);
    attr.fragsize = std::uint32_t(-1);
    const pa_cvolume volume = streamVolume();
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    if (m_pa->pa_stream_connect_playback(m_stream, nullptr, &attr, flags, &volume, nullptr) < 0)
        fail(m_pa->pa_context_errno(m_context));
}

void PulseOutput::closeConnection() {
    m_watch.stop();
    if (m_watchEvent) {
        pa_mainloop_api* api = m_pa->pa_threaded_mainloop_get_api(m_loop);
        api->time_free(m_watchEvent);
        m_watchEvent = nullptr;
    }
    dropStream();
    if (m_context) {
        m_pa->pa_context_set_state_callback(m_context, nullptr, nullptr);
        m_pa->pa_context_disconnect(m_context);
        m_pa->pa_context_unref(m_context);
        m_context = nullptr;
    }
    m_ready = false;
    m_tones.reset();
    m_sessions.end(); // whatever the old connection still posted is stale now
}

void PulseOutput::dropStream() {
    if (!m_stream)
        return;
    m_pa->pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    m_pa->pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    m_pa->pa_stream_disconnect(m_stream);
    m_pa->pa_stream_unref(m_stream);
    m_stream = nullptr;
    m_ready = false;
}

void PulseOutput::handOver(std::shared_ptr<const OutputTone> tone) {
    // The earliest frame that has not sounded yet, with a margin for the server to take the
    // new data; without a playback time, the end of what is queued.
    std::int64_t earliest = m_tones.written();
    pa_usec_t played = 0;
    if (m_stream && m_pa->pa_stream_get_time(m_stream, &played) == 0) {
        const std::int64_t now = std::int64_t(played) * signal::kSampleRate / 1'000'000;
        earliest = now + std::int64_t(signal::kSampleRate) * m_joinMarginMs / 1000;
    }
    // From the join on, the new tone replaces what was queued; the write position ends where
    // it was, so the server's request accounting stays as it is.
    if (const std::int64_t replaced = m_tones.handOver(std::move(tone), earliest); replaced > 0)
        write(replaced, true);
}

// Writes `frames` of the looped tone at the write position. `seek` places the first byte
// there absolutely, over whatever was queued from there on.
void PulseOutput::write(std::int64_t frames, bool seek) {
    m_tones.write(frames, [&](std::span<const std::uint8_t> piece) {
        const auto n = std::int64_t(piece.size());
        const std::int64_t offset = seek ? m_tones.written() - n : 0;
        if (m_pa->pa_stream_write(m_stream, piece.data(), piece.size(), nullptr, offset,
                                  seek ? PA_SEEK_ABSOLUTE : PA_SEEK_RELATIVE) < 0) {
            fail(m_pa->pa_context_errno(m_context));
            return false;
        }
        seek = false;
        return true;
    });
}

void PulseOutput::armWatch() {
    using namespace std::chrono;
    const auto wait =
        std::max(ceil<microseconds>(m_watch.deadline() - signal::StreamWatch::Clock::now()), 0us);
    timeval at{};
    ::gettimeofday(&at, nullptr);
    const auto usec = std::int64_t(at.tv_usec) + wait.count();
    at.tv_sec += static_cast<time_t>(usec / 1'000'000);
    at.tv_usec = static_cast<suseconds_t>(usec % 1'000'000);
    pa_mainloop_api* api = m_pa->pa_threaded_mainloop_get_api(m_loop);
    if (m_watchEvent)
        api->time_restart(m_watchEvent, &at);
    else
        m_watchEvent = api->time_new(api, &at, &PulseOutput::onWatch, this);
}

void PulseOutput::checkWatch() {
    switch (m_watch.verdict(m_tones.written(), signal::StreamWatch::Clock::now())) {
    case signal::StreamWatch::Verdict::Waiting:
        if (m_watch.watching())
            armWatch();
        break;
    case signal::StreamWatch::Verdict::NoAnswer:
        fail(PA_ERR_TIMEOUT);
        break;
    case signal::StreamWatch::Verdict::Stalled:
        report(signal::SoundFault::Stalled, "the server has taken nothing for too long");
        break;
    }
}

void PulseOutput::fail(int error) {
    report(faultOf(error), m_pa->pa_strerror(error));
}

void PulseOutput::report(signal::SoundFault fault, const char* words) {
    if (!m_sessions.claimReport(m_sessions.current()))
        return;
    // The library's own words go to the log; the user is told the cause in their language.
    qCWarning(signal::lcAudio).noquote()
        << (m_ready ? "the stream broke off:" : "cannot start:") << words;
    reportFailure(m_sessions.current(), signal::soundFailure(m_ready, fault));
}

bool PulseOutput::endSession(quint64 session) {
    // Heard on the window thread, from its event loop: the loop's thread may still run.
    if (!m_loop)
        return m_sessions.isCurrent(session);
    const LoopLock lock(*this);
    if (!m_sessions.isCurrent(session))
        return false;
    closeConnection();
    return true;
}

void PulseOutput::onContextState(pa_context* context, void* self) {
    auto* out = static_cast<PulseOutput*>(self);
    switch (out->m_pa->pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        out->m_joinMarginMs = kPipeWireJoinMarginMs;
        if (pa_operation* op =
                out->m_pa->pa_context_get_server_info(context, &PulseOutput::onServerInfo, out))
            out->m_pa->pa_operation_unref(op);
        out->openStream();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        out->fail(out->m_pa->pa_context_errno(context));
        break;
    default:
        break;
    }
}

void PulseOutput::onServerInfo(pa_context*, const pa_server_info* info, void* self) {
    // PipeWire names itself in the server's name: "PulseAudio (on PipeWire 1.4.2)".
    if (info && info->server_name && !std::strstr(info->server_name, "PipeWire"))
        static_cast<PulseOutput*>(self)->m_joinMarginMs = kJoinMarginMs;
}

void PulseOutput::onStreamState(pa_stream* stream, void* self) {
    auto* out = static_cast<PulseOutput*>(self);
    switch (out->m_pa->pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        out->m_ready = true;
        // The volume given at connect is not taken by every server (a session manager
        // may restore an old one): set it on the running stream as well.
        out->applyVolume();
        out->m_watch.progress(out->m_tones.written(), signal::StreamWatch::Clock::now());
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        out->fail(out->m_pa->pa_context_errno(out->m_context));
        break;
    default:
        break;
    }
}

void PulseOutput::onStreamWrite(pa_stream*, std::size_t bytes, void* self) {
    auto* out = static_cast<PulseOutput*>(self);
    out->write(std::int64_t(bytes), false);
    out->m_watch.progress(out->m_tones.written(), signal::StreamWatch::Clock::now());
}

void PulseOutput::onWatch(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
    static_cast<PulseOutput*>(self)->checkWatch();
}

std::unique_ptr<ToneOutput> makeSystemOutput() {
    return std::make_unique<PulseOutput>();
}

} // namespace mirelda::platform
