#include "tests/audio/SinkRecorder.h"

#include <QDeadlineTimer>
#include <QTest>

#include <algorithm>
#include <cstdlib>

namespace {

bool onPipeWire() {
    QProcess pactl;
    pactl.start("pactl", {"info"});
    return pactl.waitForFinished(5000) && pactl.readAllStandardOutput().contains("PipeWire");
}

} // namespace

SinkRecorder::SinkRecorder(QObject* parent)
    : QObject(parent) {
    m_clock.start();
    connect(&m_parec, &QProcess::readyReadStandardOutput, this, &SinkRecorder::readAvailable);
}

SinkRecorder::~SinkRecorder() {
    stop();
}

bool SinkRecorder::start(int timeoutMs) {
    // The fragment sets how closely the recording follows the sink, differently on each
    // server. PulseAudio's null sink renders ahead by about the fragment and rewinds for
    // a join, after the monitor has passed on part of what it rendered: 5 ms keeps the
    // monitor as true as a line-out. PipeWire makes the fragment the whole graph's cycle
    // instead, and 5 ms cycles, missed now and then by a server without real-time
    // scheduling, dropped whole cycles of every stream: 25 ms keeps its usual cycle.
    const int fragmentMs = onPipeWire() ? 25 : 5;
    m_parec.start("parec", {"-d", "nullsink.monitor", "--raw", "--format=s16le", "--rate=44100",
                            "--channels=2", QString("--latency-msec=%1").arg(fragmentMs)});
    if (!m_parec.waitForStarted(3000)) {
        m_error = "parec did not start: " + m_parec.errorString();
        return false;
    }
    if (!waitForSamples(1, timeoutMs)) {
        m_error = QString("parec delivered no data within %1 ms: %2")
                      .arg(timeoutMs)
                      .arg(QString::fromLocal8Bit(m_parec.readAllStandardError()).trimmed());
        stop();
        return false;
    }
    return true;
}

void SinkRecorder::stop() {
    if (m_parec.state() == QProcess::NotRunning)
        return;
    m_parec.terminate();
    if (!m_parec.waitForFinished(2000)) {
        m_parec.kill();
        m_parec.waitForFinished(2000);
    }
}

void SinkRecorder::readAvailable() {
    QByteArray bytes = m_pending + m_parec.readAllStandardOutput();
    const qsizetype whole = bytes.size() / 4 * 4;
    m_pending = bytes.mid(whole);
    if (whole == 0)
        return;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    m_samples.reserve(m_samples.size() + whole / 4);
    for (qsizetype i = 0; i < whole; i += 4) // the left channel of each frame
        m_samples.append(static_cast<std::int16_t>(p[i] | (p[i + 1] << 8)));
    m_arrivals.append({now(), m_samples.size()});
}

bool SinkRecorder::waitForSamples(qsizetype count, int timeoutMs) {
    const qsizetype target = m_samples.size() + count;
    QDeadlineTimer deadline(timeoutMs);
    while (m_samples.size() < target && !deadline.hasExpired()) {
        if (m_parec.state() == QProcess::NotRunning)
            return false;
        QTest::qWait(5);
    }
    return m_samples.size() >= target;
}

qsizetype SinkRecorder::waitForSound(qsizetype from, int threshold, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    qsizetype i = from;
    for (;;) {
        for (; i < m_samples.size(); ++i) {
            if (std::abs(int(m_samples[i])) > threshold)
                return i;
        }
        if (deadline.hasExpired() || m_parec.state() == QProcess::NotRunning)
            return -1;
        QTest::qWait(2);
    }
}

qsizetype SinkRecorder::indexAt(qint64 t) const {
    qsizetype index = 0;
    for (const Arrival& a : m_arrivals) {
        if (a.time > t)
            break;
        index = a.end;
    }
    return index;
}

qint64 SinkRecorder::timeOf(qsizetype index) const {
    // The chunk holding the sample arrived at a.time; the samples behind it in
    // that chunk were produced after it.
    const auto it = std::find_if(m_arrivals.cbegin(), m_arrivals.cend(),
                                 [index](const Arrival& a) { return a.end > index; });
    if (it == m_arrivals.cend())
        return now();
    return it->time - (it->end - 1 - index) * 1'000'000'000LL / kRate;
}
