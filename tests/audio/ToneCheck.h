#pragma once

#include "tests/audio/ToneAnalysis.h"

#include <QString>

class SinkRecorder;

// Judges a recorded stretch of a looped one-second tone file as the speedometer
// would need it: the right frequency, no dropout, the right level.
namespace tonecheck {

inline constexpr double kFrequencyTolerance = 0.0005; // relative, of the fitted frequency
inline constexpr double kLongestAllowedGap = 0.020;   // seconds of near-silence
// One period may differ this much from 1/f: 8-bit steps blur a crossing by a few
// samples at 44100 Hz, a dropout of a few milliseconds shifts it by far more.
inline constexpr double kPeriodTolerance = 0.01;
inline constexpr double kAmplitudeTolerance = 0.1;

struct Verdict {
    bool clean = false;
    QString detail; // what was measured, or what was wrong
};

// One window. `expectedAmplitude` <= 0 leaves the level unchecked. A window of
// two seconds or more must also repeat itself after one second (the file's length).
Verdict judge(analysis::Samples window, int rate, double frequency, double expectedAmplitude);

// Judges up to `attempts` consecutive windows of `seconds` from sample `from` on
// and is clean as soon as one is. Under heavy load the sound server itself falls
// behind now and then; a fault of ours shows in every window. The windows that
// failed are reported through qWarning.
Verdict awaitSteadyTone(SinkRecorder& rec, qsizetype from, double frequency,
                        double expectedAmplitude, double seconds = 2.0, int attempts = 3);

// A switch from `from` Hz to `to` Hz at sample `at`, with a second recorded after it: no
// quiet run over 2 ms, no step beyond the tones' own steepest ones, and the new tone under way
// within 0.3 s (how soon is the benchmark's figure). The detail says what was measured.
Verdict judgeSwitch(const SinkRecorder& rec, qsizetype at, int from, int to);

// After a stop at sample `from`: the line-out falls silent (a 10 ms block with an RMS below
// `limit`) within 5 s, and stays so until one second after the stop, or for half a second
// once silent, whichever is later. How soon it falls silent is the benchmark's figure: a loaded
// machine, under a sanitizer, can be slow to deliver the stop.
Verdict fallsSilent(SinkRecorder& rec, qsizetype from, double limit);

} // namespace tonecheck
