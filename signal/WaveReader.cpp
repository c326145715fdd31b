#include "signal/WaveReader.h"

#include "signal/WaveFormat.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace mirelda::signal {

namespace {

// Bounds-checked little-endian view of the file; every read states how many
// bytes it needs, so no input can lead outside the array.
class Bytes {
public:
    explicit Bytes(const QByteArray& data)
        : m_data(reinterpret_cast<const unsigned char*>(data.constData()))
        , m_size(data.size()) {}

    qsizetype size() const { return m_size; }
    bool has(qsizetype offset, qsizetype length) const {
        return offset >= 0 && length >= 0 && offset <= m_size && length <= m_size - offset;
    }
    bool idAt(qsizetype offset, const char (&id)[4]) const {
        return std::memcmp(m_data + offset, id, 4) == 0;
    }
    std::uint16_t u16(qsizetype offset) const {
        return static_cast<std::uint16_t>(m_data[offset] | (m_data[offset + 1] << 8));
    }
    std::uint32_t u32(qsizetype offset) const {
        return std::uint32_t{m_data[offset]} | (std::uint32_t{m_data[offset + 1]} << 8) |
               (std::uint32_t{m_data[offset + 2]} << 16) |
               (std::uint32_t{m_data[offset + 3]} << 24);
    }

private:
    const unsigned char* m_data;
    qsizetype m_size;
};

struct Format {
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
};

std::optional<Format> readFormat(const Bytes& bytes, qsizetype offset, std::uint32_t size) {
    // The plain PCM record is 16 bytes; 18 with a cbSize of its own.
    if (size != 16 && size != 18)
        return std::nullopt;
    Format format;
    if (bytes.u16(offset) != PcmFormatTag)
        return std::nullopt;
    format.channels = bytes.u16(offset + 2);
    format.sampleRate = bytes.u32(offset + 4);
    format.bitsPerSample = bytes.u16(offset + 14);
    if (format.channels == 0 || format.sampleRate == 0 ||
        format.sampleRate > std::uint32_t{std::numeric_limits<int>::max()} ||
        format.bitsPerSample == 0 || format.bitsPerSample % 8 != 0 || format.bitsPerSample > 32)
        return std::nullopt;
    return format;
}

} // namespace

std::optional<PcmWave> readPcmWave(const QByteArray& file) {
    const Bytes bytes(file);
    if (!bytes.has(0, 12) || !bytes.idAt(0, RiffId) || !bytes.idAt(8, RiffType))
        return std::nullopt;

    std::optional<Format> format;
    qsizetype dataOffset = -1;
    std::uint32_t dataSize = 0;

    // Walk the chunks that are present; the outer size field is not trusted.
    qsizetype offset = 12;
    while (bytes.has(offset, 8)) {
        const std::uint32_t size = bytes.u32(offset + 4);
        const qsizetype body = offset + 8;
        // A chunk that claims more bytes than the file holds is damaged.
        if (!bytes.has(body, size))
            return std::nullopt;
        if (bytes.idAt(offset, FmtChunkId)) {
            if (format)
                return std::nullopt;
            format = readFormat(bytes, body, size);
            if (!format)
                return std::nullopt;
        } else if (bytes.idAt(offset, DataChunkId) && dataOffset < 0) {
            dataOffset = body;
            dataSize = size;
        }
        if (format && dataOffset >= 0)
            break;
        // Chunks are padded to an even length; a missing pad at the end is harmless.
        offset = body + size + (size & 1u);
    }
    if (!format || dataOffset < 0)
        return std::nullopt;

    // Only whole frames can be played; a file without one has nothing to play.
    const qsizetype frameSize = qsizetype{format->channels} * (format->bitsPerSample / 8);
    const qsizetype playable = dataSize - dataSize % frameSize;
    if (playable == 0)
        return std::nullopt;

    PcmWave wave;
    wave.sampleRate = static_cast<int>(format->sampleRate);
    wave.channels = format->channels;
    wave.bitsPerSample = format->bitsPerSample;
    wave.samples = file.mid(dataOffset, playable);
    return wave;
}

} // namespace mirelda::signal
