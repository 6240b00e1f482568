// One full paint of the level chart at the window's design size (980 x 448),
// scales, grid, labels and all eight overlays, into an image at 1x and 2x,
// and into an image of 192 dpi.
#include "chart/chartcanvas.h"
#include "chart/chartdesign.h"
#include "chart/labeltexts.h"
#include "chart/levelchart.h"
#include "chart/overlays.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

ChartAxis::DrawLabelHandler relabelWith(QString (*text)(double)) {
    return [text](ChartAxis &, QString &t) {
        double v = 0;
        if (labeltext::tickValue(t, v))
            t = text(v);
    };
}

// The chart as the window sets it up for an analog microphone of -40 dBu.
void setUp(LevelChart &chart) {
    chart.resize(980, 448);
    applyLevelChartDesign(chart);
    chart.LeftAxis.OnDrawLabel = [](ChartAxis &, QString &t) { t = labeltext::dbspl(t); };
    chart.LeftAxis.SubAxes[0]->OnDrawLabel = relabelWith(labeltext::pa);
    chart.RightAxis.OnDrawLabel = relabelWith(labeltext::dbu);
    chart.RightAxis.SubAxes[0]->OnDrawLabel = relabelWith(labeltext::milliVolt);
    chart.RightAxis.SubAxes[1]->OnDrawLabel = relabelWith(labeltext::dbv);
    chart.RightAxis.SubAxes[2]->OnDrawLabel = relabelWith(labeltext::dbfs);
    chart.LeftAxis.setMaximum(160);
    chart.RightAxis.setMinMax(-134, 26);
    chart.OnAfterDraw = [&chart](QPainter &p) {
        overlays::Input in;
        in.maxLevel = 130;
        in.noiseLevel = -100;
        in.sourceLevel = 74;
        in.micOutLevel = -60;
        in.chartRect = chart.ChartRect();
        in.chartBounds = chart.ChartBounds();
        in.leftRow = [&chart](double v) { return chart.Series2.CalcYPosValue(v); };
        in.rightRow = [&chart](double v) { return chart.Series1.CalcYPosValue(v); };
        ChartCanvas canvas(p);
        overlays::DrawAll(canvas, in);
    };
}

void BM_ChartPaint(benchmark::State &state) {
    const qreal dpr = static_cast<qreal>(state.range(0));
    LevelChart chart;
    setUp(chart);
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
    LevelChart chart;
    setUp(chart);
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
