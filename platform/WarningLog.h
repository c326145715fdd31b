#pragma once

#include <QString>
#include <QtGlobal>

namespace mirelda::platform {

// A window program on Windows has no console: what it warns of would go nowhere a user sees.
// So the warnings (and worse) go also into a small file of the user's, where a rider can find
// them and send them on. Bounded: once a line would take it past `kWarningLogLimit`, the file
// becomes "<name>.1" (the one before that goes) and a new one is begun.
inline constexpr qint64 kWarningLogLimit = qint64{64} * 1024;

// %LOCALAPPDATA%\Mirelda\mirelda.log on Windows, beside the user's tone cache.
QString warningLogPath();

// Appends one line to `file`, made with its folder when missing, turning it over first as
// above. Any thread; failures are ignored: a log that cannot be kept must not cost the tone.
void appendWarningLine(const QString& file, const QString& line, qint64 limit = kWarningLogLimit);

// Keeps every warning, critical and fatal message in `file` from now on; each goes on to the
// handler that was there before, which is returned.
QtMessageHandler installWarningLog(const QString& file);

} // namespace mirelda::platform
