#pragma once

#include <QByteArray>

#include <cstdint>

namespace mirelda::signal {

// Where a looped tone may hand over to another without a step in the waveform: at
// the start of one of its periods. Every tone file holds whole periods and begins at
// phase 0, so the n-sample tone of p periods begins a period at ceil(k × n / p).

// Number of periods in a tone's 8-bit unsigned mono samples (toneSamples): its rising
// crossings of the middle level, counted around the loop. 0 when the tone never rises.
int countPeriods(const QByteArray& samples);

// The first frame at or after `from` (0 <= from <= frames) where one of the `periods`
// equal periods of a `frames`-frame tone begins; `frames` (the start of the next loop)
// when none is left. Any frame is a start when periods <= 0.
std::int64_t nextPeriodStart(std::int64_t frames, int periods, std::int64_t from);

} // namespace mirelda::signal
