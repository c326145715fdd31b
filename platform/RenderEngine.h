#pragma once

#include <audioclient.h>
#include <windows.h>

#include <functional>
#include <memory>

namespace mirelda::platform {

// The Windows audio engine as the tone output uses it: one shared-mode render stream at a
// time, always on the device Windows names the default for the console role, and word of
// when that default changes. The output talks to nothing else, so a test stands in for the
// engine and makes it lose, stall or change its device. Used on the output's thread only,
// with COM set up there; every call answers at once.
class RenderEngine {
public:
    virtual ~RenderEngine() = default;

    // From now on `changed` is set whenever Windows names another default render device.
    virtual void watchDefault(HANDLE changed) = 0;
    // Closes what was open and opens a stream on the default render device, `buffer` long,
    // in `format`, that sets `event` whenever the engine wants more.
    virtual HRESULT open(const WAVEFORMATEX& format, REFERENCE_TIME buffer, HANDLE event) = 0;
    // Stops and releases the stream, if one is open.
    virtual void close() = 0;

    virtual HRESULT bufferSize(UINT32* frames) = 0;
    // The frames written and not yet taken by the engine.
    virtual HRESULT padding(UINT32* frames) = 0;
    virtual HRESULT getBuffer(UINT32 frames, BYTE** data) = 0;
    virtual HRESULT releaseBuffer(UINT32 frames) = 0;
    virtual HRESULT start() = 0;
    // Linear 0..1 on every channel of the stream.
    virtual HRESULT setVolume(float linear) = 0;
};

// Made on the output's thread when it starts, destroyed there before it ends.
using RenderEngineFactory = std::function<std::unique_ptr<RenderEngine>()>;

// The engine of Windows itself (MMDevice API and WASAPI).
std::unique_ptr<RenderEngine> makeWasapiEngine();

} // namespace mirelda::platform
