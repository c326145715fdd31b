#pragma once

// Inputs of the tone frequency shared by its tests and the cross-architecture
// digest: the factors the program forms from real tyres, and a reproducible
// stream of random speed and factor pairs (the same numbers on every machine).

#include "calc/Calibration.h"
#include "calc/ModelTable.h"

#include <QString>

#include <bit>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

namespace testcases {

// Every factor the factor computation gives for a model's factory tyre against
// wished sizes 100..200 / 40..90 / 14..21 (in steps of 5, 5 and 1), each once.
inline std::vector<double> tyreFactors() {
    std::set<double> factors;
    for (const mirelda::calc::ModelRow& row : mirelda::calc::kModelTable) {
        mirelda::calc::ChangeInput in;
        in.model = mirelda::calc::ModelTyre{QString(), row.felge, row.breite, row.querschnitt};
        for (int width = 100; width <= 200; width += 5) {
            for (int ratio = 40; ratio <= 90; ratio += 5) {
                for (int rim = 14; rim <= 21; ++rim) {
                    in.wished = {QString::number(width), QString::number(ratio),
                                 QString::number(rim)};
                    factors.insert(mirelda::calc::computeChange(in).faktor);
                }
            }
        }
    }
    return {factors.begin(), factors.end()};
}

struct SpeedAndFactor {
    int speed;
    double faktor;
};

// splitmix64: small, and fixed by its definition rather than by a library.
class RandomPairs {
public:
    explicit RandomPairs(std::uint64_t seed)
        : m_state(seed) {}

    // Mostly what the program can produce (speeds 0..240, factors in (0, 1],
    // ratios of tyre circumferences), and some of anything (every int speed,
    // every finite double, negative ones included).
    SpeedAndFactor next() {
        const std::uint64_t kind = nextBits() % 10;
        const int speed = kind < 8 ? static_cast<int>(nextBits() % 241)
                                   : static_cast<int>(static_cast<std::uint32_t>(nextBits()));
        double faktor = 0;
        if (kind < 5) {
            faktor = static_cast<double>((nextBits() >> 11) + 1) * 0x1p-53;
        } else if (kind < 8) {
            const double a = static_cast<double>(80 + nextBits() % 142'344) / 10;
            const double b = static_cast<double>(80 + nextBits() % 142'344) / 10;
            faktor = a > b ? b / a : a / b;
        } else {
            do {
                faktor = std::bit_cast<double>(nextBits());
            } while (!std::isfinite(faktor));
        }
        return {speed, faktor};
    }

private:
    std::uint64_t nextBits() {
        std::uint64_t z = (m_state += 0x9E37'79B9'7F4A'7C15u);
        z = (z ^ (z >> 30)) * 0xBF58'476D'1CE4'E5B9u;
        z = (z ^ (z >> 27)) * 0x94D0'49BB'1331'11EBu;
        return z ^ (z >> 31);
    }

    std::uint64_t m_state;
};

} // namespace testcases
