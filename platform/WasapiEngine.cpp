/*
 * Plays through the Windows audio session API in shared mode, behind the RenderEngine interface.
 * open() builds a stream on the current default device, and close() takes it down again. In
 * between, the caller moves the samples itself: it reads padding(), fills what getBuffer() hands
 * out, returns it with releaseBuffer() and calls start(). The buffer, start and volume calls use
 * the stream's interfaces unchecked, so they need an open() that succeeded. The device enumerator
 * and the default-device watcher outlive single streams and go with the engine.
 */
#include "platform/RenderEngine.h"

#include "signal/Logging.h"

#include <mmdeviceapi.h>
#include <propsys.h>

#include <atomic>

namespace mirelda::platform {

namespace {

// Whether the endpoint can play a stream without the device's own effects (loudness
// equalisation, bass management, virtual surround), which would reshape the sine; not in
// MinGW's headers (Microsoft's propkey.h: System.Devices.AudioDevice.RawProcessingSupported).
const PROPERTYKEY kRawProcessingSupported{
    {0x8943b373, 0x388c, 0x4395, {0xb5, 0x57, 0xbc, 0x6d, 0xba, 0xff, 0xaf, 0xdb}}, 2};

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
    // Lets go of the old interface before handing out the slot, so a holder can be filled again
    // without leaking a reference.
    T** out() {
        reset();
        return &m_p;
    }
    void** outVoid() { return reinterpret_cast<void**>(out()); }
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

QString hex(HRESULT hr) {
    // A failing HRESULT is negative; the cast keeps its bit pattern, so E_ACCESSDENIED reads
    // 0x80070005, padded to eight digits.
    return QStringLiteral("HRESULT 0x%1").arg(quint32(hr), 8, 16, QLatin1Char('0'));
}

// Sets an event when the default render device for the console role changes. Windows calls
// it on a thread of its own and holds a reference while it is registered.
class DefaultWatcher final : public IMMNotificationClient {
public:
    // The event stays the caller's: it is signalled here but not closed, so it must outlive the
    // registration.
    explicit DefaultWatcher(HANDLE changed)
        : m_changed(changed) {}
    virtual ~DefaultWatcher() = default;
    DefaultWatcher(const DefaultWatcher&) = delete;
    DefaultWatcher& operator=(const DefaultWatcher&) = delete;

    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++m_refs); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because m_refs is gone after the delete.
        const long left = --m_refs;
        if (left == 0)
            delete this;
        return ULONG(left);
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IMMNotificationClient)) {
            *out = static_cast<IMMNotificationClient*>(this);
            // The pointer handed out carries a reference of its own, as COM requires.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

    // Windows reports each role separately; the filter lets one change of device set the event
    // once rather than once per role. The new device's id is ignored, since open() asks for the
    // default again.
    HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR) override {
        if (flow == eRender && role == eConsole)
            SetEvent(m_changed);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override {
        return S_OK;
    }

private:
    // Starts at one, the reference of whoever created it; the engine gives that one back itself.
    std::atomic<long> m_refs{1};
    HANDLE m_changed;
};

class WasapiEngine final : public RenderEngine {
public:
    WasapiEngine() = default;
    ~WasapiEngine() override {
        close();
        // Unregistering needs the enumerator, which is still alive here because members are
        // destroyed after this body.
        if (m_watcher) {
            m_devices->UnregisterEndpointNotificationCallback(m_watcher);
            m_watcher->Release();
        }
    }
    WasapiEngine(const WasapiEngine&) = delete;
    WasapiEngine& operator=(const WasapiEngine&) = delete;

    void watchDefault(HANDLE changed) override {
        HRESULT hr = devices();
        if (SUCCEEDED(hr)) {
            m_watcher = new DefaultWatcher(changed);
            hr = m_devices->RegisterEndpointNotificationCallback(m_watcher);
            if (FAILED(hr)) {
                // Gives back the creator's reference; the null then keeps the destructor from
                // unregistering what was never registered.
                m_watcher->Release();
                m_watcher = nullptr;
            }
        }
        // The stream then stays on the device it was opened on; a lost one is still noticed.
        if (FAILED(hr))
            qCWarning(signal::lcAudio).noquote()
                << "cannot follow the default audio device:" << hex(hr);
    }

    // Each step runs only while `hr` is still a success, so the first failure skips the rest and
    // is what the caller gets. `buffer` counts units of 100 ns: 1,000,000 is 100 ms. The stream is
    // left stopped, so it can be filled before start().
    HRESULT open(const WAVEFORMATEX& format, REFERENCE_TIME buffer, HANDLE event) override {
        close();
        HRESULT hr = devices();
        Com<IMMDevice> device;
        if (SUCCEEDED(hr))
            hr = m_devices->GetDefaultAudioEndpoint(eRender, eConsole, device.out());
        if (SUCCEEDED(hr))
            hr = device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, m_client.outVoid());
        // Must come before Initialize, which fixes the client's properties. Its outcome does not
        // touch `hr`: a stream without raw mode still opens.
        if (SUCCEEDED(hr))
            preferRaw(device.get());
        // Event-driven streams need SetEventHandle before they start. The conversion flags allow a
        // format other than the engine's mix format, and NOPERSIST keeps volume changes from being
        // remembered for later sessions.
        const DWORD flags = AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM |
                            AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY | AUDCLNT_STREAMFLAGS_NOPERSIST;
        if (SUCCEEDED(hr))
            hr = m_client->Initialize(AUDCLNT_SHAREMODE_SHARED, flags, buffer, 0, &format, nullptr);
        if (SUCCEEDED(hr))
            hr = m_client->SetEventHandle(event);
        if (SUCCEEDED(hr))
            hr = m_client->GetService(__uuidof(IAudioRenderClient), m_render.outVoid());
        if (SUCCEEDED(hr))
            hr = m_client->GetService(__uuidof(IAudioStreamVolume), m_volume.outVoid());
        // Leaves no half-built stream behind.
        if (FAILED(hr))
            close();
        return hr;
    }

    // Does nothing when no stream is open, so open() can begin with it. The enumerator is kept for
    // the next open().
    void close() override {
        if (m_client)
            m_client->Stop();
        m_volume.reset();
        m_render.reset();
        m_client.reset();
    }

    HRESULT bufferSize(UINT32* frames) override { return m_client->GetBufferSize(frames); }
    HRESULT padding(UINT32* frames) override { return m_client->GetCurrentPadding(frames); }
    HRESULT getBuffer(UINT32 frames, BYTE** data) override {
        return m_render->GetBuffer(frames, data);
    }
    HRESULT releaseBuffer(UINT32 frames) override { return m_render->ReleaseBuffer(frames, 0); }
    HRESULT start() override { return m_client->Start(); }

    // Sets the stream's own channels, not the device's volume, and stops at the first channel that
    // fails.
    HRESULT setVolume(float linear) override {
        UINT32 channels = 0;
        HRESULT hr = m_volume->GetChannelCount(&channels);
        for (UINT32 c = 0; SUCCEEDED(hr) && c < channels; ++c)
            hr = m_volume->SetChannelVolume(c, linear);
        return hr;
    }

private:
    // Creates the enumerator once. A failure leaves it null, so the next call tries again; COM
    // must already be initialised on the calling thread.
    HRESULT devices() {
        if (m_devices)
            return S_OK;
        return CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                __uuidof(IMMDeviceEnumerator), m_devices.outVoid());
    }

    // The raw stream where the endpoint offers it, asked for before the stream is set up.
    // Without it (older Windows, a driver that does not say) the stream plays as before.
    void preferRaw(IMMDevice* device) {
        Com<IPropertyStore> properties;
        if (FAILED(device->OpenPropertyStore(STGM_READ, properties.out())))
            return;
        PROPVARIANT value;
        // Makes the clear below valid even when GetValue fails.
        PropVariantInit(&value);
        // A missing property can come back as success with an empty value, hence the check of the
        // type before the flag is read.
        const bool offered = SUCCEEDED(properties->GetValue(kRawProcessingSupported, &value)) &&
                             value.vt == VT_BOOL && value.boolVal == VARIANT_TRUE;
        PropVariantClear(&value);
        Com<IAudioClient2> client;
        if (!offered || FAILED(m_client->QueryInterface(__uuidof(IAudioClient2), client.outVoid())))
            return;
        AudioClientProperties wanted{};
        // Windows tells the structure's version by its size, so this must be set.
        wanted.cbSize = sizeof wanted;
        wanted.bIsOffload = FALSE;
        wanted.eCategory = AudioCategory_Other;
        wanted.Options = AUDCLNT_STREAMOPTIONS_RAW;
        if (const HRESULT hr = client->SetClientProperties(&wanted); FAILED(hr))
            qCWarning(signal::lcAudio).noquote() << "the device refuses the raw stream:" << hex(hr);
    }

    // Members go in reverse order: the stream's services first, then the client, the enumerator
    // last.
    Com<IMMDeviceEnumerator> m_devices;
    DefaultWatcher* m_watcher = nullptr;
    Com<IAudioClient> m_client;
    Com<IAudioRenderClient> m_render;
    Com<IAudioStreamVolume> m_volume;
};

} // namespace

std::unique_ptr<RenderEngine> makeWasapiEngine() {
    return std::make_unique<WasapiEngine>();
}

} // namespace mirelda::platform
