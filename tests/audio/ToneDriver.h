/*
 * Couples a running tone script to a recording: a subclass launches the commands and passes each
 * output line to said() and the exit code to done(), and the test then asks waitFor() for the
 * moment of a line or finish() for the end. Both waits keep the event loop running, since the
 * process output and the recording arrive through it.
 */
#pragma once

#include "tests/audio/SinkRecorder.h"
#include "tests/windows/AwakeSink.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTest>

// Runs a tone script (tests/support/ToneScript.h) on an output under test and stamps each
// line it says with the recorder's clock as it comes.
class Driver {
public:
    explicit Driver(SinkRecorder& rec)
        : m_rec(rec) {}
    virtual ~Driver() = default;
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    virtual void run(const QStringList& commands) = 0;
    bool finished() const { return m_status >= 0; }
    int status() const { return m_status; }
    QStringList lines() const { return m_lines; }

    // Waits until the script says `line`; its moment on the recorder's clock, or -1.
    qint64 waitFor(const QString& line, int timeoutMs = 20000) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            // Matches the whole trimmed line and takes its first occurrence, so a line said twice
            // yields the earlier moment.
            if (const qsizetype i = m_lines.indexOf(line); i >= 0)
                return m_times[i];
            QTest::qWait(5);
        }
        return -1;
    }
    bool finish(int timeoutMs = 30000) {
        QElapsedTimer clock;
        clock.start();
        while (!finished() && clock.elapsed() < timeoutMs)
            QTest::qWait(5);
        return finished();
    }

protected:
    void said(const QString& line) {
        m_lines.append(line.trimmed());
        m_times.append(m_rec.now());
    }
    void done(int status) { m_status = status; }

private:
    SinkRecorder& m_rec;
    QStringList m_lines;
    QList<qint64> m_times;
    // Negative means still running, so finished() turns true only once done() has passed a status
    // of 0 or more.
    int m_status = -1;
};

// The Windows output, in the tone player under Wine.
class WineDriver final : public Driver {
public:
    explicit WineDriver(SinkRecorder& rec)
        : Driver(rec) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setProcessEnvironment(wineAudioEnvironment());
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            // One signal may bring several lines; an incomplete one stays buffered until its end
            // arrives.
            while (m_process.canReadLine())
                said(QString::fromUtf8(m_process.readLine()));
        });
        QObject::connect(&m_process, &QProcess::finished, [this](int status) { done(status); });
    }
    ~WineDriver() override {
        if (m_process.state() != QProcess::NotRunning) {
            // Ended here, while the base class that the finished handler calls into still exists.
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    void run(const QStringList& commands) override {
        m_process.start(QStringLiteral("wine"),
                        QStringList{qEnvironmentVariable("MIRELDA_WINE_TONE_PLAYER")} + commands);
    }

private:
    QProcess m_process;
};
