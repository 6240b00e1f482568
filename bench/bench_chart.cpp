// SPDX-License-Identifier: GPL-3.0-or-later
// One full paint of the level chart at the window's design size (980 x 448),
// scales, grid, labels and all eight overlays, into an image at 1x and 2x,
// and into an image of 192 dpi; and with a preamp and converter's levels.
#include "budgetchart/budgetchart.h"
#include "calc/levelbudget.h"
#include "calc/matching.h"
#include "chart/chartdesign.h"
#include "chart/levelchart.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// The chart as the window shows it at start-up: an analog microphone of -39.8 dBu.
void setUp(chart::LevelChart &chart, calc::LevelBudget &budget) {
    chart.resize(980, 448);
    budget.start();
    budgetchart::showBudget(chart, budget);
}

void BM_ChartPaint(benchmark::State &state) {
    const qreal dpr = static_cast<qreal>(state.range(0));
    calc::LevelBudget budget;
    chart::LevelChart chart;
    setUp(chart, budget);
    QImage img(QSize(980, 448) * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    for (auto _ : state) {
        QPainter p(&img);
        chart.paintChart(p);
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
    state.SetLabel(dpr == 1 ? "980x448 @1x" : "980x448 @2x");
}
BENCHMARK(BM_ChartPaint)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The same paint into an image of twice the resolution (fonts twice the
// pixel size), as a document export draws it; its texts are kept apart from
// the widget's.
void BM_ChartPaintHighDpi(benchmark::State &state) {
    const int dpi = static_cast<int>(state.range(0));
    calc::LevelBudget budget;
    chart::LevelChart chart;
    setUp(chart, budget);
    QImage img(QSize(980, 448), QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    for (auto _ : state) {
        QPainter p(&img);
        chart.paintChart(p);
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
    state.SetLabel(QStringLiteral("980x448 at %1 dpi").arg(dpi).toStdString());
}
BENCHMARK(BM_ChartPaintHighDpi)->Arg(192)->Unit(benchmark::kMicrosecond);

// The paint with a preamp and a converter after the microphone (their clip
// points, the level on target, the chain's noise floor, the zone and the
// answer line) against the same paint without them, in one run.
void BM_ChartPaintChain(benchmark::State &state) {
    const bool withChain = state.range(0) != 0;
    calc::LevelBudget budget;
    chart::LevelChart chart;
    chart.resize(980, 448);
    budget.start();
    // A condenser of -32 dBV/Pa before a preamp of 60 dB and an interface
    // reading 0 dBFS at +18 dBu.
    budget.setValue(calc::Field::MicSens_dBV, -32);
    budget.setValue(calc::Field::SourceLevel_dBSPL, 100);
    budget.setValue(calc::Field::AmpGain_dB, 30);
    calc::ChainInputs chain;
    chain.preampEin = -128;
    chain.preampMaxInput = 10;
    chain.preampMaxGain = 60;
    chain.converterRef = 18;
    budgetchart::showBudget(
        chart, budget,
        withChain ? std::optional(budgetchart::ChainShown{chain, budgetchart::everyFieldGiven()})
                  : std::nullopt);
    QImage img(QSize(980, 448), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&img);
        chart.paintChart(p);
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
    state.SetLabel(withChain ? "980x448, with a chain" : "980x448, without a chain");
}
BENCHMARK(BM_ChartPaintChain)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
