/*
 * Turns the figures from the analysis functions into pass or fail verdicts that carry their
 * measurements as text. judge works on a finished window, and awaitSteadyTone feeds it one window
 * after another as the recording grows. awaitSteadyTone and fallsSilent run the recorder's event
 * loop until their samples are there; judgeSwitch only reads, so its caller must first wait for
 * the second after the switch. Positions are sample indices into the recorder's list.
 */
#include "tests/audio/ToneCheck.h"

#include "tests/audio/SinkRecorder.h"

#include <QDeadlineTimer>
#include <QDebug>

#include <algorithm>
#include <cmath>

namespace tonecheck {

using analysis::slice;

// The checks run in order and the first failure names the verdict, with all the measurements
// appended.
Verdict judge(analysis::Samples window, int rate, double frequency, double expectedAmplitude) {
    const QList<double> crossings = analysis::risingCrossings(window, rate);
    const double fitted = analysis::fitFrequency(crossings);
    const double worst = analysis::worstPeriodDeviation(crossings, frequency);
    const double gap = analysis::longestQuietRun(window, rate);
    const double amp = analysis::amplitude(window);
    const QString measured = QString("fitted %1 Hz (want %2), worst period off by %3 %, longest "
                                     "quiet run %4 ms, amplitude %5")
                                 .arg(fitted, 0, 'f', 5)
                                 .arg(frequency)
                                 .arg(worst * 100, 0, 'f', 2)
                                 .arg(gap * 1000, 0, 'f', 1)
                                 .arg(amp, 0, 'f', 0);
    auto fail = [&](const QString& what) { return Verdict{false, what + ": " + measured}; };

    // Silence has no crossings and a fitted frequency of 0, which is off by 1 and fails here,
    // before its period deviation of 0 could pass. The negated comparison also rejects NaN.
    if (!(std::abs(fitted / frequency - 1.0) < kFrequencyTolerance))
        return fail("wrong frequency");
    if (worst >= kPeriodTolerance)
        return fail("uneven periods");
    if (gap >= kLongestAllowedGap)
        return fail("silent gap");
    // With 7680 expected, amplitudes between 6912 and 8448 pass.
    if (expectedAmplitude > 0 && std::abs(amp / expectedAmplitude - 1.0) >= kAmplitudeTolerance)
        return fail(QString("wrong level (want %1)").arg(expectedAmplitude, 0, 'f', 0));
    // The loop plays the same second again, sample for sample.
    if (window.size() >= 2 * std::size_t(rate)) {
        // The margin scales with the measured level: 307.2 at amplitude 15360. A window of exactly
        // two seconds has 88200 samples, so i + rate ends at its last one, 88199.
        const double limit = amp * 0.02;
        for (std::size_t i = 0; i < std::size_t(rate); ++i) {
            if (std::abs(window[i] - window[i + rate]) > limit)
                return fail(QString("differs from one second earlier at sample %1").arg(i));
        }
    }
    return {true, measured};
}

Verdict awaitSteadyTone(SinkRecorder& rec, qsizetype from, double frequency,
                        double expectedAmplitude, double seconds, int attempts) {
    const auto length = qsizetype(seconds * SinkRecorder::kRate);
    Verdict verdict{false, "nothing recorded"};
    // Each retry starts where the failed window ended, so no sample is judged twice: with
    // two-second windows the third begins four seconds after the first.
    for (int i = 0; i < attempts; ++i, from += length) {
        const qsizetype missing = from + length - rec.size();
        if (missing > 0 && !rec.waitForSamples(missing))
            return {false, "the recorder stopped delivering samples"};
        // Built after the wait, because arriving samples can make the list move its storage.
        // Unlike slice this does not clamp, so `from` must not be negative.
        const analysis::Samples window{rec.samples().constData() + from, std::size_t(length)};
        verdict = judge(window, SinkRecorder::kRate, frequency, expectedAmplitude);
        if (verdict.clean)
            return verdict;
        qWarning().noquote() << "window" << i + 1 << "of" << attempts
                             << "not clean:" << verdict.detail;
    }
    return verdict;
}

Verdict judgeSwitch(const SinkRecorder& rec, qsizetype at, int from, int to) {
    constexpr qsizetype kRate = SinkRecorder::kRate;
    // Covers 0.25 s before the switch to 0.75 s after it. The reference stretches below lie
    // outside the first part and well after the switch, from -0.5 to -0.25 s and from 0.5 to 1 s;
    // both are needed, since either tone may be the faster.
    const analysis::Samples seam = slice(rec.samples(), at - kRate / 4, kRate);
    // A 20 Hz sine stays within 5 % of its amplitude around the level for about 0.8 ms per
    // crossing, so the 2 ms limit leaves room for slow tones.
    const double quiet = analysis::longestQuietRun(seam, kRate, 0.05);
    // No jump: no step between two samples beyond the faster tone's own steepest one.
    const double steady =
        std::max(analysis::largestStep(slice(rec.samples(), at - kRate / 2, kRate / 4)),
                 analysis::largestStep(slice(rec.samples(), at + kRate / 2, kRate / 2)));
    const double step = analysis::largestStep(seam);
    // With equal frequencies the old tone would match as well, so the start is not measured and 0
    // passes. Otherwise it counts from the switch, and -1 (shown as -1000 ms) fails below.
    const double start =
        from == to ? 0.0
                   : analysis::runStart(
                         analysis::risingCrossings(slice(rec.samples(), at, kRate), kRate), to);
    const QString detail = QStringLiteral("%1 Hz after %2 ms, longest quiet run %3 ms, step %4 "
                                          "(tones %5)")
                               .arg(to)
                               .arg(start * 1000, 0, 'f', 1)
                               .arg(quiet * 1000, 0, 'f', 2)
                               .arg(step)
                               .arg(steady);
    // Where the tones step by 256, one 8-bit level, the limit is 371.2, so a jump of two levels
    // fails.
    return {quiet <= 0.002 && step <= steady * 1.2 + 64 && start >= 0 && start <= 0.3, detail};
}

Verdict fallsSilent(SinkRecorder& rec, qsizetype from, double limit) {
    constexpr qsizetype kBlock = SinkRecorder::kRate / 100;
    constexpr qsizetype kRate = SinkRecorder::kRate;
    const QString sounding = QStringLiteral("still sounding 5 s after the stop");
    const QDeadlineTimer deadline(5000);
    qsizetype silentFrom = -1;
    // Blocks of 441 samples advance by 110, about 2.5 ms, so they overlap and place the start of
    // the silence more finely than whole blocks would.
    for (qsizetype i = from; silentFrom < 0; i += kBlock / 4) {
        // All waits share one deadline, so many short waits cannot add up to more than 5 s.
        if (rec.size() < i + kBlock &&
            !rec.waitForSamples(i + kBlock - rec.size(), int(deadline.remainingTime())))
            return {false, sounding};
        if (analysis::rms(slice(rec.samples(), i, kBlock)) < limit)
            silentFrom = i;
        else if (deadline.hasExpired())
            return {false, sounding};
    }
    // Silence after 0.2 s is followed until 1 s after the stop, silence after 0.8 s until 1.3 s.
    const qsizetype until = std::max(from + kRate, silentFrom + kRate / 2);
    if (!rec.waitForSamples(until - rec.size()))
        return {false, QStringLiteral("the recording stopped")};
    const double rest = analysis::rms(slice(rec.samples(), silentFrom, until - silentFrom));
    const QString detail = QStringLiteral("RMS %1 after falling silent %2 ms after the stop")
                               .arg(rest)
                               .arg((silentFrom - from) * 1000 / kRate);
    return {rest < limit, detail};
}

} // namespace tonecheck
