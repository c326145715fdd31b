#include "signal/ToneSeam.h"

#include <algorithm>
#include <vector>

namespace mirelda::signal {

namespace {

std::vector<int> firstChannel(const QByteArray& samples, int channels, int bitsPerSample) {
    std::vector<int> values;
    if (channels < 1 || (bitsPerSample != 8 && bitsPerSample != 16))
        return values;
    const auto* bytes = reinterpret_cast<const unsigned char*>(samples.constData());
    const qsizetype frameSize = qsizetype(channels) * bitsPerSample / 8;
    const qsizetype frames = samples.size() / frameSize;
    values.reserve(static_cast<std::size_t>(frames));
    for (qsizetype i = 0; i < frames; ++i) {
        const unsigned char* p = bytes + i * frameSize;
        values.push_back(bitsPerSample == 8 ? int(p[0]) : int(std::int16_t(p[0] | (p[1] << 8))));
    }
    return values;
}

} // namespace

int countPeriods(const QByteArray& samples, int channels, int bitsPerSample) {
    const std::vector<int> v = firstChannel(samples, channels, bitsPerSample);
    if (v.size() < 2)
        return 0;
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    // Crossing the level halfway between the extremes: a step from at or below it to
    // above it. Quantised sines are monotonic near that level, so each period counts once.
    const int twiceMid = *lo + *hi;
    int periods = 0;
    int previous = v.back();
    for (const int value : v) {
        if (2 * previous <= twiceMid && 2 * value > twiceMid)
            ++periods;
        previous = value;
    }
    return periods;
}

std::int64_t nextPeriodStart(std::int64_t frames, int periods, std::int64_t from) {
    if (periods <= 0 || from <= 0)
        return std::max<std::int64_t>(from, 0);
    // The smallest k with ceil(k × frames / periods) >= from.
    const std::int64_t k = (from - 1) * periods / frames + 1;
    if (k >= periods)
        return frames;
    return (k * frames + periods - 1) / periods;
}

} // namespace mirelda::signal
