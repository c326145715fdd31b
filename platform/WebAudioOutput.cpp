#include "platform/WebAudioOutput.h"

#include "signal/Logging.h"
#include "signal/Messages.h"
#include "signal/ToneLoop.h"
#include "signal/WaveFormat.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <chrono>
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
// have rendered up to twice its latency ahead of it already (it renders in bursts), and the
// message must reach it. Never beyond the lead every output promises.
constexpr double kJoinMarginS = 0.010;
constexpr double kMinLeadS = 0.030;
constexpr double kMaxLeadS = ToneOutput::kHandOverLeadMs / 1000.0;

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

using Clock = signal::StreamWatch::Clock;

WebAudioOutput::WebAudioOutput(QObject* parent)
    : ToneOutput(parent)
    , m_id(++g_lastId) {
    outputs()[m_id] = this;
    m_watchTimer.setSingleShot(true);
    m_watchTimer.setTimerType(Qt::CoarseTimer);
    connect(&m_watchTimer, &QTimer::timeout, this, &WebAudioOutput::checkWatch);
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

// Where the audio clock stands, in frames of the tones' rate.
std::int64_t WebAudioOutput::clockFrame() const {
    return static_cast<std::int64_t>(std::floor(mireldaAudioTime(m_id) * signal::kSampleRate));
}

void WebAudioOutput::play(std::shared_ptr<const OutputTone> tone) {
    const bool switchOn = !m_playing;
    if (switchOn) {
        m_sessions.begin();
        m_running = false;
    }
    if (!open()) {
        report(signal::SoundFault::NoOutput, "no audio context");
        return;
    }
    if (switchOn) {
        if (mireldaAudioState(m_id) == kStateRunning) {
            m_running = true;
            m_watch.progress(clockFrame(), Clock::now());
        } else {
            m_watch.opening(Clock::now()); // until the browser lets it run
        }
        armWatch();
    }

    const double rate = signal::kSampleRate;
    const double lead =
        std::clamp(2 * mireldaAudioLatency(m_id) + kJoinMarginS, kMinLeadS, kMaxLeadS);
    const auto earliest =
        static_cast<std::int64_t>(std::ceil((mireldaAudioTime(m_id) + lead) * rate));
    const std::int64_t at =
        m_playing && m_tone ? signal::joinFrame(*m_tone, m_toneStart, earliest) : earliest;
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
    m_watch.stop();
    m_watchTimer.stop();
    if (m_open)
        mireldaAudioStop(m_id);
    m_playing = false;
    m_tone.reset();
}

void WebAudioOutput::stop() {
    silence();
    m_sessions.end(); // whatever the context still reports is about the old session
}

void WebAudioOutput::close() {
    stop();
    if (m_open)
        mireldaAudioClose(m_id);
    m_open = false;
}

bool WebAudioOutput::endSession(quint64 session) {
    if (!m_sessions.isCurrent(session))
        return false;
    stop();
    return true;
}

void WebAudioOutput::contextChanged(int state) {
    if (!m_playing)
        return;
    if (state == kStateRunning) {
        m_running = true;
        m_watch.progress(clockFrame(), Clock::now());
        armWatch();
        return;
    }
    if (m_running)
        report(signal::SoundFault::Ended, "the browser stopped the audio context");
    else
        report(signal::SoundFault::Refused, "the browser did not let the audio context run");
}

void WebAudioOutput::armWatch() {
    using namespace std::chrono;
    const auto wait = ceil<milliseconds>(m_watch.deadline() - Clock::now());
    m_watchTimer.start(std::max(wait, 0ms));
}

void WebAudioOutput::checkWatch() {
    switch (m_watch.verdict(clockFrame(), Clock::now())) {
    case signal::StreamWatch::Verdict::Waiting:
        if (m_watch.watching())
            armWatch();
        break;
    case signal::StreamWatch::Verdict::NoAnswer:
        report(signal::SoundFault::Refused, "the audio context did not start in time");
        break;
    case signal::StreamWatch::Verdict::Stalled:
        report(signal::SoundFault::Ended, "the audio clock has stood still too long");
        break;
    }
}

void WebAudioOutput::report(signal::SoundFault fault, const char* words) {
    if (!m_sessions.claimReport(m_sessions.current()))
        return;
    qCWarning(signal::lcAudio) << words;
    // Told from the event loop, never inside the browser's event or a handler of ours.
    reportFailure(m_sessions.current(), signal::soundFailure(m_running, fault));
}

std::unique_ptr<ToneOutput> makeSystemOutput() {
    return std::make_unique<WebAudioOutput>();
}

} // namespace mirelda::platform
