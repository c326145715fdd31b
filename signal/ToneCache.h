#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace tone {

// The cache directory beside the program and the tone file of a frequency in it.
QString cacheDirPath(const QString& programDir);
QString toneFilePath(const QString& programDir, std::int32_t frequency);

// The highest frequency the sample rate can carry (SampleRate × 0.6).
bool frequencyTooHigh(std::int32_t frequency);
// "Sample rate of 11025 is too Low to play a tone of 6616Hz"
QString tooHighMessage(std::int32_t frequency);

// Writes `image` to `path` atomically (temporary file, then rename), so a failed
// write never leaves a partial file. Throws ToneFileError naming the file and
// the operating system's reason.
void writeToneFile(const QString& path, const QByteArray& image);

} // namespace tone
