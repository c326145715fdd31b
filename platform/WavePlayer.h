#pragma once

#include <QObject>
#include <QString>

class QAudioSink;
class LoopingPcmSource;

// Plays a PCM WAVE file on the default audio output, once or looped, without
// blocking: the stand-in for the asynchronous sound-file player of the window.
// The sink pulls from our own looping device, so a new play() replaces what
// sounds at once and a loop has no gap (every tone file holds whole periods).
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

    // Empty file name: nothing. Otherwise reads the file, replaces whatever plays
    // and starts it from its beginning, looped while loop() is true. A missing or
    // unreadable file, or one that is not PCM, stops the sound and plays nothing.
    void play();
    // Ends any sound.
    void stop();

    // Linear volume 0..1 of the sink, kept across plays and sink re-creation.
    void setVolume(qreal linear);
    qreal volume() const { return m_volume; }

    bool isPlaying() const { return m_playing; }

    // Stops and frees the audio sink. Called before the process leaves, because
    // the audio backend may crash in its own teardown while a stream is open.
    // Safe to call more than once; a later play() opens a new stream.
    void release();

private:
    void dropSink();
    void onSinkStateChanged();

    QString m_fileName;
    bool m_loop = false;
    qreal m_volume = 1.0;
    bool m_playing = false;
    QAudioSink* m_sink = nullptr;
    LoopingPcmSource* m_source = nullptr; // owned by m_sink
};
