#pragma once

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
