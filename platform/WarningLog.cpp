/*
 * Copies Qt messages of warning level and above into a size-limited log file, and passes messages
 * of every level on to the handler installed before. installWarningLog sets the path and hooks
 * keep into Qt; keep builds the line and appendWarningLine writes it. One mutex guards both the
 * path and the file work.
 */
#include "platform/WarningLog.h"

#include "signal/ToneDirectory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

using namespace Qt::StringLiterals;

namespace mirelda::platform {

namespace {

std::mutex mutex; // one writer at a time: the window's thread, the tone cache's, the sound's
QString logFile;
QtMessageHandler previous = nullptr;

const char* typeName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "message";
}

void keep(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // What the file's own handling might say must not come round again.
    thread_local bool inside = false;
    // The flag is per thread: a warning Qt raises during the write would otherwise re-enter and
    // lock a mutex this thread already holds.
    if (type != QtDebugMsg && type != QtInfoMsg && !inside) {
        inside = true;
        QString file;
        {
            // Released before appendWarningLine, which takes the same non-recursive mutex.
            const std::lock_guard lock(mutex);
            file = logFile;
        }
        const QString category = QString::fromLatin1(context.category ? context.category : "");
        appendWarningLine(file, QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + u' ' +
                                    QLatin1StringView(typeName(type)) + u' ' + category + u": "_s +
                                    message);
        inside = false;
    }
    if (previous)
        previous(type, context, message);
}

} // namespace

QString warningLogPath() {
    // The folder of the user's tone cache is the program's own: Sound's parent.
    return QFileInfo(signal::userCacheDirPath().text()).dir().filePath(u"mirelda.log"_s);
}

void appendWarningLine(const QString& file, const QString& line, qint64 limit) {
    QByteArray bytes = line.toUtf8();
    bytes.truncate(limit - 1);
    bytes += '\n';
    const std::lock_guard lock(mutex);
    const QFileInfo info(file);
    if (!QDir().mkpath(info.absolutePath()))
        return;
    // With a limit of 1000, a file of 950 bytes and a line of 60 rotate first; 940 and 60 still
    // fit.
    if (info.exists() && info.size() + bytes.size() > limit) {
        const QString older = file + u".1"_s;
        // QFile::rename does not overwrite, so the older copy goes first.
        QFile::remove(older);
        if (!QFile::rename(file, older))
            QFile::remove(file);
    }
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Append))
        out.write(bytes);
}

QtMessageHandler installWarningLog(const QString& file) {
    {
        // Set before the hook, so the first message already finds its path.
        const std::lock_guard lock(mutex);
        logFile = file;
    }
    const QtMessageHandler before = qInstallMessageHandler(keep);
    previous = before;
    return before;
}

} // namespace mirelda::platform
