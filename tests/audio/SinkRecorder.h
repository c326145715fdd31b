#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>

#include <cstdint>

// Records the null sink's monitor, the line-out as the motorcycle hears it, as
// 16-bit samples of the left channel (the tip of the jack) at 44100 Hz through parec:
// taking one channel avoids each server's own mix of two into one. Each arrival of data is stamped
// with the recorder's clock, so a moment (a play() call) can be mapped to a
// sample index.
class SinkRecorder : public QObject {
    Q_OBJECT
public:
    static constexpr int kRate = 44100;

    explicit SinkRecorder(QObject* parent = nullptr);
    ~SinkRecorder() override;

    // Starts parec and waits up to `timeoutMs` for its first data (it may take
    // a while to deliver). Returns false with a reason in error().
    bool start(int timeoutMs = 5000);
    void stop();
    QString error() const { return m_error; }

    // The recorder's clock in nanoseconds; samples and moments share it.
    qint64 now() const { return m_clock.nsecsElapsed(); }

    // Runs the event loop until `count` samples have arrived after index `from`.
    bool waitForSamples(qsizetype count, int timeoutMs = 10000);
    // Runs the event loop until a sample beyond `threshold` arrives at or after
    // `from`; its index, or -1 on timeout.
    qsizetype waitForSound(qsizetype from, int threshold, int timeoutMs = 5000);
    // Index of the first sample that arrived after the moment `t` (from now()).
    qsizetype indexAt(qint64 t) const;
    // Estimated moment at which sample `index` reached the monitor.
    qint64 timeOf(qsizetype index) const;

    const QList<std::int16_t>& samples() const { return m_samples; }
    qsizetype size() const { return m_samples.size(); }

private:
    void readAvailable();

    struct Arrival {
        qint64 time;   // ns on m_clock
        qsizetype end; // sample count after this chunk
    };

    QProcess m_parec;
    QElapsedTimer m_clock;
    QList<std::int16_t> m_samples;
    QList<Arrival> m_arrivals;
    QByteArray m_pending; // a trailing partial frame
    QString m_error;
};
