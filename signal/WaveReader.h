#pragma once

#include <QByteArray>

#include <optional>

namespace mirelda::signal {

// The PCM payload of a WAVE file, as the player hands it to the sound device.
struct PcmWave {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    QByteArray samples;
};

// Reads a RIFF/WAVE PCM image; empty for anything else, anything damaged, or a
// file without a single whole sample frame (nothing to play). A trailing partial
// frame is dropped.
std::optional<PcmWave> readPcmWave(const QByteArray& file);

} // namespace mirelda::signal
