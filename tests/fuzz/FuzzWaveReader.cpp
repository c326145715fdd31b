// The tone-file reader on any bytes: it never reads outside them, and what it takes as a tone
// is the header of the tone files' layout followed by at least one sample.

#include "signal/WaveFormat.h"
#include "signal/WaveReader.h"
#include "tests/fuzz/FuzzInput.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of its own: a read past the end shows as one, not as a read of the fuzzer's buffer.
    const QByteArray image(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<QByteArray> samples = mirelda::signal::toneSamples(image);
    if (!samples)
        return 0;
    FUZZ_CHECK(!samples->isEmpty(), "a tone without samples");
    FUZZ_CHECK(samples->size() == image.size() - mirelda::signal::kHeaderSize,
               "%lld samples in %lld bytes", static_cast<long long>(samples->size()),
               static_cast<long long>(image.size()));
    FUZZ_CHECK(image.endsWith(*samples), "the samples are not the image's end");
    return 0;
}
