// SPDX-License-Identifier: GPL-3.0-or-later
#include "budgetchart/budgetchart.h"

#include "budgetchart/chainchart.h"
#include "calc/levelbudget.h"
#include "chart/chartcanvas.h"
#include "chart/chartdesign.h"
#include "chart/levelchart.h"

namespace budgetchart {

calc::Given everyFieldGiven() {
    calc::Given g;
    g.sens = g.noise = g.maxLevel = g.source = g.gain = true;
    return g;
}

void applyElectricScale(chart::LevelChart &chart, const calc::ElectricScale &scale) {
    chart::ChartAxis &right = chart.RightAxis;
    if (right.minimum() != scale.minimum || right.maximum() != scale.maximum)
        right.setMinMax(scale.minimum, scale.maximum);
    right.labelsVisible = scale.dbuLabels;
    right.SubAxes[0]->visible = scale.milliVolts;
    right.SubAxes[1]->visible = scale.dbv;
    right.SubAxes[2]->visible = scale.dbfs;
    chart.Repaint();
}

chart::overlays::Input overlayInput(const calc::LevelBudget &budget,
                                    const chart::LevelChart &chart) {
    chart::overlays::Input in = chart::overlayGeometry(chart);
    in.digital = budget.kind() == calc::MicKind::Digital;
    in.maxLevel = budget.value(calc::Field::MicMaxLevel_dBSPL);
    in.noiseLevel = budget.value(calc::noiseField(budget.kind()));
    in.sourceLevel = budget.value(calc::Field::SourceLevel_dBSPL);
    in.micOutLevel = calc::micOutLevel(budget.state(), budget.kind());
    return in;
}

void showBudget(chart::LevelChart &chart, const calc::LevelBudget &budget,
                const std::optional<ChainShown> &chain) {
    chart::initLevelChart(chart, chart::standardLabels(chart));
    applyElectricScale(chart, budget.electricScale());
    chart.keepLabelsClearOf = [&chart, &budget](const QPaintDevice &device) {
        chart::overlays::Input in;
        in.chartBounds = chart.ChartBounds();
        in.digital = budget.kind() == calc::MicKind::Digital;
        return chart::overlays::sideCaptionBoxes(in, device);
    };
    drawBudget(chart, budget, chain);
}

void drawBudget(chart::LevelChart &chart, const calc::LevelBudget &budget,
                const std::optional<ChainShown> &chain) {
    if (!chain) {
        chart.OnAfterDraw = [&chart, &budget](QPainter &painter) {
            chart::ChartCanvas canvas(painter, &chart.labelCache());
            chart::overlays::DrawAll(canvas, overlayInput(budget, chart));
        };
        return;
    }
    chart.OnAfterDraw = [&chart, &budget, shown = *chain](QPainter &painter) {
        chart::ChartCanvas canvas(painter, &chart.labelCache());
        const std::optional<ChainFigures> figures = chainFigures(budget, shown.inputs, shown.given);
        chart::overlays::DrawAll(canvas, overlayInput(budget, chart),
                                 figures ? chainOverlay(*figures) : chart::overlays::Chain{},
                                 chart.backgroundColor);
    };
}

} // namespace budgetchart
