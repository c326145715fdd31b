#pragma once

#include <QList>

#include <algorithm>
#include <cstdint>
#include <span>

// What the recorded line-out says about a tone: frequency, gaps, loudness.
namespace analysis {

using Samples = std::span<const std::int16_t>;

// `count` recorded samples from `from` on, cut to what was recorded.
inline Samples slice(const QList<std::int16_t>& s, qsizetype from, qsizetype count) {
    from = std::clamp<qsizetype>(from, 0, s.size());
    count = std::clamp<qsizetype>(count, 0, s.size() - from);
    return {s.constData() + from, static_cast<std::size_t>(count)};
}

// Half the distance from the lowest to the highest sample.
double amplitude(Samples s);
// Root mean square about zero.
double rms(Samples s);

// Times in seconds (from the first sample) of the rising crossings of the level
// halfway between the extremes, linearly interpolated between samples. A crossing
// counts only after the signal has been well below the level, so that ripple
// near the level is not taken for a period.
QList<double> risingCrossings(Samples s, int rate);

// Frequency from the crossings: (crossings - 1) / (t_last - t_first); 0 with
// fewer than two crossings.
double fitFrequency(const QList<double>& crossings);
double fitFrequency(Samples s, int rate);

// 1 / the median period: the tone that dominates a stretch, whatever a glitch
// or two does to single periods; 0 with fewer than two crossings.
double dominantFrequency(const QList<double>& crossings);

// Largest relative deviation of one period (crossing to crossing) from 1/f.
double worstPeriodDeviation(const QList<double>& crossings, double frequency);

// Longest run, in seconds, of samples within `fraction` × amplitude of the level
// halfway between the extremes: a dropout shows as a long quiet run.
double longestQuietRun(Samples s, int rate, double fraction = 0.1);

// Largest difference between neighbouring samples: a step in the waveform shows here.
double largestStep(Samples s);

// Frequency from crossings `periods` apart, the number of periods in one loop of a tone
// file: those crossings lie at the same place of the file, so the loop's own rounding
// cancels and only the clock's rate is left. 0 when the stretch is shorter than a loop.
double loopFrequency(const QList<double>& crossings, int periods);

// The first crossing from which `run` periods in a row last 1/frequency within 2 %; -1
// when there is none.
double runStart(const QList<double>& crossings, double frequency, int run = 3);

} // namespace analysis
