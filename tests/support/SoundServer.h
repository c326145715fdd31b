#pragma once

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QTest>

// The real-audio tests play through the sound server that PULSE_SERVER names and record
// its null sink with parec.
inline QString soundServerMissing() {
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return QStringLiteral("PULSE_SERVER is not set: run under tools/with-pulse");
    if (QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty())
        return QStringLiteral("parec is not installed (package pulseaudio-utils)");
    return {};
}

// tools/test needs every real-audio test to run; elsewhere a missing server skips them.
#define REQUIRE_SOUND_SERVER()                                                                     \
    do {                                                                                           \
        if (const QString reason = soundServerMissing(); !reason.isEmpty()) {                      \
            if (qEnvironmentVariableIntValue("MIRELDA_REQUIRE_SOUND_SERVER") == 1)                 \
                QFAIL(qPrintable(reason));                                                         \
            QSKIP(qPrintable(reason));                                                             \
        }                                                                                          \
    } while (false)

// Points PULSE_SERVER of this process at another address while it lives, and back
// afterwards, also when a check fails half-way: the next test finds the server again.
class ServerAddress {
public:
    explicit ServerAddress(const QString& socketPath)
        : m_saved(qgetenv("PULSE_SERVER"))
        , m_wasSet(qEnvironmentVariableIsSet("PULSE_SERVER")) {
        qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(socketPath));
    }
    ~ServerAddress() {
        if (m_wasSet)
            qputenv("PULSE_SERVER", m_saved);
        else
            qunsetenv("PULSE_SERVER");
    }
    ServerAddress(const ServerAddress&) = delete;
    ServerAddress& operator=(const ServerAddress&) = delete;

private:
    QByteArray m_saved;
    bool m_wasSet;
};
