// The cache directory on Windows: not written yet. Its place is %LOCALAPPDATA%\Mirelda\Sound;
// the directory is to be opened once as a handle, each tone written to a temporary, put to
// the disk with FlushFileBuffers and moved into place with MoveFileExW. Until then every
// place is refused, so the output stays off with a message and nothing is written.

#include "signal/ToneDirectory.h"

#include <QDir>

namespace mirelda::signal {

QString userCacheDirPath() {
    QString base = qEnvironmentVariable("LOCALAPPDATA");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/AppData/Local");
    return QDir::cleanPath(base + QStringLiteral("/Mirelda/Sound"));
}

OpenedDirectory openPrivateDirectory(const QString& dir, int /*ownLevels*/) {
    return {nullptr, QDir::cleanPath(dir), std::make_error_code(std::errc::function_not_supported)};
}

} // namespace mirelda::signal
