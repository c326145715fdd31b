#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace mirelda::platform {

class ToneOutput;

// Plays a PCM WAVE file on the default audio output, once or looped, without
// blocking: the stand-in for the asynchronous sound-file player of the window.
// A new play() hands over from what sounds at the start of its next period, so
// changing the tone leaves neither a gap nor a step in the waveform; every tone
// file holds whole periods, so the loop itself is seamless too.
class WavePlayer : public QObject {
    Q_OBJECT
public:
    explicit WavePlayer(QObject* parent = nullptr);
    ~WavePlayer() override;

    void setFileName(const QString& path);
    QString fileName() const { return m_fileName; }

    // Taken over by the next play().
    void setLoop(bool loop) { m_loop = loop; }
    bool loop() const { return m_loop; }

    // Empty file name: nothing. Otherwise reads the file and plays it from its
    // beginning in place of whatever plays, looped while loop() is true. A missing
    // or unreadable file, or one that is not PCM, ends the sound and plays nothing.
    void play();
    // Ends any sound. It goes when control is back in the event loop, so a stop
    // followed at once by a play (a restart) joins the two tones without a gap.
    void stop();

    // Linear volume 0..1, kept across plays.
    void setVolume(qreal linear);
    qreal volume() const { return m_volume; }

    // From play() until stop(), a failure or the end of a tone played once.
    bool isPlaying() const { return m_playing; }

    // Ends the sound and frees the output's resources; a later play() opens anew.
    void release();

    // The sound server is the output unless another is set here (tests do).
    void setOutput(std::unique_ptr<ToneOutput> output);

Q_SIGNALS:
    // The sound could not start or broke off; nothing plays now. German text that
    // names the cause.
    void failed(const QString& message);

private:
    ToneOutput& output();
    void endSound();

    QString m_fileName;
    bool m_loop = false;
    qreal m_volume = 1.0;
    bool m_playing = false;
    std::unique_ptr<ToneOutput> m_output;
    QTimer m_pendingStop;
};

} // namespace mirelda::platform
