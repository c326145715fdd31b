#pragma once

#include "platform/ToneOutput.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace mirelda::platform {

// Loops a tone image (the WAVE image the tone cache hands over, held in memory) on the
// default audio output without blocking: the stand-in for the asynchronous sound-file
// player of the window. A new play() hands over from what sounds at the start of its next
// period, so changing the tone leaves neither a gap nor a step in the waveform; every tone
// holds whole periods, so the loop itself is seamless too.
class WavePlayer : public QObject {
    Q_OBJECT
public:
    explicit WavePlayer(QObject* parent = nullptr);
    ~WavePlayer() override;

    // Loops `image` in place of whatever plays, from its beginning. An image that is not a
    // tone of this program's one format plays nothing: the sound ends and `failed` follows,
    // from the event loop, as for any other failure to play.
    void play(const QByteArray& image);
    // Ends any sound. It goes when control is back in the event loop, so a stop
    // followed at once by a play (a restart) joins the two tones without a gap.
    void stop();

    // Linear volume 0..1, kept across plays.
    void setVolume(qreal linear);
    qreal volume() const { return m_volume; }

    // From play() until stop() or a failure.
    bool isPlaying() const { return m_playing; }
    // The tone last given to the output; null before the first.
    std::shared_ptr<const OutputTone> tone() const { return m_tone; }

    // Ends the sound and frees the output's resources; a later play() opens anew.
    void release();

    // The system's output (makeSystemOutput) unless another is set here (tests do).
    void setOutput(std::unique_ptr<ToneOutput> output);

Q_SIGNALS:
    // The sound could not start or broke off; nothing plays now. The message, in the
    // user's language, names the cause.
    void failed(const QString& message);

private:
    ToneOutput& output();
    void endSound();

    qreal m_volume = 1.0;
    bool m_playing = false;
    quint64 m_plays = 0; // a failure of an older play is not this one's
    std::shared_ptr<const OutputTone> m_tone;
    std::unique_ptr<ToneOutput> m_output;
    QTimer m_pendingStop;
};

} // namespace mirelda::platform
