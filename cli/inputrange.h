// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the command line tells of the numbers an input takes (the ranges are
// the field catalogue's), and how it reads a number too large or too small
// for a double.
#include "calc/fieldcatalogue.h"

#include <QString>
#include <optional>

namespace cli {

// "-1000 to 1000", "0, or 0.05 to 1e50".
QString describe(const calc::InputRange &range);
// A number written beyond what a double holds ("1e309", "-1e-400"): plus or
// minus infinity, or the smallest double of its sign. Nothing for text that
// is not a number. Takes a full stop or the locale's decimal separator.
std::optional<double> beyondDouble(const QString &text);

} // namespace cli
