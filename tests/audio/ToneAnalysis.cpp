/*
 * Reduces a span of 16-bit samples to a few figures. Frequency takes two stages: risingCrossings
 * turns samples into times, and the fit, median, loop and run functions work on those times alone,
 * so a caller can find the crossings once and reuse them. Level, quiet runs and steps come
 * straight from the samples. Nothing is kept between calls.
 */
#include "tests/audio/ToneAnalysis.h"

#include <algorithm>
#include <cmath>

namespace analysis {

namespace {

// Needs a non-empty span, as both iterators are dereferenced; callers test that first. A tone from
// -15616 to 15104 gives -256, so a constant offset does not shift the crossings.
double midLevel(Samples s) {
    const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
    return (double(*lo) + double(*hi)) / 2.0;
}

} // namespace

double amplitude(Samples s) {
    if (s.empty())
        return 0.0;
    const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
    return (double(*hi) - double(*lo)) / 2.0;
}

double rms(Samples s) {
    if (s.empty())
        return 0.0;
    double sum = 0.0;
    for (const std::int16_t v : s)
        sum += double(v) * double(v);
    return std::sqrt(sum / double(s.size()));
}

QList<double> risingCrossings(Samples s, int rate) {
    QList<double> times;
    if (s.size() < 2)
        return times;
    const double level = midLevel(s);
    const double hysteresis = amplitude(s) * 0.25;
    bool armed = false;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const double prev = s[i - 1] - level;
        const double cur = s[i] - level;
        // A flat span has no sample below its own level, so it never arms and yields no crossings.
        if (prev < -hysteresis)
            armed = true;
        if (armed && prev <= 0.0 && cur > 0.0) {
            // Here prev <= 0 < cur, so the divisor is positive. From -30 to 10 the fraction is
            // 0.75 of a sample.
            const double frac = -prev / (cur - prev);
            times.append((double(i - 1) + frac) / rate);
            armed = false;
        }
    }
    return times;
}

double fitFrequency(const QList<double>& crossings) {
    if (crossings.size() < 2)
        return 0.0;
    return double(crossings.size() - 1) / (crossings.last() - crossings.first());
}

double fitFrequency(Samples s, int rate) {
    return fitFrequency(risingCrossings(s, rate));
}

double dominantFrequency(const QList<double>& crossings) {
    if (crossings.size() < 2)
        return 0.0;
    QList<double> periods;
    for (qsizetype i = 1; i < crossings.size(); ++i)
        periods.append(crossings[i] - crossings[i - 1]);
    // With an even number of periods this is the upper of the middle two. Periods of 12.5, 12.5
    // and 40 ms give 80 Hz.
    const auto mid = periods.begin() + periods.size() / 2;
    std::nth_element(periods.begin(), mid, periods.end());
    return 1.0 / *mid;
}

// Fewer than two crossings give 0, the same as perfect periods; judge therefore tests the fitted
// frequency first.
double worstPeriodDeviation(const QList<double>& crossings, double frequency) {
    double worst = 0.0;
    for (qsizetype i = 1; i < crossings.size(); ++i) {
        const double period = crossings[i] - crossings[i - 1];
        worst = std::max(worst, std::abs(period * frequency - 1.0));
    }
    return worst;
}

double longestQuietRun(Samples s, int rate, double fraction) {
    if (s.empty())
        return 0.0;
    const double level = midLevel(s);
    const double limit = amplitude(s) * fraction;
    std::size_t run = 0;
    std::size_t longest = 0;
    for (const std::int16_t v : s) {
        // In a flat span the limit is 0 and each sample equals the level, so all of it counts as
        // quiet.
        run = std::abs(v - level) <= limit ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return double(longest) / rate;
}

double largestStep(Samples s) {
    double largest = 0.0;
    for (std::size_t i = 1; i < s.size(); ++i)
        largest = std::max(largest, std::abs(double(s[i]) - double(s[i - 1])));
    return largest;
}

double loopFrequency(const QList<double>& crossings, int periods) {
    double sum = 0.0;
    qsizetype count = 0;
    // The spans overlap: 240 crossings with 80 periods give 160 spans to average.
    for (qsizetype i = 0; i + periods < crossings.size(); ++i, ++count)
        sum += crossings[i + periods] - crossings[i];
    return count > 0 ? double(periods) * double(count) / sum : 0.0;
}

double runStart(const QList<double>& crossings, double frequency, int run) {
    int inRun = 0;
    for (qsizetype i = 1; i < crossings.size(); ++i) {
        const double period = crossings[i] - crossings[i - 1];
        inRun = std::abs(period * frequency - 1.0) < 0.02 ? inRun + 1 : 0;
        // The run's last period ends at crossing i, so the run began `run` crossings earlier: with
        // 3, a hit at i = 3 returns crossing 0.
        if (inRun == run)
            return crossings[i - run];
    }
    return -1.0;
}

} // namespace analysis
