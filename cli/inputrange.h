#pragma once
// The numbers each input option takes. Every level the budget derives from any
// mix of inputs in these ranges stays a number its field shows: levels within
// a thousand decibels either way, so that sums of a few of them still convert
// to voltages and pressures a double holds; a voltage or pressure from the
// smallest one its field shows, so that none turns into 0 (and its level into
// -200, "missing") when it is left. 0 itself stays: the field's "none".
#include "calc/levelbudget.h"

#include <QString>
#include <optional>

namespace cli {

struct InputRange {
    double low = 0; // every number from low to high
    double high = 0;
    bool zero = false; // and 0 besides, below low
};

InputRange inputRange(Field field);
bool accepts(const InputRange &range, double v);
// "-1000 to 1000", "0, or 0.05 to 1e50".
QString describe(const InputRange &range);

// A number written beyond what a double holds ("1e309", "-1e-400"): plus or
// minus infinity, or the smallest double of its sign. Nothing for text that
// is not a number. Takes a full stop or the locale's decimal separator.
std::optional<double> beyondDouble(const QString &text);

} // namespace cli
