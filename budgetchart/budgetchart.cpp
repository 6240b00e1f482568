// SPDX-License-Identifier: GPL-3.0-or-later
#include "budgetchart/budgetchart.h"

#include "budgetchart/chainchart.h"
#include "calc/levelbudget.h"
#include "chart/chartcanvas.h"
#include "chart/chartdesign.h"
#include "chart/levelchart.h"

Given everyFieldGiven() {
    Given g;
    g.sens = g.noise = g.maxLevel = g.source = g.gain = true;
    return g;
}

void applyElectricScale(LevelChart &chart, const ElectricScale &scale) {
    ChartAxis &right = chart.RightAxis;
    if (right.minimum() != scale.minimum || right.maximum() != scale.maximum)
        right.setMinMax(scale.minimum, scale.maximum);
    right.labelsVisible = scale.dbuLabels;
    right.SubAxes[0]->visible = scale.milliVolts;
    right.SubAxes[1]->visible = scale.dbv;
    right.SubAxes[2]->visible = scale.dbfs;
    chart.Repaint();
}

overlays::Input overlayInput(const LevelBudget &budget, const LevelChart &chart) {
    overlays::Input in = overlayGeometry(chart);
    in.digital = budget.kind() == MicKind::Digital;
    in.maxLevel = budget.value(Field::MicMaxLevel_dBSPL);
    in.noiseLevel = budget.value(noiseField(budget.kind()));
    in.sourceLevel = budget.value(Field::SourceLevel_dBSPL);
    in.micOutLevel = micOutLevel(budget.state(), budget.kind());
    return in;
}

void showBudget(LevelChart &chart, const LevelBudget &budget,
                const std::optional<ChainShown> &chain) {
    initLevelChart(chart, standardLabels(chart));
    applyElectricScale(chart, budget.electricScale());
    if (!chain) {
        chart.OnAfterDraw = [&chart, &budget](QPainter &painter) {
            ChartCanvas canvas(painter);
            overlays::DrawAll(canvas, overlayInput(budget, chart));
        };
        return;
    }
    chart.OnAfterDraw = [&chart, &budget, shown = *chain](QPainter &painter) {
        ChartCanvas canvas(painter);
        const std::optional<ChainLevels> levels = chainLevels(budget, shown.inputs, shown.given);
        overlays::DrawAll(canvas, overlayInput(budget, chart),
                          levels ? chainOverlay(*levels) : overlays::Chain{},
                          chart.backgroundColor);
    };
}
