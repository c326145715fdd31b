#pragma once

#include <chrono>
#include <cstdint>

namespace mirelda::signal {

// The waits no output may leave without a bound: for its stream to come up, and, while it
// plays, for the device to go on taking the tone. A frozen server or a device that went away
// without a word would otherwise leave the output lit and silent. Plain bookkeeping on the
// times the output hands in; the output arms its own timer for deadline().
class StreamWatch {
public:
    using Clock = std::chrono::steady_clock;

    // How long a stream may take to come up, and how long, once up, the device may take
    // nothing of the tone.
    static constexpr std::chrono::milliseconds kConnectLimit{2000};
    static constexpr std::chrono::milliseconds kStallLimit{2000};

    enum class Verdict {
        Waiting,  // nothing is due yet, or nothing is watched
        NoAnswer, // the stream did not come up in time
        Stalled,  // it came up and then stopped taking the tone
    };

    explicit StreamWatch(std::chrono::milliseconds stallLimit = kStallLimit)
        : m_stallLimit(stallLimit) {}

    // A stream is being opened.
    void opening(Clock::time_point now);
    // It is up, or the device took more of the tone: `position` counts the frames it took,
    // and a position that moved is progress.
    void progress(std::int64_t position, Clock::time_point now);
    // Nothing to watch any more.
    void stop() { m_state = State::Idle; }

    bool watching() const { return m_state != State::Idle; }
    // When the verdict may change if nothing else happens; meaningful while watching.
    Clock::time_point deadline() const;
    // What the waits say at `now`, the device at `position`.
    Verdict verdict(std::int64_t position, Clock::time_point now);

private:
    enum class State { Idle, Opening, Playing };
    State m_state = State::Idle;
    std::chrono::milliseconds m_stallLimit;
    Clock::time_point m_since{};
    std::int64_t m_position = 0;
};

} // namespace mirelda::signal
