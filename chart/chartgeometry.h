// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The chart's geometry as pure functions: where the plot area and the label
// columns go, which pixel row a value maps to, and which values get a label.
// The chart paints with these and the tests read them directly.
//
// Rectangles here hold edges, not pixel counts: they are built with
// QRect::setCoords, so left()/top()/right()/bottom() are the edges the
// overlays and the row mapping use (a plot from x 210 to 710 has right() 710).
#include <QMargins>
#include <QRect>
#include <QSize>
#include <vector>

namespace chart {

// Rows beyond this distance are all "far outside"; keeping them bounded keeps
// the integer arithmetic of the overlays and the rasteriser's coordinates safe.
inline constexpr int kRowLimit = 1 << 22;

// Bottom - round((v - min) * ((Bottom - Top) / (max - min))), halves to even;
// an empty range gives (Top + Bottom) div 2. Not clamped to the plot area.
int valueToRow(double v, double min, double max, int top, int bottom);

// The label step: the smallest value of the 1-2-5 sequence that keeps labels
// of `labelHeight` pixels apart on an axis `pixelHeight` pixels high, and at
// least `minStep`. 0 when no step exists (empty or non-finite range, no room).
double labelStep(double min, double max, int pixelHeight, int labelHeight, double minStep = 0);

// Multiples of `step` within the range, ascending; bounded in count. An empty
// range gives its one value; a zero step gives nothing.
std::vector<double> labelTicks(double min, double max, double step);
inline constexpr int kMaxTicks = 4096;

// One label column: the band it reserves between the margin and the plot area
// and its offset outward from the band's inner edge.
struct ColumnSpec {
    int band = 0;
    int offset = 0;
    double offsetPercent = 0; // > 0: the offset is this share of the plot width
    // Width of the column's widest label; the column moves inward as far as
    // needed to keep it inside the chart (0: not known, no such limit).
    int labelWidth = 0;
    // Moving inward, the column stays this far from the labels of its inner
    // neighbour (one character of its label font); what then still does not
    // fit is clipped at the chart's edge.
    int gap = 0;
};

struct LayoutInput {
    QSize size;
    QMargins margins;
    int titleHeight = 0; // the title line above the plot area
    // Shown columns of each side, outermost first.
    std::vector<ColumnSpec> left;
    std::vector<ColumnSpec> right;
};

struct Layout {
    QRect bounds; // the whole chart
    QRect plot;   // the plot area
    // Column positions, in the order of the input's columns. Left labels end
    // there, right labels begin there (so a neighbour's labels span its
    // labelWidth from its position).
    std::vector<int> leftX;
    std::vector<int> rightX;
};

// Space between the title line and the plot area.
inline constexpr int kTitleGap = 4;

Layout layoutChart(const LayoutInput &in);

} // namespace chart
