#pragma once

#include <cstdint>

namespace mirelda::signal {

// Constants of every tone file.
inline constexpr std::uint16_t Mono = 1;
inline constexpr std::int32_t SampleRate = 11025;
inline constexpr char RiffId[4] = {'R', 'I', 'F', 'F'};
inline constexpr char RiffType[4] = {'W', 'A', 'V', 'E'};
inline constexpr char FmtChunkId[4] = {'f', 'm', 't', ' '};
inline constexpr char DataChunkId[4] = {'d', 'a', 't', 'a'};
// wFormatTag of plain integer PCM, the only format written or read.
inline constexpr std::uint16_t PcmFormatTag = 1;

} // namespace mirelda::signal
