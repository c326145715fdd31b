#include "platform/WavePlayer.h"

#include "signal/WaveReader.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QFile>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <cstring>
#include <limits>

// The PCM data of one file, handed out endlessly (or once) to the sink. It is
// sequential and unbuffered so that nothing of an old tone lingers in a
// QIODevice buffer after setData().
class LoopingPcmSource : public QIODevice {
public:
    explicit LoopingPcmSource(QObject* parent)
        : QIODevice(parent) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    void setData(const QByteArray& samples, bool loop) {
        m_samples = samples;
        m_loop = loop;
        m_pos = 0;
    }
    bool exhausted() const {
        return m_pos >= m_samples.size() && !(m_loop && !m_samples.isEmpty());
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        if (m_loop && !m_samples.isEmpty())
            return std::numeric_limits<int>::max();
        return m_samples.size() - m_pos + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        qint64 done = 0;
        while (done < maxSize && !m_samples.isEmpty()) {
            if (m_pos >= m_samples.size()) {
                if (!m_loop)
                    break;
                m_pos = 0;
            }
            const qint64 n = std::min<qint64>(maxSize - done, m_samples.size() - m_pos);
            std::memcpy(data + done, m_samples.constData() + m_pos, static_cast<size_t>(n));
            done += n;
            m_pos += n;
        }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_samples;
    qsizetype m_pos = 0;
    bool m_loop = false;
};

namespace {

QAudioFormat formatOf(const tone::PcmWave& wave) {
    QAudioFormat format;
    format.setSampleRate(wave.sampleRate);
    format.setChannelCount(wave.channels);
    switch (wave.bitsPerSample) {
    case 8:
        format.setSampleFormat(QAudioFormat::UInt8);
        break;
    case 16:
        format.setSampleFormat(QAudioFormat::Int16);
        break;
    case 32:
        format.setSampleFormat(QAudioFormat::Int32);
        break;
    default:
        format.setSampleFormat(QAudioFormat::Unknown);
        break;
    }
    return format;
}

} // namespace

WavePlayer::WavePlayer(QObject* parent)
    : QObject(parent) {}

WavePlayer::~WavePlayer() {
    release();
}

void WavePlayer::setFileName(const QString& path) {
    m_fileName = path;
}

void WavePlayer::play() {
    if (m_fileName.isEmpty())
        return;

    std::optional<tone::PcmWave> wave;
    QFile file(m_fileName);
    if (file.open(QIODevice::ReadOnly))
        wave = tone::readPcmWave(file.readAll());
    const QAudioFormat format = wave ? formatOf(*wave) : QAudioFormat();
    if (!wave || !format.isValid() || wave->samples.isEmpty()) {
        stop();
        return;
    }

    // Every play gets a fresh sink. A sink that is started again asks the server
    // for the buffer length it was granted last time, which the server shortens
    // further, and at that size the stream underruns several times a second. A
    // new sink leaves the buffer to the server's default, and dropping the old
    // one ends the old tone at once.
    dropSink();
    // No sink before the first play: a program that never plays opens no stream.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;
    // No parent: Qt 6.4 makes the sink's backend object a child of the parent
    // given here, and the sink outlives this player's children (see dropSink).
    m_sink = new QAudioSink(device, format);
    m_source = new LoopingPcmSource(m_sink);
    m_source->setData(wave->samples, m_loop);
    m_sink->setVolume(m_volume);
    connect(m_sink, &QAudioSink::stateChanged, this, &WavePlayer::onSinkStateChanged);
    m_playing = true;
    m_sink->start(m_source);
}

void WavePlayer::stop() {
    m_playing = false;
    if (m_sink)
        m_sink->stop();
}

void WavePlayer::setVolume(qreal linear) {
    m_volume = std::clamp<qreal>(linear, 0.0, 1.0);
    if (m_sink)
        m_sink->setVolume(m_volume);
}

void WavePlayer::release() {
    dropSink();
}

void WavePlayer::dropSink() {
    m_playing = false;
    if (!m_sink)
        return;
    // Stopping disconnects the stream from the server right away. The object
    // itself goes later, from the event loop: its destructor processes events,
    // which must not happen inside a play() called from an event handler, nor
    // inside our own destructor.
    m_sink->disconnect(this);
    m_sink->stop();
    m_sink->deleteLater();
    m_sink = nullptr;
    m_source = nullptr;
}

void WavePlayer::onSinkStateChanged() {
    // A single play ends when the sink has drained the data; a loop never runs dry.
    if (m_sink && m_sink->state() == QAudio::IdleState && m_source && m_source->exhausted())
        m_playing = false;
}
