#pragma once

#include <QChar>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The fuzzer's bytes, taken from the front as the harness needs them; past the end, zeros.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size) {}

    bool atEnd() const { return m_at >= m_size; }
    std::uint8_t byte() { return atEnd() ? 0 : m_data[m_at++]; }
    // One UTF-16 unit: half the time near the digits ("-" to "<", two bytes), else Latin-1
    // ("²" and "³" among it, two bytes) or any unit (three bytes), so that the digits'
    // interesting neighbours come up often and the other scripts' digits can.
    QChar character() {
        const std::uint8_t kind = byte();
        if (kind < 0x80)
            return QChar(char16_t(u'0' + byte() % 16 - 3));
        if (kind < 0xc0)
            return QChar(char16_t(byte()));
        const std::uint8_t high = byte();
        return QChar(char16_t((high << 8) | byte()));
    }
    QString text(int most) {
        QString s;
        for (int n = byte() % (most + 1); n > 0; --n)
            s += character();
        return s;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// A broken rule: said, then the process ends as the fuzzer counts a crash.
#define FUZZ_CHECK(condition, ...)                                                                 \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "fuzz check failed: %s: ", #condition);                           \
            std::fprintf(stderr, __VA_ARGS__);                                                     \
            std::fprintf(stderr, "\n");                                                            \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
