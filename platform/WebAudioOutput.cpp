#include "platform/WebAudioOutput.h"

#include "signal/Logging.h"
#include "signal/Messages.h"
#include "signal/QueuedReport.h"
#include "signal/ToneSeam.h"
#include "signal/WaveFormat.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <map>

// The browser's half, in platform/WebAudio.js (linked in front of the program). Each call
// returns at once; nothing here waits for the browser.
// clang-format off
EM_JS(int, mireldaAudioOpen, (int id, int rate), {
    return MireldaAudio.open(id, rate, (state) => _mireldaWebAudioState(id, state));
});
EM_JS(double, mireldaAudioTime, (int id), { return MireldaAudio.time(id); });
EM_JS(double, mireldaAudioLatency, (int id), { return MireldaAudio.latency(id); });
EM_JS(int, mireldaAudioState, (int id), { return MireldaAudio.state(id); });
EM_JS(void, mireldaAudioPlay, (int id, const unsigned char* samples, int count, int rate,
                                double at), {
    MireldaAudio.play(id, HEAPU8.subarray(samples, samples + count), rate, at);
});
EM_JS(void, mireldaAudioVolume, (int id, double linear), { MireldaAudio.volume(id, linear); });
EM_JS(void, mireldaAudioStop, (int id), { MireldaAudio.stop(id); });
EM_JS(void, mireldaAudioClose, (int id), { MireldaAudio.close(id); });
// clang-format on

namespace mirelda::platform {

namespace {

// WebAudio.js's answers.
constexpr int kOpenNoWebAudio = 1;
constexpr int kStateRunning = 0;

// A new tone starts at least this far beyond the audio clock's reading: the audio thread may
// have rendered up to its latency ahead of it already, and the message must reach it.
constexpr double kJoinMarginS = 0.010;
constexpr double kMinLeadS = 0.030;
// A context the browser has not let run within this long was refused.
constexpr int kStartWaitMs = 2000;

int g_lastId = 0;
std::map<int, WebAudioOutput*>& outputs() {
    static std::map<int, WebAudioOutput*> map;
    return map;
}

} // namespace

} // namespace mirelda::platform

// The context's state changes, from WebAudio.js.
extern "C" EMSCRIPTEN_KEEPALIVE void mireldaWebAudioState(int id, int state) {
    using namespace mirelda::platform;
    const auto it = outputs().find(id);
    if (it != outputs().end())
        it->second->contextChanged(state);
}

namespace mirelda::platform {

WebAudioOutput::WebAudioOutput(QObject* parent)
    : ToneOutput(parent)
    , m_id(++g_lastId) {
    outputs()[m_id] = this;
    m_startWait.setSingleShot(true);
    m_startWait.setInterval(kStartWaitMs);
    connect(&m_startWait, &QTimer::timeout, this, [this] {
        if (m_playing && mireldaAudioState(m_id) != kStateRunning)
            fail(signal::SoundFault::NotAllowed);
    });
}

WebAudioOutput::~WebAudioOutput() {
    close();
    outputs().erase(m_id);
}

bool WebAudioOutput::open() {
    // Made, or resumed: inside the user's click, the one place browsers let sound start.
    const int opened = mireldaAudioOpen(m_id, signal::kSampleRate);
    if (opened != 0) {
        qCWarning(signal::lcAudio)
            << "no Web Audio context:"
            << (opened == kOpenNoWebAudio ? "the browser has none" : "the browser refused one");
        return false;
    }
    if (!m_open)
        mireldaAudioVolume(m_id, m_volume);
    m_open = true;
    return true;
}

void WebAudioOutput::play(std::shared_ptr<const OutputTone> tone) {
    if (!m_playing) { // a switch-on: a new session
        ++m_session;
        m_reported = false;
        m_running = false;
    }
    if (!open()) {
        report(m_session, signal::soundFailure(false, signal::SoundFault::NoWebAudio));
        return;
    }
    if (mireldaAudioState(m_id) == kStateRunning)
        m_running = true;
    else if (!m_startWait.isActive())
        m_startWait.start();

    const double rate = signal::kSampleRate;
    const double now = mireldaAudioTime(m_id);
    const double lead = std::max(kMinLeadS, 2 * mireldaAudioLatency(m_id) + kJoinMarginS);
    const auto earliest = static_cast<std::int64_t>(std::ceil((now + lead) * rate));
    std::int64_t at = earliest;
    if (m_playing && m_tone && !m_tone->samples.isEmpty()) {
        // The old tone's next period start at or after the earliest frame still to come.
        const auto frames = std::int64_t(m_tone->samples.size());
        const std::int64_t into = std::max<std::int64_t>(earliest - m_toneStart, 0);
        at = m_toneStart + into / frames * frames +
             signal::nextPeriodStart(frames, m_tone->periods, into % frames);
    }
    mireldaAudioPlay(m_id, reinterpret_cast<const unsigned char*>(tone->samples.constData()),
                     int(tone->samples.size()), signal::kSampleRate, double(at) / rate);
    m_toneStart = at;
    m_tone = std::move(tone);
    m_playing = true;
}

void WebAudioOutput::setVolume(double linear) {
    m_volume = std::clamp(linear, 0.0, 1.0);
    if (m_open)
        mireldaAudioVolume(m_id, m_volume);
}

void WebAudioOutput::silence() {
    m_startWait.stop();
    if (m_open)
        mireldaAudioStop(m_id);
    m_playing = false;
    m_tone.reset();
}

void WebAudioOutput::stop() {
    silence();
    ++m_session; // whatever the context still reports is about the old session
}

void WebAudioOutput::close() {
    stop();
    if (m_open)
        mireldaAudioClose(m_id);
    m_open = false;
}

void WebAudioOutput::contextChanged(int state) {
    if (state == kStateRunning) {
        m_running = true;
        m_startWait.stop();
        return;
    }
    if (m_playing)
        fail(m_running ? signal::SoundFault::Suspended : signal::SoundFault::NotAllowed);
}

void WebAudioOutput::fail(signal::SoundFault fault) {
    if (m_reported)
        return;
    m_reported = true;
    qCWarning(signal::lcAudio) << (m_running ? "the browser stopped the audio context"
                                             : "the browser did not let the audio context run");
    report(m_session, signal::soundFailure(m_running, fault));
}

void WebAudioOutput::report(quint64 session, const QString& message) {
    // Told from the event loop, never inside the browser's event or a handler of ours.
    signal::queueReport(this, [this, session, message] {
        if (session != m_session)
            return;
        stop();
        Q_EMIT failed(message);
    });
}

std::unique_ptr<ToneOutput> makeSystemOutput() {
    return std::make_unique<WebAudioOutput>();
}

} // namespace mirelda::platform
