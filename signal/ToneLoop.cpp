/*
 * Hands out a looped tone in successive slices and changes to another tone at a period start.
 * Positions are frames on one running count, which start() sets back to zero. handOver() either
 * swaps the new tone in at once or parks it until next() has handed out everything up to the join.
 */
#include "signal/ToneLoop.h"

#include "signal/ToneSeam.h"

#include <algorithm>

namespace mirelda::signal {

std::int64_t joinFrame(const LoopTone& tone, std::int64_t toneStart, std::int64_t earliest) {
    const auto frames = std::int64_t(tone.samples.size());
    const std::int64_t into = std::max<std::int64_t>(earliest - toneStart, 0);
    if (frames == 0)
        return toneStart + into;
    // With 100 frames, a start of 0 and an earliest of 250, two whole loops give 200 and the
    // period start is sought from frame 50.
    return toneStart + into / frames * frames +
           nextPeriodStart(frames, tone.periods, into % frames);
}

void ToneLoop::start(std::shared_ptr<const LoopTone> tone) {
    m_tone = std::move(tone);
    m_next.reset();
    m_written = 0;
    m_toneStart = 0;
    m_joinAt = 0;
}

void ToneLoop::reset() {
    start(nullptr);
}

std::int64_t ToneLoop::handOver(std::shared_ptr<const LoopTone> tone, std::int64_t earliest) {
    if (!m_tone) {
        start(std::move(tone));
        return 0;
    }
    if (m_next) { // a join is set already, beyond what is written: it stands
        m_next = std::move(tone);
        return 0;
    }
    if (m_written == 0) { // nothing handed over yet: the new tone is simply the one
        m_tone = std::move(tone);
        return 0;
    }
    const std::int64_t join =
        joinFrame(*m_tone, m_toneStart, std::clamp(earliest, m_toneStart, m_written));
    if (join >= m_written) {
        m_next = std::move(tone);
        m_joinAt = join;
        return 0;
    }
    // With 1000 written and a join at 960, 40 is returned and the count goes back to 960.
    const std::int64_t replaced = m_written - join;
    m_tone = std::move(tone);
    m_toneStart = join;
    m_written = join;
    return replaced;
}

std::span<const std::uint8_t> ToneLoop::next(std::int64_t frames) {
    if (m_next && m_written == m_joinAt) {
        m_tone = std::move(m_next);
        m_toneStart = m_written;
    }
    if (!m_tone || frames <= 0 || m_tone->samples.isEmpty())
        return {};
    const auto total = std::int64_t(m_tone->samples.size());
    const std::int64_t at = (m_written - m_toneStart) % total;
    std::int64_t n = std::min(frames, total - at);
    // Stopping at the join keeps m_written from stepping over it; the equality test above would
    // then never swap the tones.
    if (m_next)
        n = std::min(n, m_joinAt - m_written);
    m_written += n;
    const auto* data = reinterpret_cast<const std::uint8_t*>(m_tone->samples.constData());
    return {data + at, static_cast<std::size_t>(n)};
}

} // namespace mirelda::signal
