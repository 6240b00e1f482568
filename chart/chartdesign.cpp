// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/chartdesign.h"

#include "chart/chartcanvas.h"
#include "chart/chartfonts.h"
#include "chart/labeltexts.h"
#include "chart/levelchart.h"

#include <QFont>

namespace chart {

namespace {

// Adds sub-axes until `axis` has at least `count` and never removes any, so a second call on a
// set-up chart keeps the sub-axes it already has and creates none.
void ensureSubAxes(ChartAxis &axis, size_t count) {
    while (axis.SubAxes.size() < count)
        axis.addSubAxis();
}

// Sets the four properties that make up one label column: its font, its colour, its offset and its
// label band.
void setColumn(ChartAxis &axis, const QFont &font, const QColor &color, int offset, int band) {
    axis.labelFont = font;
    axis.labelColor = color;
    axis.offset = offset;
    axis.labelBand = band;
}

} // namespace

void applyLevelChartDesign(LevelChart &chart) {
    chart.title = QStringLiteral("<=== acoustic                electric  ===>");
    chart.titleFont = installedFont(QStringLiteral("Courier"), 10);
    chart.titleColor = Qt::black;
    chart.backgroundColor = Qt::black;
    chart.marginLeft = 120;
    chart.marginRight = 120;
    chart.marginTop = 10;
    chart.marginBottom = 20;

    const QFont courier = installedFont(QStringLiteral("Courier New"), 10);
    ChartAxis &left = chart.LeftAxis;
    // Two sub-axes on the left, Pa and Pa2; initLevelChart indexes both of them directly.
    ensureSubAxes(left, 2);
    setColumn(left, courier, QColor(0xFF, 0x80, 0xFF), 45, 50);
    left.grid = true;
    left.gridColor = QColor(0x80, 0x80, 0x80, 155);
    setColumn(*left.SubAxes[0], courier, QColor(0x00, 0xFF, 0xFF), 85, 40);
    // The hidden Pa2 column keeps the chart's default size and colour.
    setColumn(*left.SubAxes[1], installedFont(QStringLiteral("Courier New"), 8), Qt::black, 23, 40);
    left.SubAxes[1]->visible = false;

    ChartAxis &right = chart.RightAxis;
    // Three sub-axes on the right, mV, dBV and dBFS, in the order scaleAxis expects.
    ensureSubAxes(right, 3);
    setColumn(right, courier, QColor(0xFF, 0x80, 0xFF), 35, 50);
    setColumn(*right.SubAxes[0], courier, QColor(0x80, 0xFF, 0x80), 100, 50);
    setColumn(*right.SubAxes[1], courier, QColor(0x80, 0xFF, 0xFF), 70, 50);
    ChartAxis &dbfs = *right.SubAxes[2];
    // The dBFS column gets offset and band 0, and is placed by offsetPercent instead.
    setColumn(dbfs, installedFont(QStringLiteral("Tahoma"), 10), QColor(0xFF, 0x00, 0xFF), 0, 0);
    dbfs.offsetPercent = 5;
    dbfs.minLabelStep = 1;
    // An analog microphone is chosen at start.
    dbfs.visible = false;

    chart.BottomAxis.visible = false;
    chart.Series3.active = false;
    chart.Repaint();
}

namespace {

// Gives null for an index past the end, so a chart without its sub-axes yet maps those scales to
// no axis.
const ChartAxis *subAxis(const ChartAxis &main, size_t i) {
    return i < main.SubAxes.size() ? main.SubAxes[i].get() : nullptr;
}

// The axis that shows `scale` once initLevelChart has set the chart up.
const ChartAxis *scaleAxis(const LevelChart &chart, LevelScale scale) {
    // The mapping must stay in step with the sub-axis order that applyLevelChartDesign creates.
    switch (scale) {
    case LevelScale::Dbspl:
        return &chart.LeftAxis;
    case LevelScale::Pa:
        return subAxis(chart.LeftAxis, 0);
    case LevelScale::Pa2:
        return subAxis(chart.LeftAxis, 1);
    case LevelScale::Dbu:
        return &chart.RightAxis;
    case LevelScale::MilliVolt:
        return subAxis(chart.RightAxis, 0);
    case LevelScale::Dbv:
        return subAxis(chart.RightAxis, 1);
    case LevelScale::Dbfs:
        return subAxis(chart.RightAxis, 2);
    }
    return nullptr;
}

} // namespace

QString scaleLabel(const LevelChart &chart, LevelScale scale, const ChartAxis &sender,
                   double value) {
    // This table is indexed by the enum's value, so its order must match the declaration of
    // LevelScale.
    static QString (*const texts[])(double) = {
        labeltext::dbspl,     labeltext::pa,  labeltext::pa2, labeltext::dbu,
        labeltext::milliVolt, labeltext::dbv, labeltext::dbfs};
    // A handler called by an axis other than its own scale's falls back to the default text. A
    // null from scaleAxis never equals a real sender, so the default text is used in that case
    // too.
    if (&sender != scaleAxis(chart, scale))
        return labeltext::proposed(value);
    // The tick value goes through shownValue before the scale's formatter sees it.
    return texts[static_cast<size_t>(scale)](labeltext::shownValue(value));
}

LevelChartLabels standardLabels(const LevelChart &chart) {
    // Each handler holds a pointer to `chart`, so the chart must outlive the LevelChartLabels it
    // returns.
    auto handler = [c = &chart](LevelScale scale) {
        return [c, scale](const ChartAxis &sender, double value) {
            return scaleLabel(*c, scale, sender, value);
        };
    };
    return {handler(LevelScale::Dbspl), handler(LevelScale::Pa),        handler(LevelScale::Pa2),
            handler(LevelScale::Dbu),   handler(LevelScale::MilliVolt), handler(LevelScale::Dbv),
            handler(LevelScale::Dbfs)};
}

// The design runs first because the assignments below index SubAxes[0] to [2] without a bounds
// check.
void initLevelChart(LevelChart &chart, const LevelChartLabels &labels) {
    applyLevelChartDesign(chart);
    ChartAxis &left = chart.LeftAxis;
    ChartAxis &right = chart.RightAxis;
    left.OnDrawLabel = labels.left;
    left.SubAxes[0]->OnDrawLabel = labels.pa;
    left.SubAxes[1]->OnDrawLabel = labels.pa2;
    right.OnDrawLabel = labels.right;
    right.SubAxes[0]->OnDrawLabel = labels.milliVolt;
    right.SubAxes[1]->OnDrawLabel = labels.dbv;
    right.SubAxes[2]->OnDrawLabel = labels.dbfs;

    // The second sub-axis of the left axis keeps its own alignment and font size.
    ChartAxis *shownScales[] = {&left,
                                left.SubAxes[0].get(),
                                &right,
                                right.SubAxes[0].get(),
                                right.SubAxes[1].get(),
                                right.SubAxes[2].get()};
    // The Pa2 column is left out of this loop, so it keeps its 8-point font and its own alignment.
    for (ChartAxis *axis : shownScales) {
        axis->labelAlignment = {};
        axis->labelFont.setPointSize(10);
    }

    left.setMaximum(160);
    for (auto &sub : left.SubAxes)
        sub->setMaximum(160);
    right.setMaximum(160);
    // Every right sub-axis gets the maximum 66, while the right main axis gets 160.
    for (auto &sub : right.SubAxes)
        sub->setMaximum(66);
    chart.Repaint();
}

overlays::Input overlayGeometry(const LevelChart &chart) {
    overlays::Input in;
    in.chartRect = chart.ChartRect();
    in.chartBounds = chart.ChartBounds();
    const LevelChart *c = &chart;
    // The left rows come from Series2 and the right rows from Series1. The lambdas hold a pointer
    // to the chart, so they read its current state each time and need it to outlive the Input.
    in.leftRow = [c](double v) { return c->Series2.CalcYPosValue(v); };
    in.rightRow = [c](double v) { return c->Series1.CalcYPosValue(v); };
    return in;
}

} // namespace chart
