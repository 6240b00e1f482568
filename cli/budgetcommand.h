// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `decibrix budget` and `decibrix chart`: the level budget for the inputs
// given, on the terminal or as a picture, through the same core and the same
// chart as the window. `budget --preset-file` without --preset hands over to
// the comparison (cli/presetcompare.h).
#include "cli/invocation.h"

namespace cli {

int runBudget(const Invocation &invocation);
int runChart(const Invocation &invocation);
// The chart's OUT against --svg and --scale; sets `svg` for an OUT.svg.
QString checkChartOutput(Invocation &invocation);

} // namespace cli
