// Prints digests of everything the program computes with floating point: tone
// frequencies, tone images, the tyre formula and the factor displays, one line
// per block of cases. tools/cross-check runs it natively and under emulation for
// other architectures; the outputs must be identical.

#include "calc/Calibration.h"
#include "calc/ModelTable.h"
#include "calc/Tyre.h"
#include "signal/OutputRules.h"
#include "signal/ToneSynth.h"

#include "tests/support/FrequencyCases.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace mirelda;

namespace {

// Feeds computed results into a running SHA-256 and prints one line per block, so a difference
// between two outputs can be narrowed to its block. The functions below add their values through
// the overloads of add and close each block with print, which clears the hash for the next. main
// hands the same Digest to all of them, so its total spans the whole run. The hash depends on
// order, so rearranging the loops changes the digests even when no result has changed.
class Digest {
public:
    void add(std::uint64_t value) {
        char bytes[8];
        // The lowest byte goes first by shifting, not by copying memory, so the host's byte order
        // cannot affect the digest: 258 becomes 2, 1 and six zeros.
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        m_hash.addData(QByteArrayView(bytes, 8));
        ++m_count;
    }
    // Hashes the exact bit pattern, so a difference in the last bit shows, and 0.0 and -0.0 count
    // as different.
    void add(double value) { add(std::bit_cast<std::uint64_t>(value)); }
    void add(const QString& text) {
        m_hash.addData(text.toUtf8());
        // The newline marks the end of each text; without it "1", "23" and "12", "3" would hash
        // alike.
        m_hash.addData(QByteArrayView("\n", 1));
        ++m_count;
    }
    void add(const QByteArray& bytes) {
        // The length goes in first to separate neighbouring arrays. This call also does the
        // counting, so an array counts as one value.
        add(static_cast<std::uint64_t>(bytes.size()));
        m_hash.addData(bytes);
    }

    // One line: the block's name, how many values went in, and their digest.
    void print(const std::string& name) {
        std::printf("%s: %lld values, %s\n", name.c_str(), m_count,
                    m_hash.result().toHex().left(32).constData());
        // The total grows only here, so values added after the last print are missing from
        // total().
        m_total += m_count;
        m_hash.reset();
        m_count = 0;
    }

    long long total() const { return m_total; }

private:
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    long long m_count = 0;
    long long m_total = 0;
};

// Every slider position for each factor of real tyre comparisons.
void tyreFrequencies(Digest& digest) {
    const std::vector<double> factors = testcases::tyreFactors();
    constexpr std::size_t kBlock = 250;
    for (std::size_t first = 0; first < factors.size(); first += kBlock) {
        // last is exclusive here, hence the minus one in the label: 600 factors would give 0..249,
        // 250..499 and 500..599.
        const std::size_t last = std::min(first + kBlock, factors.size());
        for (std::size_t i = first; i < last; ++i) {
            for (int speed = 0; speed <= 240; ++speed)
                digest.add(std::uint64_t(signal::toneFrequency(speed, true, factors[i])));
        }
        digest.print("frequency, tyre factors " + std::to_string(first) + ".." +
                     std::to_string(last - 1) + " x speeds 0..240");
    }
    // The cast picks the integer overload, as a plain int would be ambiguous between it and
    // double. Negative results wrap modulo 2^64, the same everywhere.
    for (int speed = -10; speed <= 250; ++speed)
        digest.add(std::uint64_t(signal::toneFrequency(speed, false, 0)));
    digest.print("frequency, factory tyre, speeds -10..250");
}

void randomFrequencies(Digest& digest, int count) {
    // One generator serves all blocks, so each block continues the sequence where the previous one
    // stopped.
    testcases::RandomPairs pairs(16);
    constexpr int kBlock = 250'000;
    // A count of 600,000 gives two full blocks and one of 100,000; zero prints no line.
    for (int first = 0; first < count; first += kBlock) {
        for (int i = first; i < first + kBlock && i < count; ++i) {
            const auto [speed, faktor] = pairs.next();
            digest.add(std::uint64_t(signal::toneFrequency(speed, true, faktor)));
        }
        digest.print("frequency, random pairs from " + std::to_string(first));
    }
}

// Every tone file the program can write (1..6615 Hz, one second, amplitude 60),
// and some images beyond that.
void toneImages(Digest& digest) {
    constexpr int kBlock = 250;
    for (int first = 1; first <= 6615; first += kBlock) {
        // last is inclusive here, unlike in tyreFrequencies; the final block is 6501..6615.
        const int last = std::min(first + kBlock - 1, 6615);
        for (int f = first; f <= last; ++f)
            digest.add(signal::makeToneImage(f, 1000, 60));
        digest.print("tone image " + std::to_string(first) + ".." + std::to_string(last) + " Hz");
    }
    for (const int f : {0, -24, 6616, 11025, 100'000, 2'000'000'000})
        digest.add(signal::makeToneImage(f, 1000, 60));
    for (const int ms : {1, 500, 999, 2000, -1})
        digest.add(signal::makeToneImage(99, ms, 60));
    for (const int amplitude : {0, 1, 127, 255})
        digest.add(signal::makeToneImage(145, 1000, static_cast<std::uint8_t>(amplitude)));
    digest.print("tone image, other frequencies, lengths and amplitudes");
}

void tyreFormula(Digest& digest) {
    for (int rim = 0; rim <= 25; ++rim) {
        for (int width = 0; width <= 400; ++width) {
            // Steps of 3 give 41 ratios, so each rim's line reports 401 x 41 x 2 = 32,882 values.
            for (int ratio = 0; ratio <= 120; ratio += 3) {
                const calc::TReifen tyre = calc::rechnen(rim, width, ratio);
                digest.add(tyre.Durchmesser);
                digest.add(tyre.Abrollumfang);
            }
        }
        digest.print("tyre formula, rim " + std::to_string(rim));
    }
    for (const int a : {0, 1, 99, 500, 998, 999}) {
        for (const int b : {0, 1, 99, 500, 998, 999}) {
            for (const int c : {0, 1, 99, 500, 998, 999}) {
                const calc::TReifen tyre = calc::rechnen(a, b, c);
                digest.add(tyre.Durchmesser);
                digest.add(tyre.Abrollumfang);
            }
        }
    }
    digest.print("tyre formula, extreme sizes");
}

// Every display of the factor computation, for each model against a grid of wished sizes.
void factorDisplays(Digest& digest) {
    for (const calc::ModelRow& row : calc::kModelTable) {
        calc::ChangeInput in;
        in.model = calc::ModelTyre{QString(), row.felge, row.breite, row.querschnitt};
        // 25 widths, 15 ratios and 14 rims with seven values each make 36,750 values per model.
        for (int width = 60; width <= 300; width += 10) {
            for (int ratio = 30; ratio <= 100; ratio += 5) {
                for (int rim = 10; rim <= 23; ++rim) {
                    in.wished = {QString::number(width), QString::number(ratio),
                                 QString::number(rim)};
                    const calc::ChangeResult out = calc::computeChange(in);
                    // The factor is hashed beside the texts because formatted digits can hide a
                    // small difference.
                    digest.add(out.faktor);
                    for (const QString* text :
                         {&out.freeDiameter, &out.freeCircumference, &out.factorKm,
                          &out.factorMiles, &out.direction, &out.deviation})
                        digest.add(*text);
                }
            }
        }
        digest.print("factor displays, model " + std::string(row.modell));
    }
}

} // namespace

int main(int argc, char** argv) {
    // A shorter random table for quick runs by hand: digest <pairs>.
    const int pairs = argc > 1 ? std::stoi(argv[1]) : 3'000'000;
    Digest digest;
    tyreFrequencies(digest);
    randomFrequencies(digest, pairs);
    toneImages(digest);
    tyreFormula(digest);
    factorDisplays(digest);
    std::printf("total: %lld values\n", digest.total());
    return 0;
}
