#include "signal/ToneCache.h"

#include "signal/ToneFileError.h"
#include "signal/WaveFormat.h"

#include <QDir>
#include <QSaveFile>

namespace tone {

QString cacheDirPath(const QString& programDir) {
    return QDir(programDir).filePath(QStringLiteral("Sound"));
}

QString toneFilePath(const QString& programDir, std::int32_t frequency) {
    return cacheDirPath(programDir) + u'/' + QString::number(frequency) + QStringLiteral(".wav");
}

bool frequencyTooHigh(std::int32_t frequency) {
    return frequency > SampleRate * 0.6;
}

QString tooHighMessage(std::int32_t frequency) {
    return QStringLiteral("Sample rate of %1 is too Low to play a tone of %2Hz")
        .arg(QString::number(SampleRate), QString::number(frequency));
}

namespace {

[[noreturn]] void fail(const QString& path, const QString& reason) {
    const QString text = QStringLiteral("Die Tondatei %1 kann nicht geschrieben werden: %2")
                             .arg(QDir::toNativeSeparators(path), reason);
    throw ToneFileError(text.toStdString());
}

} // namespace

void writeToneFile(const QString& path, const QByteArray& image) {
    // QSaveFile writes into a temporary file beside the target and renames it
    // only on commit: an interrupted or failed write leaves no partial tone
    // file that the cache would later take as present.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(path, file.errorString());
    if (file.write(image) != image.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        fail(path, reason);
    }
    if (!file.commit())
        fail(path, file.errorString());
}

} // namespace tone
