#include "platform/WasapiOutput.h"

#include "signal/Logging.h"
#include "signal/StreamWatch.h"
#include "signal/ToneLoop.h"
#include "signal/WaveFormat.h"

#include <avrt.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <span>

namespace mirelda::platform {

namespace {

// Queued at the engine ahead of the device: enough for a busy machine to miss several of its
// 10 ms events, short enough that a new tone is heard soon after the command.
constexpr REFERENCE_TIME kBufferHns = 100 * 10'000;
// The buffer is topped up once it has run down to half, not at every 10 ms event of the
// engine: a fifth of the wakeups, with 50 ms still queued when the thread comes.
constexpr UINT32 kRefillDivisor = 2;
// The engine is handed 16-bit samples, each 8-bit one widened exactly: where the engine has
// to fill a gap of its own, its silence is then the middle level, not the 8-bit zero, which
// would be a full-scale step.
constexpr WORD kEngineBits = 16;
// Between tries at opening a lost stream anew on the default device, which Windows may name
// a moment after the old one went.
constexpr std::chrono::milliseconds kRetryPause{50};

QString hex(HRESULT hr) {
    return QStringLiteral("HRESULT 0x%1").arg(quint32(hr), 8, 16, QLatin1Char('0'));
}

// The engine's error codes, as the user is told them.
signal::SoundFault faultOf(HRESULT hr) {
    switch (hr) {
    case HRESULT_FROM_WIN32(ERROR_NOT_FOUND):
        return signal::SoundFault::NoDevice;
    case AUDCLNT_E_DEVICE_INVALIDATED:
    case AUDCLNT_E_RESOURCES_INVALIDATED:
    // The device went while a stream on it was being made (Wine's driver, its sink gone).
    case AUDCLNT_E_ENDPOINT_CREATE_FAILED:
        return signal::SoundFault::DeviceLost;
    case AUDCLNT_E_SERVICE_NOT_RUNNING:
        return signal::SoundFault::NoAudioService;
    case AUDCLNT_E_DEVICE_IN_USE:
    case E_ACCESSDENIED:
        return signal::SoundFault::Refused;
    case AUDCLNT_E_UNSUPPORTED_FORMAT:
        return signal::SoundFault::FormatRefused;
    default:
        return signal::SoundFault::Other;
    }
}

} // namespace

// What one switch-on plays, on the output's thread only: the looped tone and the stream it
// goes to, opened for the session, fed at each event, handed over from tone to tone at the
// start of a period, opened anew where the device went, closed at a stop.
class WasapiOutput::Stream {
public:
    using Clock = signal::StreamWatch::Clock;

    Stream(RenderEngine& engine, HANDLE event, quint64 session,
           std::shared_ptr<const OutputTone> tone)
        : m_engine(engine)
        , m_event(event)
        , m_session(session)
        , m_watch(kStallLimit) {
        m_tones.start(std::move(tone));
    }
    ~Stream() { m_engine.close(); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    quint64 session() const { return m_session; }
    const OutputTone* tone() const { return m_tones.tone(); }
    bool isOpen() const { return m_open; }
    // Whether the engine has taken anything of this stream since it was last opened, and of
    // any stream of the session.
    bool progressed() const { return m_progressed; }
    bool played() const { return m_played; }

    // Opens the stream on the default device, or anew there: the loop goes back to what had
    // sounded (written, less what the engine still held when last asked), so the tone goes on
    // in its phase.
    HRESULT open(double volume) {
        closeEngine();
        m_progressed = false;
        m_openedAt = m_tones.written();
        m_watch.opening(Clock::now());

        // The tone at its own rate, one channel; the engine converts it to its mix format and
        // rate.
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = signal::kMono;
        format.nSamplesPerSec = signal::kSampleRate;
        format.wBitsPerSample = kEngineBits;
        format.nBlockAlign = signal::kMono * kEngineBits / 8;
        format.nAvgBytesPerSec = signal::kSampleRate * format.nBlockAlign;
        HRESULT hr = m_engine.open(format, kBufferHns, m_event);
        m_open = SUCCEEDED(hr);
        if (SUCCEEDED(hr))
            hr = m_engine.bufferSize(&m_bufferFrames);
        if (SUCCEEDED(hr))
            hr = setVolume(volume);
        if (SUCCEEDED(hr))
            hr = fill(); // a full buffer before the start: no gap at the first events
        if (SUCCEEDED(hr))
            hr = m_engine.start();
        return hr;
    }

    // Lets the engine's stream go; the loop stands at what had sounded.
    void closeEngine() {
        if (!m_open)
            return;
        m_tones.rewind(m_tones.written() - m_padding);
        m_engine.close();
        m_open = false;
        m_padding = 0;
    }

    HRESULT setVolume(double linear) { return m_engine.setVolume(static_cast<float>(linear)); }

    // From the start of the current tone's next period not yet written, `tone` follows: what
    // the engine holds cannot be taken back.
    void handOver(std::shared_ptr<const OutputTone> tone) {
        m_tones.handOver(std::move(tone), m_tones.written());
    }

    // Asks how much the engine still holds: what it took since is its progress.
    HRESULT poll() {
        UINT32 padding = 0;
        const HRESULT hr = m_engine.padding(&padding);
        if (FAILED(hr))
            return hr;
        m_padding = padding;
        const std::int64_t taken = m_tones.written() - m_padding;
        if (m_progressed || taken != m_openedAt) {
            m_progressed = m_played = true;
            m_watch.progress(taken, Clock::now());
        }
        return S_OK;
    }

    // Tops the engine's buffer up with the looped tone.
    HRESULT fill() {
        HRESULT hr = poll();
        if (FAILED(hr))
            return hr;
        const UINT32 room = m_bufferFrames - std::min(m_padding, m_bufferFrames);
        if (room == 0)
            return S_OK;
        BYTE* data = nullptr;
        hr = m_engine.getBuffer(room, &data);
        if (FAILED(hr))
            return hr;
        write(reinterpret_cast<std::int16_t*>(data), room);
        m_padding += room;
        return m_engine.releaseBuffer(room);
    }

    // What the watch says now, of the position last asked.
    signal::StreamWatch::Verdict verdict() {
        return m_watch.verdict(m_tones.written() - m_padding, Clock::now());
    }

    // How long the buffer, full after fill(), takes to run down to the refill mark.
    DWORD msUntilRefill() const {
        return DWORD((m_bufferFrames - m_bufferFrames / kRefillDivisor) * 1000ULL /
                     signal::kSampleRate);
    }
    // How long until the watch may have something to say.
    DWORD msUntilDue() const {
        if (!m_watch.watching())
            return INFINITE;
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(m_watch.deadline() - Clock::now());
        return DWORD(std::max<std::int64_t>(left.count(), 0));
    }

private:
    void write(std::int16_t* to, std::int64_t frames) {
        m_tones.write(frames, [&to](std::span<const std::uint8_t> piece) {
            for (const std::uint8_t sample : piece)
                *to++ = static_cast<std::int16_t>((sample - 128) * 256);
            return true;
        });
    }

    RenderEngine& m_engine;
    HANDLE m_event;
    quint64 m_session;
    signal::ToneLoop m_tones;    // what the engine is fed from, frame by frame
    signal::StreamWatch m_watch; // the engine's first take, and its taking on
    bool m_open = false;
    bool m_progressed = false;
    bool m_played = false;
    std::int64_t m_openedAt = 0; // the loop's position when the stream was opened
    UINT32 m_padding = 0;        // what the engine held when last asked
    UINT32 m_bufferFrames = 0;
};

WasapiOutput::WasapiOutput(QObject* parent)
    : WasapiOutput(makeWasapiEngine, parent) {}

WasapiOutput::WasapiOutput(RenderEngineFactory engine, QObject* parent)
    : ToneOutput(parent)
    , m_makeEngine(std::move(engine)) {}

WasapiOutput::~WasapiOutput() {
    close();
}

void WasapiOutput::play(std::shared_ptr<const OutputTone> tone) {
    if (!m_thread.joinable()) {
        m_wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!m_wakeEvent) {
            reportFailure(currentSession(), signal::soundFailure(false, signal::SoundFault::Other));
            return;
        }
        m_quit = false;
        m_thread = std::thread([this] { run(); });
    }
    {
        const std::lock_guard lock(m_mutex);
        if (!m_wanted)
            m_sessions.begin();
        m_wanted = std::move(tone);
    }
    wake();
}

void WasapiOutput::setVolume(double linear) {
    {
        const std::lock_guard lock(m_mutex);
        m_volume = std::clamp(linear, 0.0, 1.0);
    }
    wake();
}

void WasapiOutput::stop() {
    {
        const std::lock_guard lock(m_mutex);
        if (!m_wanted)
            return;
        m_wanted.reset();
        m_sessions.end(); // whatever the old stream still posted is stale now
    }
    wake();
}

void WasapiOutput::close() {
    stop();
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    wake();
    m_thread.join();
    CloseHandle(m_wakeEvent);
    m_wakeEvent = nullptr;
}

void WasapiOutput::wake() {
    if (m_wakeEvent)
        SetEvent(m_wakeEvent);
}

void WasapiOutput::run() {
    using Verdict = signal::StreamWatch::Verdict;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // Scheduled as audio, the thread is not starved by a busy desktop.
    DWORD task = 0;
    HANDLE mmcss = AvSetMmThreadCharacteristicsW(L"Audio", &task);
    if (!mmcss)
        qCWarning(signal::lcAudio).noquote()
            << "cannot schedule the tone as audio: error" << GetLastError();
    const HANDLE engineEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const HANDLE defaultChanged = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::unique_ptr<RenderEngine> engine = m_makeEngine();
    if (defaultChanged)
        engine->watchDefault(defaultChanged);

    std::unique_ptr<Stream> stream;
    quint64 failedSession = std::numeric_limits<quint64>::max();
    double volume = -1.0; // what the stream was last given
    bool resting = false; // topped up: only a command wakes the thread before the refill mark
    // Set while a lost stream is being opened anew: until then a new one may be tried, and
    // one that is lost before it took anything is tried again.
    constexpr auto kNotReopening = Stream::Clock::time_point::max();
    Stream::Clock::time_point reopenUntil = kNotReopening;
    for (;;) {
        HANDLE events[3] = {m_wakeEvent, defaultChanged, engineEvent};
        DWORD count = defaultChanged ? 2 : 1;
        DWORD timeout = INFINITE;
        if (stream && !stream->isOpen()) {
            timeout = DWORD(kRetryPause.count()); // the next try at opening it anew
        } else if (stream) {
            timeout = stream->msUntilDue();
            if (resting)
                timeout = std::min(timeout, stream->msUntilRefill());
            else if (engineEvent)
                events[count++] = engineEvent;
        }
        const DWORD woke = WaitForMultipleObjects(count, events, FALSE, timeout);
        const bool changed = defaultChanged && woke == WAIT_OBJECT_0 + 1;
        // At the refill mark: on to the engine's next event, after a look at the watch.
        const bool lookOnly = woke == WAIT_TIMEOUT && resting;
        resting = false;

        std::shared_ptr<const OutputTone> wanted;
        quint64 session = 0;
        double wantedVolume = 1.0;
        {
            const std::lock_guard lock(m_mutex);
            if (m_quit)
                break;
            wanted = m_wanted;
            session = m_sessions.current();
            wantedVolume = m_volume;
        }
        if (stream && (!wanted || stream->session() != session)) {
            stream.reset();
            reopenUntil = kNotReopening;
        }
        if (!wanted || session == failedSession)
            continue;

        HRESULT hr = S_OK;
        Verdict verdict = Verdict::Waiting;
        bool reopen = false;
        if (!stream) {
            stream = std::make_unique<Stream>(*engine, engineEvent, session, wanted);
            volume = wantedVolume;
            hr = stream->open(volume);
            if (FAILED(hr)) {
                qCWarning(signal::lcAudio).noquote() << "cannot start:" << hex(hr);
                stream.reset();
                fail(session, false, faultOf(hr));
                failedSession = session;
                continue;
            }
            resting = true;
            continue;
        }
        if (wanted.get() != stream->tone())
            stream->handOver(wanted);
        if (!stream->isOpen()) {
            reopen = true; // the last try failed
        } else if (changed) {
            qCInfo(signal::lcAudio) << "the default audio device changed: opening it";
            stream->poll(); // where the tone stands, if the old device still says
            reopen = true;
        } else {
            if (wantedVolume != volume) {
                volume = wantedVolume;
                hr = stream->setVolume(volume);
            }
            if (SUCCEEDED(hr))
                hr = lookOnly ? stream->poll() : stream->fill();
            if (SUCCEEDED(hr))
                verdict = stream->verdict();
            if (stream->progressed())
                reopenUntil = kNotReopening;
            if (verdict == Verdict::NoAnswer) {
                qCWarning(signal::lcAudio) << "the device took nothing since the stream opened";
                fail(session, stream->played(), signal::SoundFault::NoAnswer);
                stream.reset();
                failedSession = session;
                continue;
            }
            if (FAILED(hr) || verdict == Verdict::Stalled) {
                if (FAILED(hr))
                    qCWarning(signal::lcAudio).noquote() << "the stream broke off:" << hex(hr);
                else
                    qCWarning(signal::lcAudio) << "the device stopped taking the tone";
                // A stream lost before it took anything, past the time for opening anew, is
                // not going to play.
                if (!stream->progressed() &&
                    (reopenUntil == kNotReopening || Stream::Clock::now() >= reopenUntil)) {
                    fail(session, true, FAILED(hr) ? faultOf(hr) : signal::SoundFault::Stalled);
                    stream.reset();
                    failedSession = session;
                    continue;
                }
                reopen = true;
            }
        }
        if (reopen) {
            const auto now = Stream::Clock::now();
            if (reopenUntil == kNotReopening)
                reopenUntil = now + kStallLimit;
            volume = wantedVolume;
            hr = stream->open(volume);
            if (FAILED(hr)) {
                if (now >= reopenUntil) {
                    qCWarning(signal::lcAudio).noquote()
                        << "cannot open the default device anew:" << hex(hr);
                    fail(session, true, faultOf(hr));
                    stream.reset();
                    reopenUntil = kNotReopening;
                    failedSession = session;
                    continue;
                }
                stream->closeEngine();
                continue;
            }
        }
        resting = reopen || !lookOnly; // after a look only, the engine's event comes next
    }
    stream.reset();
    engine.reset();
    if (defaultChanged)
        CloseHandle(defaultChanged);
    if (engineEvent)
        CloseHandle(engineEvent);
    if (mmcss)
        AvRevertMmThreadCharacteristics(mmcss);
    if (SUCCEEDED(com))
        CoUninitialize();
}

void WasapiOutput::fail(quint64 session, bool whilePlaying, signal::SoundFault fault) {
    bool news = false;
    {
        const std::lock_guard lock(m_mutex);
        news = m_sessions.claimReport(session);
    }
    if (news)
        reportFailure(session, signal::soundFailure(whilePlaying, fault));
}

quint64 WasapiOutput::currentSession() {
    const std::lock_guard lock(m_mutex);
    return m_sessions.current();
}

bool WasapiOutput::endSession(quint64 session) {
    {
        const std::lock_guard lock(m_mutex);
        if (!m_sessions.isCurrent(session))
            return false;
        m_wanted.reset();
        m_sessions.end();
    }
    wake();
    return true;
}

std::unique_ptr<ToneOutput> makeSystemOutput() {
    return std::make_unique<WasapiOutput>();
}

} // namespace mirelda::platform
