#include "signal/ToneSeam.h"

#include <algorithm>

namespace mirelda::signal {

int countPeriods(const QByteArray& samples) {
    if (samples.size() < 2)
        return 0;
    const auto* v = reinterpret_cast<const unsigned char*>(samples.constData());
    const auto [lo, hi] = std::minmax_element(v, v + samples.size());
    // Crossing the level halfway between the extremes: a step from at or below it to
    // above it. Quantised sines are monotonic near that level, so each period counts once.
    const int twiceMid = int(*lo) + int(*hi);
    int periods = 0;
    int previous = v[samples.size() - 1];
    for (qsizetype i = 0; i < samples.size(); ++i) {
        const int value = v[i];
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
