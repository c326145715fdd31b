#include "platform/WasapiOutput.h"

#include "signal/Logging.h"
#include "signal/Messages.h"
#include "signal/WaveFormat.h"

#include <audioclient.h>
#include <mmdeviceapi.h>
#include <windows.h>

#include <algorithm>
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

// Releases a COM interface when it goes.
template <typename T> class Com {
public:
    Com() = default;
    ~Com() { reset(); }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    void reset() {
        if (m_p)
            m_p->Release();
        m_p = nullptr;
    }
    T** out() {
        reset();
        return &m_p;
    }
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

// The engine's error codes, as the user is told them.
signal::SoundFault faultOf(HRESULT hr) {
    switch (hr) {
    case HRESULT_FROM_WIN32(ERROR_NOT_FOUND):
        return signal::SoundFault::NoDevice;
    case AUDCLNT_E_DEVICE_INVALIDATED:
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

// One render stream, on the output's thread only: opened for a session, fed at each
// event, handed over from tone to tone at the start of a period, closed at a stop.
class WasapiOutput::Stream {
public:
    Stream(quint64 session, std::shared_ptr<const OutputTone> tone)
        : m_session(session) {
        m_tones.start(std::move(tone));
    }
    ~Stream() {
        if (m_client)
            m_client->Stop();
        m_volume.reset();
        m_render.reset();
        m_client.reset(); // before the event it signals goes
        if (m_event)
            CloseHandle(m_event);
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    quint64 session() const { return m_session; }
    HANDLE event() const { return m_event; }
    const OutputTone* tone() const { return m_tones.tone(); }

    HRESULT open(double volume) {
        Com<IMMDeviceEnumerator> devices;
        HRESULT hr = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                      __uuidof(IMMDeviceEnumerator),
                                      reinterpret_cast<void**>(devices.out()));
        Com<IMMDevice> device;
        if (SUCCEEDED(hr))
            hr = devices->GetDefaultAudioEndpoint(eRender, eConsole, device.out());
        if (SUCCEEDED(hr))
            hr = device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                  reinterpret_cast<void**>(m_client.out()));
        if (FAILED(hr))
            return hr;

        // The tone at its own rate, one channel; the engine converts it to its mix format and
        // rate.
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = signal::kMono;
        format.nSamplesPerSec = signal::kSampleRate;
        format.wBitsPerSample = kEngineBits;
        format.nBlockAlign = signal::kMono * kEngineBits / 8;
        format.nAvgBytesPerSec = signal::kSampleRate * format.nBlockAlign;
        const DWORD flags = AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM |
                            AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY | AUDCLNT_STREAMFLAGS_NOPERSIST;
        hr = m_client->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, kBufferHns, 0, &format, nullptr);
        if (SUCCEEDED(hr)) {
            m_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
            hr = m_event ? m_client->SetEventHandle(m_event) : HRESULT_FROM_WIN32(GetLastError());
        }
        if (SUCCEEDED(hr))
            hr = m_client->GetBufferSize(&m_bufferFrames);
        if (SUCCEEDED(hr))
            hr = m_client->GetService(__uuidof(IAudioRenderClient),
                                      reinterpret_cast<void**>(m_render.out()));
        if (SUCCEEDED(hr))
            hr = m_client->GetService(__uuidof(IAudioStreamVolume),
                                      reinterpret_cast<void**>(m_volume.out()));
        if (SUCCEEDED(hr))
            hr = setVolume(volume);
        if (SUCCEEDED(hr))
            hr = fill(); // a full buffer before the start: no gap at the first events
        if (SUCCEEDED(hr))
            hr = m_client->Start();
        return hr;
    }

    HRESULT setVolume(double linear) {
        UINT32 channels = 0;
        HRESULT hr = m_volume->GetChannelCount(&channels);
        for (UINT32 c = 0; SUCCEEDED(hr) && c < channels; ++c)
            hr = m_volume->SetChannelVolume(c, static_cast<float>(linear));
        return hr;
    }

    // From the start of the current tone's next period not yet written, `tone` follows: what
    // the engine holds cannot be taken back.
    void handOver(std::shared_ptr<const OutputTone> tone) {
        m_tones.handOver(std::move(tone), m_tones.written());
    }

    // Tops the engine's buffer up with the looped tone.
    HRESULT fill() {
        UINT32 padding = 0;
        HRESULT hr = m_client->GetCurrentPadding(&padding);
        if (FAILED(hr))
            return hr;
        const UINT32 room = m_bufferFrames - padding;
        if (room == 0)
            return S_OK;
        BYTE* data = nullptr;
        hr = m_render->GetBuffer(room, &data);
        if (FAILED(hr))
            return hr;
        write(reinterpret_cast<std::int16_t*>(data), room);
        return m_render->ReleaseBuffer(room, 0);
    }

    // How long the buffer, full after fill(), takes to run down to the refill mark.
    DWORD msUntilRefill() const {
        return DWORD((m_bufferFrames - m_bufferFrames / kRefillDivisor) * 1000ULL /
                     signal::kSampleRate);
    }

private:
    void write(std::int16_t* to, std::int64_t frames) {
        m_tones.write(frames, [&to](std::span<const std::uint8_t> piece) {
            for (const std::uint8_t sample : piece)
                *to++ = static_cast<std::int16_t>((sample - 128) * 256);
            return true;
        });
    }

    quint64 m_session;
    signal::ToneLoop m_tones; // what the engine is fed from, frame by frame
    UINT32 m_bufferFrames = 0;
    HANDLE m_event = nullptr;
    Com<IAudioClient> m_client;
    Com<IAudioRenderClient> m_render;
    Com<IAudioStreamVolume> m_volume;
};

WasapiOutput::WasapiOutput(QObject* parent)
    : ToneOutput(parent) {}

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
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::unique_ptr<Stream> stream;
    quint64 failedSession = std::numeric_limits<quint64>::max();
    double volume = -1.0; // what the stream was last given
    bool resting = false; // topped up: only a command wakes the thread before the refill mark
    for (;;) {
        if (stream && resting) {
            if (WaitForSingleObject(m_wakeEvent, stream->msUntilRefill()) == WAIT_TIMEOUT) {
                resting = false;
                continue; // on to the engine's next event
            }
        } else {
            const HANDLE events[2] = {m_wakeEvent, stream ? stream->event() : nullptr};
            WaitForMultipleObjects(stream ? 2 : 1, events, FALSE, INFINITE);
        }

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
        if (stream && (!wanted || stream->session() != session))
            stream.reset();
        if (!wanted || session == failedSession)
            continue;

        HRESULT hr = S_OK;
        const bool opening = !stream;
        if (opening) {
            stream = std::make_unique<Stream>(session, wanted);
            volume = wantedVolume;
            hr = stream->open(volume);
        } else {
            if (wanted.get() != stream->tone())
                stream->handOver(wanted);
            if (wantedVolume != volume) {
                volume = wantedVolume;
                hr = stream->setVolume(volume);
            }
            if (SUCCEEDED(hr))
                hr = stream->fill();
        }
        if (FAILED(hr)) {
            qCWarning(signal::lcAudio).noquote()
                << (opening ? "cannot start:" : "the stream broke off:")
                << QStringLiteral("HRESULT 0x%1").arg(quint32(hr), 8, 16, QLatin1Char('0'));
            stream.reset();
            failedSession = session;
            bool news = false;
            {
                const std::lock_guard lock(m_mutex);
                news = m_sessions.claimReport(session);
            }
            if (news)
                reportFailure(session, signal::soundFailure(!opening, faultOf(hr)));
        }
        resting = true;
    }
    stream.reset();
    if (SUCCEEDED(com))
        CoUninitialize();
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
