/*
 * Checks a tone image, takes its samples and gives them to a single output that is created at the
 * first play. play() reaches the output at once, while stop() only arms a zero-length timer, so a
 * play() in the same turn of the event loop cancels the stop and the output never sees it. A
 * counter and the playing flag, both changed by play, stop and release, decide whether a late
 * failure still concerns the user.
 */
#include "platform/WavePlayer.h"

#include "platform/ToneOutput.h"
#include "signal/Logging.h"
#include "signal/Messages.h"
#include "signal/ToneSeam.h"
#include "signal/WaveReader.h"

#include <algorithm>
#include <optional>

namespace mirelda::platform {

WavePlayer::WavePlayer(QObject* parent)
    : QObject(parent) {
    m_pendingStop.setSingleShot(true);
    m_pendingStop.setInterval(0);
    connect(&m_pendingStop, &QTimer::timeout, this, [this] {
        if (m_output)
            m_output->stop();
    });
}

WavePlayer::~WavePlayer() {
    release();
}

void WavePlayer::play(const QByteArray& image) {
    ++m_plays;
    std::optional<QByteArray> samples = signal::toneSamples(image);
    if (!samples) {
        qCWarning(signal::lcAudio) << "refused a tone image of" << image.size() << "bytes";
        endSound();
        // Said as every other failure to play is: later, from the event loop.
        QMetaObject::invokeMethod(
            this,
            [this, play = m_plays] {
                if (play == m_plays)
                    Q_EMIT failed(signal::soundFailure(false, signal::SoundFault::BadTone));
            },
            Qt::QueuedConnection);
        return;
    }
    auto out = std::make_shared<OutputTone>();
    // Counted first: the move below takes the samples away.
    out->periods = signal::countPeriods(*samples);
    out->samples = std::move(*samples);
    m_tone = out;
    // Fetched before the flag is set: the first call runs setOutput(), whose release() clears
    // m_playing.
    ToneOutput& sink = output();
    m_pendingStop.stop();
    m_playing = true;
    sink.play(std::move(out));
}

void WavePlayer::stop() {
    ++m_plays;
    m_playing = false;
    if (m_output)
        m_pendingStop.start();
}

void WavePlayer::endSound() {
    m_playing = false;
    m_pendingStop.stop();
    if (m_output)
        m_output->stop();
}

void WavePlayer::setVolume(qreal linear) {
    m_volume = std::clamp<qreal>(linear, 0.0, 1.0);
    if (m_output)
        m_output->setVolume(m_volume);
}

void WavePlayer::release() {
    ++m_plays;
    m_playing = false;
    m_pendingStop.stop();
    if (m_output)
        m_output->close();
}

void WavePlayer::setOutput(std::unique_ptr<ToneOutput> output) {
    release();
    m_output = std::move(output);
    // The unique_ptr is the sole owner; a QObject parent would delete the output a second time.
    m_output->setParent(nullptr);
    m_output->setVolume(m_volume);
    connect(m_output.get(), &ToneOutput::failed, this, [this](const QString& message) {
        // A failure that arrives after the user switched off has nothing left to stop.
        if (!m_playing)
            return;
        // Cleared before the signal, so a slot that calls play() keeps the flag that call sets.
        m_playing = false;
        Q_EMIT failed(message);
    });
}

ToneOutput& WavePlayer::output() {
    if (!m_output)
        setOutput(makeSystemOutput());
    return *m_output;
}

} // namespace mirelda::platform
