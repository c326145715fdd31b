#include "platform/WavePlayer.h"

#include "platform/PulseOutput.h"
#include "signal/ToneSeam.h"
#include "signal/WaveReader.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace mirelda::platform {

namespace {

// Far above any tone of ours (about 11 KB), and a bound for what a damaged cache
// could make us read.
constexpr qint64 kLargestFile = qint64{16} * 1024 * 1024;

std::shared_ptr<const OutputTone> readTone(const QString& path, bool loop) {
    // Only a regular file: a FIFO or device of that name would block or never end.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kLargestFile)
        return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    std::optional<signal::PcmWave> wave = signal::readPcmWave(file.read(kLargestFile));
    if (!wave || wave->samples.isEmpty() || wave->channels < 1 ||
        (wave->bitsPerSample != 8 && wave->bitsPerSample != 16 && wave->bitsPerSample != 32))
        return nullptr;
    auto out = std::make_shared<OutputTone>();
    out->periods = signal::countPeriods(wave->samples, wave->channels, wave->bitsPerSample);
    out->wave = std::move(*wave);
    out->loop = loop;
    return out;
}

} // namespace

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

void WavePlayer::setFileName(const QString& path) {
    m_fileName = path;
}

void WavePlayer::play() {
    if (m_fileName.isEmpty())
        return;
    std::shared_ptr<const OutputTone> tone = readTone(m_fileName, m_loop);
    if (!tone) {
        endSound();
        return;
    }
    ToneOutput& out = output();
    m_pendingStop.stop();
    m_playing = true;
    out.play(std::move(tone));
}

void WavePlayer::stop() {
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
    m_playing = false;
    m_pendingStop.stop();
    if (m_output)
        m_output->close();
}

void WavePlayer::setOutput(std::unique_ptr<ToneOutput> output) {
    release();
    m_output = std::move(output);
    m_output->setParent(nullptr);
    m_output->setVolume(m_volume);
    connect(m_output.get(), &ToneOutput::failed, this, [this](const QString& message) {
        // A failure that arrives after the user switched off has nothing left to stop.
        if (!m_playing)
            return;
        m_playing = false;
        Q_EMIT failed(message);
    });
    connect(m_output.get(), &ToneOutput::finished, this, [this] { m_playing = false; });
}

ToneOutput& WavePlayer::output() {
    if (!m_output)
        setOutput(std::make_unique<PulseOutput>());
    return *m_output;
}

} // namespace mirelda::platform
