#include "platform/PulseOutput.h"

#include "platform/PulseLibrary.h"
#include "signal/Messages.h"
#include "signal/ToneSeam.h"

#include <pulse/error.h>

#include <QMetaObject>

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

int frameSize(const signal::PcmWave& wave) {
    return wave.channels * wave.bitsPerSample / 8;
}

pa_sample_format_t sampleFormat(int bitsPerSample) {
    switch (bitsPerSample) {
    case 8:
        return PA_SAMPLE_U8;
    case 16:
        return PA_SAMPLE_S16LE;
    case 32:
        return PA_SAMPLE_S32LE;
    default:
        return PA_SAMPLE_INVALID;
    }
}

bool sameFormat(const signal::PcmWave& a, const signal::PcmWave& b) {
    return a.sampleRate == b.sampleRate && a.channels == b.channels &&
           a.bitsPerSample == b.bitsPerSample;
}

std::uint32_t bytesOf(const signal::PcmWave& wave, int ms) {
    return static_cast<std::uint32_t>(std::int64_t(wave.sampleRate) * ms / 1000 * frameSize(wave));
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

PulseOutput::PulseOutput(QObject* parent)
    : ToneOutput(parent) {}

PulseOutput::~PulseOutput() {
    close();
}

void PulseOutput::play(std::shared_ptr<const OutputTone> tone) {
    if (!m_pa) {
        QString reason;
        m_pa = PulseLibrary::load(&reason);
        if (!m_pa) {
            // The loader's reason is English and technical; the user is told what is missing.
            report(m_session, signal::soundFailure(false, signal::SoundFault::NoLibrary), true);
            return;
        }
    }
    if (!m_loop) {
        m_loop = m_pa->pa_threaded_mainloop_new();
        if (!m_loop || m_pa->pa_threaded_mainloop_start(m_loop) < 0) {
            if (m_loop)
                m_pa->pa_threaded_mainloop_free(m_loop);
            m_loop = nullptr;
            report(m_session,
                   signal::soundFailure(false, signal::SoundFault::Other, PA_ERR_INTERNAL), true);
            return;
        }
    }
    m_pa->pa_threaded_mainloop_lock(m_loop);
    if (m_context) {
        handOver(std::move(tone));
    } else {
        m_tone = std::move(tone);
        openContext();
    }
    m_pa->pa_threaded_mainloop_unlock(m_loop);
}

void PulseOutput::setVolume(double linear) {
    m_volume = std::clamp(linear, 0.0, 1.0);
    if (!m_loop)
        return;
    m_pa->pa_threaded_mainloop_lock(m_loop);
    applyVolume();
    m_pa->pa_threaded_mainloop_unlock(m_loop);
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
    m_pa->pa_cvolume_set(&volume, static_cast<unsigned>(m_tone->wave.channels),
                         m_pa->pa_sw_volume_from_linear(m_volume));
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
    m_pa->pa_threaded_mainloop_lock(m_loop);
    closeConnection();
    m_pa->pa_threaded_mainloop_unlock(m_loop);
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
    const signal::PcmWave& wave = m_tone->wave;
    const pa_sample_spec layout{sampleFormat(wave.bitsPerSample),
                                static_cast<std::uint32_t>(wave.sampleRate),
                                static_cast<std::uint8_t>(wave.channels)};
    m_stream = m_pa->pa_stream_new(m_context, "Tachosignal", &layout, nullptr);
    if (!m_stream) {
        fail(m_pa->pa_context_errno(m_context));
        return;
    }
    m_pa->pa_stream_set_state_callback(m_stream, &PulseOutput::onStreamState, this);
    m_pa->pa_stream_set_write_callback(m_stream, &PulseOutput::onStreamWrite, this);
    m_pa->pa_stream_set_underflow_callback(m_stream, &PulseOutput::onStreamUnderflow, this);
    m_written = 0;
    m_toneStart = 0;

    // The minimum request set explicitly: left to the server it is 20 ms, and half the
    // target or more makes it cut the sink latency to its minimum.
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    attr.tlength = bytesOf(wave, kTargetMs);
    attr.prebuf = std::uint32_t(-1);
    attr.minreq = bytesOf(wave, kRequestMs);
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
    m_pa->pa_stream_set_underflow_callback(m_stream, nullptr, nullptr);
    m_pa->pa_stream_disconnect(m_stream);
    m_pa->pa_stream_unref(m_stream);
    m_stream = nullptr;
    m_ready = false;
}

void PulseOutput::handOver(std::shared_ptr<const OutputTone> tone) {
    if (m_stream && !sameFormat(m_tone->wave, tone->wave)) {
        // The stream cannot carry the new format: a new one, after a short gap.
        dropStream();
        m_tone = std::move(tone);
        openStream();
        return;
    }
    if (!m_stream || m_written == 0) { // nothing queued yet: the new tone is simply the one
        m_tone = std::move(tone);
        return;
    }

    const OutputTone& old = *m_tone;
    const std::int64_t frames = old.wave.samples.size() / frameSize(old.wave);
    // The earliest frame that has not sounded yet, with a margin for the server to
    // take the new data; without a playback time, the end of what is queued.
    std::int64_t earliest = m_written;
    pa_usec_t played = 0;
    if (m_pa->pa_stream_get_time(m_stream, &played) == 0) {
        const std::int64_t now = std::int64_t(played) * old.wave.sampleRate / 1'000'000;
        earliest = now + std::int64_t(old.wave.sampleRate) * kJoinMarginMs / 1000;
    }
    earliest = std::clamp(earliest, m_toneStart, m_written);

    const std::int64_t into = earliest - m_toneStart;
    std::int64_t join = earliest;
    if (old.loop || into < frames) {
        const std::int64_t cycle = old.loop ? into / frames : 0;
        const std::int64_t at = old.loop ? into % frames : into;
        join = m_toneStart + cycle * frames + signal::nextPeriodStart(frames, old.periods, at);
    }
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

// Appends `frames` of the current tone at m_written, looped; a tone played once ends
// where its data does. `seek` places the first byte at m_written absolutely, over
// whatever was queued there.
void PulseOutput::write(std::int64_t frames, bool seek) {
    const OutputTone& t = *m_tone;
    const int size = frameSize(t.wave);
    const std::int64_t total = t.wave.samples.size() / size;
    while (frames > 0) {
        std::int64_t at = m_written - m_toneStart;
        if (t.loop)
            at %= total;
        else if (at >= total)
            return;
        const std::int64_t n = std::min(frames, total - at);
        const std::int64_t offset = seek ? m_written * size : 0;
        if (m_pa->pa_stream_write(m_stream, t.wave.samples.constData() + at * size,
                                  static_cast<std::size_t>(n * size), nullptr, offset,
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
    report(m_session, signal::soundFailure(m_ready, faultOf(error), error), true);
}

void PulseOutput::report(quint64 session, const QString& message, bool failure) {
    // Runs on the loop's thread or inside a call of ours; either way the window thread
    // hears of it later, from its event loop, never in the middle of a handler.
    QMetaObject::invokeMethod(
        this,
        [this, session, message, failure] {
            if (session != m_session)
                return;
            stop();
            if (failure)
                Q_EMIT failed(message);
            else
                Q_EMIT finished();
        },
        Qt::QueuedConnection);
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
    out->write(std::int64_t(bytes) / frameSize(out->m_tone->wave), false);
}

void PulseOutput::onStreamUnderflow(pa_stream*, void* self) {
    auto* out = static_cast<PulseOutput*>(self);
    const OutputTone& t = *out->m_tone;
    const std::int64_t total = t.wave.samples.size() / frameSize(t.wave);
    if (!t.loop && out->m_written - out->m_toneStart >= total && !out->m_reported) {
        out->m_reported = true;
        out->report(out->m_session, {}, false);
    }
}

} // namespace mirelda::platform
