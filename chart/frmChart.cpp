// Placeholder: the chart's window glue (InitChart, label handlers, overlays).
#include "app/frmMain.h"
#include "chart/levelchart.h"

void TfmMain::InitChart() {}
void TfmMain::LeftAxisDrawLabel(ChartAxis &, QString &) {}
void TfmMain::PaAxisDrawLabel(ChartAxis &, QString &) {}
void TfmMain::Pa2AxisDrawLabel(ChartAxis &, QString &) {}
void TfmMain::RightAxisDrawLabel(ChartAxis &, QString &) {}
void TfmMain::MilliVoltAxisDrawLabel(ChartAxis &, QString &) {}
void TfmMain::DbvAxisDrawLabel(ChartAxis &, QString &) {}
void TfmMain::DbfsAxisDrawLabel(ChartAxis &, QString &) {}
void TfmMain::Chart1AfterDraw(QObject *) {}
void TfmMain::RefreshChart(QObject *) { Chart1->Repaint(); }
void TfmMain::DrawSideCaptions() {}
void TfmMain::DrawReferenceLines() {}
void TfmMain::DrawSourceMarkers() {}
void TfmMain::DrawMaxLevelZone() {}
void TfmMain::DrawClippingZone() {}
void TfmMain::DrawNoiseZone() {}
void TfmMain::DrawAcousticRangeBar() {}
void TfmMain::DrawElectricRangeBar() {}
