#pragma once

#include "platform/ToneOutput.h"
#include "signal/OutputSession.h"
#include "signal/StreamWatch.h"

#include <QTimer>

#include <cstdint>

namespace mirelda::signal {
enum class SoundFault;
}

namespace mirelda::platform {

// The tone on the browser's Web Audio: one audio context, a gain for the volume, and per tone
// one looping buffer source of its one-second image at 11025 Hz (the browser's half is
// platform/WebAudio.js). A new tone is scheduled on the audio clock at the start of the old
// tone's next period, and the old one stopped at that same time: the browser's audio thread
// makes the join, to the frame, whatever the window thread does meanwhile. There is no thread
// of ours and nothing to feed. Browsers let sound start only from the user's click or tap, so
// the context is made or resumed inside play(), which Qt calls from within the browser's own
// input event (Qt for WebAssembly delivers input synchronously). A context the browser
// suspends or closes, one that does not start, and one whose clock stands still take the stop
// path with one message. The join, the sessions and the waits are the tone core's.
class WebAudioOutput final : public ToneOutput {
    Q_OBJECT
public:
    explicit WebAudioOutput(QObject* parent = nullptr);
    ~WebAudioOutput() override;

    void play(std::shared_ptr<const OutputTone> tone) override;
    void setVolume(double linear) override;
    void stop() override;
    void close() override;

    // From the browser: the context changed to `state` (WebAudio.js's numbers) without our
    // asking, or a resume was refused.
    void contextChanged(int state);

protected:
    bool endSession(quint64 session) override;

private:
    bool open();
    void silence();
    std::int64_t clockFrame() const;
    void armWatch();
    void checkWatch();
    void report(signal::SoundFault fault, const char* words);

    int m_id;                     // ours in WebAudio.js
    bool m_open = false;          // the context is made
    bool m_running = false;       // it has run since this session began
    bool m_playing = false;       // a tone is scheduled
    double m_volume = 1.0;        // linear
    std::int64_t m_toneStart = 0; // audio-clock frame (at 11025 Hz) where m_tone's loop began
    std::shared_ptr<const OutputTone> m_tone;
    signal::OutputSession m_sessions; // one per switch-on
    // The context must run within the connect limit (else the browser refused it), and its
    // clock go on while it plays.
    signal::StreamWatch m_watch;
    QTimer m_watchTimer; // due at m_watch's deadline
};

} // namespace mirelda::platform
