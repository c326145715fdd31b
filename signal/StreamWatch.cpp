/*
 * Times one stream by a single stamp, m_since, which opening, coming up and each moved position
 * reset.
 */
#include "signal/StreamWatch.h"

namespace mirelda::signal {

void StreamWatch::opening(Clock::time_point now) {
    m_state = State::Opening;
    m_since = now;
}

void StreamWatch::progress(std::int64_t position, Clock::time_point now) {
    // An unmoved position keeps the old stamp, so stall time adds up across calls; the first call
    // after opening passes whatever the position.
    if (m_state == State::Playing && position == m_position)
        return;
    m_state = State::Playing;
    m_position = position;
    m_since = now;
}

StreamWatch::Clock::time_point StreamWatch::deadline() const {
    return m_since + (m_state == State::Opening ? kConnectLimit : m_stallLimit);
}

StreamWatch::Verdict StreamWatch::verdict(std::int64_t position, Clock::time_point now) {
    if (m_state == State::Idle)
        return Verdict::Waiting;
    // Taken in before the deadline is tested, so a late check that finds the position moved
    // restarts the wait instead of reporting a stall.
    if (m_state == State::Playing)
        progress(position, now);
    if (now < deadline())
        return Verdict::Waiting;
    const Verdict verdict = m_state == State::Opening ? Verdict::NoAnswer : Verdict::Stalled;
    m_state = State::Idle; // one verdict per stream
    return verdict;
}

} // namespace mirelda::signal
