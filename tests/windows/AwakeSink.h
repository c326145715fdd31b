#pragma once

#include <QProcess>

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
