#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace mirelda::platform {

// One tone as the output loops it: the 8-bit unsigned mono samples at 11025 Hz of a tone
// image (signal::toneSamples), held in memory.
struct OutputTone {
    QByteArray samples;
    int periods = 0; // whole periods in the data; 0 when it has none to keep in step with
};

// Where the player's tones sound: the sound server by default, something quieter in
// tests. Calls come from the window thread; signals arrive there too.
class ToneOutput : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts looping the tone, or hands over to it from the tone that sounds, at the start
    // of that tone's next period so that the waveform goes on without a gap or a step.
    virtual void play(std::shared_ptr<const OutputTone> tone) = 0;
    // Linear 0..1, at once and for every later stream.
    virtual void setVolume(double linear) = 0;
    // Ends the sound at once and closes the connection; the next play() opens a new one.
    virtual void stop() = 0;
    // As stop(), and frees whatever else the output holds (threads).
    virtual void close() { stop(); }

Q_SIGNALS:
    // The sound could not start or broke off and the output is closed. The German
    // message names the cause.
    void failed(const QString& message);
};

// The operating system's own output: the sound server on Linux, the audio session API on
// Windows.
std::unique_ptr<ToneOutput> makeSystemOutput();

} // namespace mirelda::platform
