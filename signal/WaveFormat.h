#pragma once

#include <cstdint>

namespace mirelda::signal {

// The WAVE layout of every tone file, the one written and the only one read: RIFF/WAVE,
// plain integer PCM, 8-bit unsigned, mono, 11025 Hz, an 18-byte format record (the
// extension size field 0), the data chunk's samples right after the 46 header bytes up to
// the end of the file, no pad byte. Every field little-endian.
inline constexpr std::uint16_t kPcmFormatTag = 1;
inline constexpr std::uint16_t kMono = 1;
inline constexpr std::int32_t kSampleRate = 11025;
inline constexpr std::uint16_t kBitsPerSample = 8;
inline constexpr std::uint16_t kBlockAlign = kMono * kBitsPerSample / 8; // bytes per frame
inline constexpr std::uint32_t kFmtRecordSize = 18;

inline constexpr char kRiffId[4] = {'R', 'I', 'F', 'F'};
inline constexpr char kRiffType[4] = {'W', 'A', 'V', 'E'};
inline constexpr char kFmtChunkId[4] = {'f', 'm', 't', ' '};
inline constexpr char kDataChunkId[4] = {'d', 'a', 't', 'a'};

// Where each header field starts.
inline constexpr int kRiffIdOffset = 0;
inline constexpr int kRiffSizeOffset = 4;
inline constexpr int kRiffTypeOffset = 8;
inline constexpr int kFmtChunkIdOffset = 12;
inline constexpr int kFmtSizeOffset = 16;
inline constexpr int kFormatTagOffset = 20;
inline constexpr int kChannelsOffset = 22;
inline constexpr int kSampleRateOffset = 24;
inline constexpr int kByteRateOffset = 28;
inline constexpr int kBlockAlignOffset = 32;
inline constexpr int kBitsPerSampleOffset = 34;
inline constexpr int kExtensionSizeOffset = 36;
inline constexpr int kDataChunkIdOffset = 38;
inline constexpr int kDataSizeOffset = 42;
inline constexpr int kHeaderSize = 46;

// The RIFF chunk's size field counts from its type to the end of the file.
constexpr std::uint32_t riffSize(std::uint32_t samples) {
    return std::uint32_t{kHeaderSize - kRiffTypeOffset} + samples;
}

} // namespace mirelda::signal
