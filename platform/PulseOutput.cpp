#include "platform/PulseOutput.h"

#include "platform/PulseLibrary.h"
#include "signal/Logging.h"
#include "signal/Messages.h"
#include "signal/QueuedReport.h"
#include "signal/ToneSeam.h"
#include "signal/WaveFormat.h"

#include <pulse/error.h>

#include <sys/time.h>

#include <algorithm>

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
constexpr int kConnectTimeoutS = 2; // then the switch-on is given up and reported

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
    : ToneOutput(parent) {}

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
        report(m_session, signal::soundFailure(false, m_pa ? signal::SoundFault::Other
                                                           : signal::SoundFault::NoLibrary));
        return;
    }
    const LoopLock lock(*this);
    if (m_context) {
        handOver(std::move(tone));
    } else {
        m_tone = std::move(tone);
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

void PulseOutput::cancelTimeout() {
    if (!m_timeout)
        return;
    pa_mainloop_api* api = m_pa->pa_threaded_mainloop_get_api(m_loop);
    api->time_free(m_timeout);
    m_timeout = nullptr;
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
    ++m_session;
    m_reported = false;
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
    timeval at{};
    ::gettimeofday(&at, nullptr);
    at.tv_sec += kConnectTimeoutS;
    m_timeout = api->time_new(
        api, &at,
        [](pa_mainloop_api* a, pa_time_event* e, const timeval*, void* self) {
            auto* out = static_cast<PulseOutput*>(self);
            a->time_free(e);
            out->m_timeout = nullptr;
            if (!out->m_ready)
                out->fail(PA_ERR_TIMEOUT);
        },
        this);
}

void PulseOutput::openStream() {
    m_stream = m_pa->pa_stream_new(m_context, "Tachosignal", &kLayout, nullptr);
    if (!m_stream) {
        fail(m_pa->pa_context_errno(m_context));
        return;
    }
    m_pa->pa_stream_set_state_callback(m_stream, &PulseOutput::onStreamState, this);
    m_pa->pa_stream_set_write_callback(m_stream, &PulseOutput::onStreamWrite, this);
    m_written = 0;
    m_toneStart = 0;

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
    cancelTimeout();
    dropStream();
    if (m_context) {
        m_pa->pa_context_set_state_callback(m_context, nullptr, nullptr);
        m_pa->pa_context_disconnect(m_context);
        m_pa->pa_context_unref(m_context);
        m_context = nullptr;
    }
    m_ready = false;
    m_tone.reset();
    ++m_session; // whatever the old connection still posted is stale now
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
    if (!m_stream || m_written == 0) { // nothing queued yet: the new tone is simply the one
        m_tone = std::move(tone);
        return;
    }

    const OutputTone& old = *m_tone;
    const auto frames = std::int64_t(old.samples.size());
    // The earliest frame that has not sounded yet, with a margin for the server to
    // take the new data; without a playback time, the end of what is queued.
    std::int64_t earliest = m_written;
    pa_usec_t played = 0;
    if (m_pa->pa_stream_get_time(m_stream, &played) == 0) {
        const std::int64_t now = std::int64_t(played) * signal::kSampleRate / 1'000'000;
        earliest = now + std::int64_t(signal::kSampleRate) * kJoinMarginMs / 1000;
    }
    earliest = std::clamp(earliest, m_toneStart, m_written);

    const std::int64_t into = earliest - m_toneStart;
    const std::int64_t join = m_toneStart + into / frames * frames +
                              signal::nextPeriodStart(frames, old.periods, into % frames);
    // The old tone up to its next period, where that lies beyond what is queued.
    if (join > m_written)
        write(join - m_written, false);

    // From the join on, the new tone replaces what was queued; the write index ends
    // where it was, so the server's request accounting stays as it is.
    const std::int64_t end = m_written;
    m_tone = std::move(tone);
    m_toneStart = join;
    m_written = join;
    write(end - join, true);
}

// Appends `frames` of the looped tone at m_written. `seek` places the first byte at
// m_written absolutely, over whatever was queued there.
void PulseOutput::write(std::int64_t frames, bool seek) {
    const OutputTone& t = *m_tone;
    const auto total = std::int64_t(t.samples.size());
    while (frames > 0) {
        const std::int64_t at = (m_written - m_toneStart) % total;
        const std::int64_t n = std::min(frames, total - at);
        const std::int64_t offset = seek ? m_written : 0;
        if (m_pa->pa_stream_write(m_stream, t.samples.constData() + at, static_cast<std::size_t>(n),
                                  nullptr, offset,
                                  seek ? PA_SEEK_ABSOLUTE : PA_SEEK_RELATIVE) < 0) {
            fail(m_pa->pa_context_errno(m_context));
            return;
        }
        seek = false;
        m_written += n;
        frames -= n;
    }
}

void PulseOutput::fail(int error) {
    if (m_reported)
        return;
    m_reported = true;
    // The library's own words go to the log; the user is told the cause in German.
    qCWarning(signal::lcAudio).noquote()
        << (m_ready ? "the stream broke off:" : "cannot start:") << m_pa->pa_strerror(error);
    report(m_session, signal::soundFailure(m_ready, faultOf(error)));
}

void PulseOutput::report(quint64 session, const QString& message) {
    // Runs on the loop's thread or inside a call of ours; either way the window thread hears
    // of it later, from its event loop, never in the middle of a handler.
    signal::queueReport(this, [this, session, message] {
        bool current = false;
        if (m_loop) {
            const LoopLock lock(*this);
            current = session == m_session;
            if (current)
                closeConnection();
        } else {
            current = session == m_session;
        }
        if (current)
            Q_EMIT failed(message);
    });
}

void PulseOutput::onContextState(pa_context* context, void* self) {
    auto* out = static_cast<PulseOutput*>(self);
    switch (out->m_pa->pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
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

void PulseOutput::onStreamState(pa_stream* stream, void* self) {
    auto* out = static_cast<PulseOutput*>(self);
    switch (out->m_pa->pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        out->m_ready = true;
        // The volume given at connect is not taken by every server (a session manager
        // may restore an old one): set it on the running stream as well.
        out->applyVolume();
        out->cancelTimeout();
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
}

std::unique_ptr<ToneOutput> makeSystemOutput() {
    return std::make_unique<PulseOutput>();
}

} // namespace mirelda::platform
