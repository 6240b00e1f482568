// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shows a level budget on a level chart: the electric scale the budget gives,
// and the overlays drawn from what its fields show. The chart itself knows no
// budget. The window (InitChart), the chart command and the benchmark all set
// their chart up with showBudget, so they draw the same chart.
#include "calc/matching.h"
#include "chart/chartdesign.h"
#include "chart/overlays.h"

#include <optional>

namespace calc {
class LevelBudget;
struct ElectricScale;
} // namespace calc

namespace chart {
class LevelChart;
} // namespace chart

namespace budgetchart {

// A preamp and converter after the microphone, and which of the budget's
// values count as given for their figures (the window's fields all do).
struct ChainShown {
    calc::ChainInputs inputs;
    calc::Given given;
};

// What the window shows counts as given: every field, its gain field's value
// as the gain.
calc::Given everyFieldGiven();

// The electric scale's range and which of its columns show.
void applyElectricScale(chart::LevelChart &chart, const calc::ElectricScale &scale);

// What the overlays are drawn from: the fields as they show, the record's
// output level and the chart's geometry as of now.
chart::overlays::Input overlayInput(const calc::LevelBudget &budget,
                                    const chart::LevelChart &chart);

// A chart that shows `budget` as the window does: the whole set-up with the
// standard label handlers, the budget's electric scale, and every overlay
// drawn from the budget after each paint. `budget` must outlive `chart`'s
// paints; call again after the budget changes. With a chain, its levels are
// drawn too, from the budget as it is at each paint; without one the chart
// is the microphone's alone.
void showBudget(chart::LevelChart &chart, const calc::LevelBudget &budget,
                const std::optional<ChainShown> &chain = std::nullopt);
// The overlays of showBudget alone, for a chart it set up: a new chain (or
// none) without setting the chart up again.
void drawBudget(chart::LevelChart &chart, const calc::LevelBudget &budget,
                const std::optional<ChainShown> &chain);

} // namespace budgetchart
