#include "calc/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

// Numbers are turned into digits here and nowhere else. printf and strtod are
// avoided on purpose: once Qt has called setlocale they follow the C locale,
// and printf rounds halves to even where the displays want them away from zero.

namespace mirelda::calc {
namespace {

// A finite value as a string of significant decimal digits; `pointPos` digits
// stand before the decimal point (zero or negative for values below 1).
struct Decimal {
    bool negative = false;
    std::string digits;
    int pointPos = 0;

    char digitAt(int index) const {
        return index >= 0 && index < static_cast<int>(digits.size())
                   ? digits[static_cast<std::size_t>(index)]
                   : '0';
    }
    bool isZero() const {
        return std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
    }
};

// The value correctly rounded to `significant` digits.
Decimal toDecimal(double value, int significant) {
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, significant - 1);
    Decimal d;
    const char* p = buf;
    const char* const end = res.ptr;
    if (p < end && *p == '-') {
        d.negative = true;
        ++p;
    }
    for (; p < end && *p != 'e'; ++p) {
        if (*p != '.')
            d.digits.push_back(*p);
    }
    int exponent = 0;
    if (p < end) {
        ++p; // 'e'
        if (p < end && *p == '+')
            ++p;
        std::from_chars(p, end, exponent);
    }
    d.pointPos = exponent + 1;
    return d;
}

// Keeps the first `keep` digits, rounding a half away from zero.
void roundHalfAway(Decimal& d, int keep) {
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    if (keep < 0) {
        d.digits.assign(1, '0');
        return;
    }
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (!up)
        return;
    for (std::size_t i = d.digits.size(); i-- > 0;) {
        char& digit = d.digits[i];
        if (digit != '9') {
            ++digit;
            return;
        }
        digit = '0';
    }
    d.digits.insert(d.digits.begin(), '1');
    ++d.pointPos;
}

QString render(const Decimal& d, int decimals, QChar decimalPoint) {
    QString text;
    text.reserve(std::max(d.pointPos, 1) + decimals + 2);
    if (d.negative && !d.isZero())
        text += QLatin1Char('-');
    if (d.pointPos <= 0)
        text += QLatin1Char('0');
    for (int i = 0; i < d.pointPos; ++i)
        text += QLatin1Char(d.digitAt(i));
    if (decimals > 0) {
        text += decimalPoint;
        for (int i = 0; i < decimals; ++i)
            text += QLatin1Char(d.digitAt(d.pointPos + i));
    }
    return text;
}

QString nonFinite(double value) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Displays start from the value taken to 18 digits; 15 are what a double
// reliably holds as a decimal number.
constexpr int kShownDigits = 18;
constexpr int kReliableDigits = 15;
constexpr int kFixedMaxSignificant = 6;

} // namespace

QString formatFixed(double value, int decimals, QChar decimalPoint) {
    if (!std::isfinite(value))
        return nonFinite(value);
    decimals = std::max(decimals, 0);
    Decimal d = toDecimal(value, kShownDigits);
    roundHalfAway(d, std::min(d.pointPos + decimals, kFixedMaxSignificant));
    return render(d, decimals, decimalPoint);
}

QString formatTripDistance(double km, QChar decimalPoint) {
    QString text;
    if (std::isfinite(km)) {
        Decimal d = toDecimal(km, kShownDigits);
        roundHalfAway(d, d.pointPos + 1);
        text = render(d, 1, decimalPoint);
    } else {
        text = nonFinite(km);
    }
    while (text.size() < 5)
        text.prepend(QLatin1Char('0'));
    return text;
}

std::pair<int, int> tripDialogFields(double km) {
    constexpr int kMaxKm = 999;
    if (!(km > 0)) // also NaN
        return {0, 0};
    if (std::isinf(km))
        return {kMaxKm, 0};
    // Cut the decimal value, not the binary one: 45.3 is stored as 45.2999...
    const Decimal d = toDecimal(km, kReliableDigits);
    int whole = 0;
    if (d.pointPos > 3) {
        whole = kMaxKm;
    } else {
        for (int i = 0; i < d.pointPos; ++i)
            whole = whole * 10 + (d.digitAt(i) - '0');
    }
    return {whole, d.digitAt(d.pointPos) - '0'};
}

} // namespace mirelda::calc
