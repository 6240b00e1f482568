// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The level chart as the program sets it up: look, axes, sub-axes, label
// columns and their label handlers, and the start ranges of the electric
// columns (the electric scale itself is set by its owner: budgetchart/). Tests, benchmarks, the
// window and the export all set a chart up through here, so they draw the same chart.
#include "chart/levelchart.h"
#include "chart/overlays.h"

namespace chart {

// Gives `chart` its look and creates the sub-axes: two on the left (Pa, the
// hidden Pa2), three on the right (mV, dBV, dBFS). Safe to call again.
void applyLevelChartDesign(LevelChart &chart);

// The seven label handlers: the acoustic scale (dBSPL), its two pressure
// columns, the electric scale (dBu) and its mV, dBV and dBFS columns.
struct LevelChartLabels {
    ChartAxis::DrawLabelHandler left, pa, pa2, right, milliVolt, dbv, dbfs;
};

// The seven scales, in that order.
enum class LevelScale { Dbspl, Pa, Pa2, Dbu, MilliVolt, Dbv, Dbfs };

// The label text of `scale` (labeltexts.h) at tick `value` when `sender` is
// that scale's axis of `chart`; the chart's default text on any other axis.
QString scaleLabel(const LevelChart &chart, LevelScale scale, const ChartAxis &sender,
                   double value);

// Handlers that give each scale's texts with scaleLabel.
LevelChartLabels standardLabels(const LevelChart &chart);

// The whole set-up: design, label handlers, label fonts and alignment, the
// acoustic range 0 to 160 and the start ranges of the electric columns.
void initLevelChart(LevelChart &chart, const LevelChartLabels &labels);

// The chart's side of the overlays' input: its plot and chart rectangles and
// the row of a level on each axis, as of now.
overlays::Input overlayGeometry(const LevelChart &chart);

} // namespace chart
