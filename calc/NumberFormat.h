#pragma once

#include <QChar>
#include <QString>

#include <utility>

namespace mirelda::calc {

// Fixed-point text with exactly `decimals` decimals, rounded half away from
// zero and to at most six significant digits, no thousands separator.
QString formatFixed(double value, int decimals, QChar decimalPoint);

// Trip meter text: the value taken to 18 significant digits, rounded to one
// decimal half away from zero, then padded with leading zeros to five
// characters ("007,3"); longer texts stand in full ("1000,0").
QString formatTripDistance(double km, QChar decimalPoint);

// Whole kilometres (0..999) and tenths (0..9) the trip dialog opens with: the
// distance's decimal value cut toward zero, so 45.3 gives 45 and 3, 12.96
// gives 12 and 9, 1234.5 gives 999 and 5.
std::pair<int, int> tripDialogFields(double km);

} // namespace mirelda::calc
