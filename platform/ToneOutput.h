#pragma once

#include "signal/ToneLoop.h"

#include <QObject>
#include <QString>

#include <memory>

namespace mirelda::platform {

using OutputTone = signal::LoopTone;

// Where the player's tones sound: the system's own output, something quieter in tests. Calls
// come from the window thread and never wait on the device; signals arrive there too.
//
// Every output keeps the same promises, whatever its device:
// - play() from silence starts the tone from its beginning; a stream that has not come up
//   within signal::StreamWatch::kConnectLimit fails.
// - play() while a tone sounds hands over at the start of that tone's first period at least
//   kHandOverLeadMs after the call, so the waveform goes on without a gap or a step: the
//   new tone is heard within that lead and at most one period of the old tone.
// - setVolume() is heard at once. stop() silences at once.
// - A stream that stops taking the tone for signal::StreamWatch::kStallLimit (a frozen
//   server, a device gone without a word) fails.
// - A failure closes the output and is reported once, from the event loop, through failed();
//   a stop makes whatever the old stream still had to report stale.
// The join arithmetic, the looped copy, the sessions and the watch are the same code for
// every output (signal::ToneLoop, signal::OutputSession, signal::StreamWatch); an output only
// moves bytes to its device and reports what the device says.
class ToneOutput : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The most an output lets a new tone wait beyond the next period start of the old one:
    // what it has handed its device and can no longer take back.
    static constexpr int kHandOverLeadMs = 100;

    // Starts looping the tone, or hands over to it from the tone that sounds.
    virtual void play(std::shared_ptr<const OutputTone> tone) = 0;
    // Linear 0..1, at once and for every later stream.
    virtual void setVolume(double linear) = 0;
    // Ends the sound at once and closes the connection; the next play() opens a new one.
    virtual void stop() = 0;
    // As stop(), and frees whatever else the output holds (threads).
    virtual void close() { stop(); }

Q_SIGNALS:
    // The sound could not start or broke off and the output is closed. The message, in the
    // user's language, names the cause.
    void failed(const QString& message);

protected:
    // Reports the failure of `session` from the event loop, later and never inside a caller's
    // handler: there endSession() closes the output if that session is still the current one,
    // and only then failed() is emitted. Callable from any thread.
    void reportFailure(quint64 session, const QString& message);
    // Ends `session` if it is the current one (under the output's own lock) and says whether
    // it was. An output without sessions has every report current.
    virtual bool endSession(quint64 session) {
        Q_UNUSED(session);
        return true;
    }
};

// The operating system's own output: the sound server on Linux, the audio session API on
// Windows.
std::unique_ptr<ToneOutput> makeSystemOutput();

} // namespace mirelda::platform
