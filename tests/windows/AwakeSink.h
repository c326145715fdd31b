#pragma once

#include <QProcess>
#include <QProcessEnvironment>

// The environment for Wine's programs that play. Wine's audio driver keeps only 30 ms at the
// sound server, fed by threads inside the program's process: on a loaded test machine they
// fall behind and the server fills in silence that no Windows machine would make (its audio
// engine is a service of its own). 100 ms, the output's own buffer, keeps the machine's load
// out of what the tests measure.
inline QProcessEnvironment wineAudioEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_LATENCY_MSEC"), QStringLiteral("100"));
    return env;
}

// A silent low-latency stream on the private server's null sink while it lives. Left alone,
// the null sink idles at a latency of seconds and takes no data from Wine's driver for over
// a second after a stream starts, so the first part of every tone would be lost to the
// set-up, not to the program.
class AwakeSink {
public:
    AwakeSink() {
        m_pacat.start(QStringLiteral("pacat"),
                      {QStringLiteral("--latency-msec=20"), QStringLiteral("/dev/zero")});
    }
    ~AwakeSink() {
        m_pacat.kill();
        m_pacat.waitForFinished();
    }
    AwakeSink(const AwakeSink&) = delete;
    AwakeSink& operator=(const AwakeSink&) = delete;
    bool started() { return m_pacat.waitForStarted(); }

private:
    QProcess m_pacat;
};
