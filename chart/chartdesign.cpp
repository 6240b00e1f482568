#include "chart/chartdesign.h"

#include "chart/levelchart.h"

#include <QFont>

namespace {

void ensureSubAxes(ChartAxis &axis, size_t count) {
    while (axis.SubAxes.size() < count)
        axis.addSubAxis();
}

void setColumn(ChartAxis &axis, const QFont &font, const QColor &color, int offset, int band) {
    axis.labelFont = font;
    axis.labelColor = color;
    axis.offset = offset;
    axis.labelBand = band;
}

} // namespace

void applyLevelChartDesign(LevelChart &chart) {
    chart.title = QStringLiteral("<=== acoustic                electric  ===>");
    chart.titleFont = QFont(QStringLiteral("Courier"), 10);
    chart.titleColor = Qt::black;
    chart.backgroundColor = Qt::black;
    chart.marginLeft = 120;
    chart.marginRight = 120;
    chart.marginTop = 10;
    chart.marginBottom = 20;

    const QFont courier(QStringLiteral("Courier New"), 10);
    ChartAxis &left = chart.LeftAxis;
    ensureSubAxes(left, 2);
    setColumn(left, courier, QColor(0xFF, 0x80, 0xFF), 45, 50);
    left.grid = true;
    left.gridColor = QColor(0x80, 0x80, 0x80, 155);
    setColumn(*left.SubAxes[0], courier, QColor(0x00, 0xFF, 0xFF), 85, 40);
    // The hidden Pa2 column keeps the chart's default size and colour.
    setColumn(*left.SubAxes[1], QFont(QStringLiteral("Courier New"), 8), Qt::black, 23, 40);
    left.SubAxes[1]->visible = false;

    ChartAxis &right = chart.RightAxis;
    ensureSubAxes(right, 3);
    setColumn(right, courier, QColor(0xFF, 0x80, 0xFF), 35, 50);
    setColumn(*right.SubAxes[0], courier, QColor(0x80, 0xFF, 0x80), 100, 50);
    setColumn(*right.SubAxes[1], courier, QColor(0x80, 0xFF, 0xFF), 70, 50);
    ChartAxis &dbfs = *right.SubAxes[2];
    setColumn(dbfs, QFont(QStringLiteral("Tahoma"), 10), QColor(0xFF, 0x00, 0xFF), 0, 0);
    dbfs.offsetPercent = 5;
    dbfs.minLabelStep = 1;
    // An analog microphone is chosen at start.
    dbfs.visible = false;

    chart.BottomAxis.visible = false;
    chart.Series3.active = false;
    chart.Repaint();
}
