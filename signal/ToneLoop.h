#pragma once

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <span>

namespace mirelda::signal {

// One tone as an output loops it: the 8-bit unsigned mono samples at 11025 Hz of a tone
// image (toneSamples), held in memory.
struct LoopTone {
    QByteArray samples;
    int periods = 0; // whole periods in the data; 0 when it has none to keep in step with
};

// The first frame at or after `earliest` where a period of `tone` begins, the tone looping
// from frame `toneStart` on; `earliest` before `toneStart` counts from there.
std::int64_t joinFrame(const LoopTone& tone, std::int64_t toneStart, std::int64_t earliest);

// The frames an output hands its device, one after another, counted from the start of the
// stream: the looped tone, and from a join on the tone that replaces it. Plain arithmetic on
// frame numbers, one per stream, kept under the output's own lock.
class ToneLoop {
public:
    // Starts a stream: `tone` from frame 0, nothing written yet.
    void start(std::shared_ptr<const LoopTone> tone);
    // Ends it: nothing to write.
    void reset();

    bool active() const { return m_tone != nullptr; }
    std::int64_t written() const { return m_written; }
    // The tone the loop ends up in: the one that follows a pending join, else the one that
    // sounds. Null when not active.
    const LoopTone* tone() const { return m_next ? m_next.get() : m_tone.get(); }

    // Hands over to `tone` at the start of the sounding tone's first period at or after
    // `earliest`, the first frame the device will still take anew. Where that lies within
    // what is written, the write position moves back to it: the returned count of frames,
    // written before and now to be replaced, is written anew from there (an output that cannot
    // take back what it handed its device passes `written()`, and gets 0). Else the old tone
    // goes on up to the join, and `tone` follows from there; a later hand-over before that
    // point only replaces what follows.
    std::int64_t handOver(std::shared_ptr<const LoopTone> tone, std::int64_t earliest);

    // The next piece of the loop, at most `frames` long, ending at the tone's end or at a
    // join; the write position moves past it. Empty when not active or `frames` <= 0.
    std::span<const std::uint8_t> next(std::int64_t frames);

    // Takes `frames` of the loop, piece by piece, to `put(span)`, which answers whether it
    // took it; stops at the first refusal and says whether all went.
    template <class Put> bool write(std::int64_t frames, Put&& put) {
        while (frames > 0) {
            const std::span<const std::uint8_t> piece = next(frames);
            if (piece.empty() || !put(piece))
                return false;
            frames -= std::int64_t(piece.size());
        }
        return true;
    }

private:
    std::shared_ptr<const LoopTone> m_tone; // what sounds up to m_joinAt
    std::shared_ptr<const LoopTone> m_next; // what follows from m_joinAt on
    std::int64_t m_written = 0;             // frames written: the stream's write position
    std::int64_t m_toneStart = 0;           // frame where m_tone begins
    std::int64_t m_joinAt = 0;
};

} // namespace mirelda::signal
