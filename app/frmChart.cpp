// The window's side of the level chart: its set-up, the seven label handlers
// and the overlays drawn after every paint.
#include "app/frmMain.h"
#include "budgetchart/budgetchart.h"
#include "chart/chartcanvas.h"
#include "chart/chartdesign.h"
#include "chart/levelchart.h"
#include "chart/overlays.h"

#include <QPainter>
#include <QScopeGuard>

void TfmMain::InitChart() {
    using Handler = QString (TfmMain::*)(const ChartAxis &, double);
    auto bind = [this](Handler h) {
        return [this, h](const ChartAxis &axis, double value) { return (this->*h)(axis, value); };
    };
    initLevelChart(*Chart1, {bind(&TfmMain::LeftAxisDrawLabel), bind(&TfmMain::PaAxisDrawLabel),
                             bind(&TfmMain::Pa2AxisDrawLabel), bind(&TfmMain::RightAxisDrawLabel),
                             bind(&TfmMain::MilliVoltAxisDrawLabel),
                             bind(&TfmMain::DbvAxisDrawLabel), bind(&TfmMain::DbfsAxisDrawLabel)});
    applyElectricScale(*Chart1, m_budget.electricScale());
    Chart1->OnAfterDraw = [this](QPainter &painter) {
        Canvas = &painter;
        const auto done = qScopeGuard([this] { Canvas = nullptr; });
        Chart1AfterDraw(Chart1);
    };
}

// Each label handler answers for its own axis only; the texts are the chart's.
QString TfmMain::LeftAxisDrawLabel(const ChartAxis &Sender, double Value) {
    return scaleLabel(*Chart1, LevelScale::Dbspl, Sender, Value);
}

QString TfmMain::PaAxisDrawLabel(const ChartAxis &Sender, double Value) {
    return scaleLabel(*Chart1, LevelScale::Pa, Sender, Value);
}

QString TfmMain::Pa2AxisDrawLabel(const ChartAxis &Sender, double Value) {
    return scaleLabel(*Chart1, LevelScale::Pa2, Sender, Value);
}

QString TfmMain::RightAxisDrawLabel(const ChartAxis &Sender, double Value) {
    return scaleLabel(*Chart1, LevelScale::Dbu, Sender, Value);
}

QString TfmMain::MilliVoltAxisDrawLabel(const ChartAxis &Sender, double Value) {
    return scaleLabel(*Chart1, LevelScale::MilliVolt, Sender, Value);
}

QString TfmMain::DbvAxisDrawLabel(const ChartAxis &Sender, double Value) {
    return scaleLabel(*Chart1, LevelScale::Dbv, Sender, Value);
}

QString TfmMain::DbfsAxisDrawLabel(const ChartAxis &Sender, double Value) {
    return scaleLabel(*Chart1, LevelScale::Dbfs, Sender, Value);
}

void TfmMain::Chart1AfterDraw(QObject *) {
    DrawSideCaptions();
    DrawReferenceLines();
    DrawSourceMarkers();
    DrawMaxLevelZone();
    DrawClippingZone();
    DrawNoiseZone();
    DrawAcousticRangeBar();
    DrawElectricRangeBar();
}

// Qt draws only inside a paint, so a refresh is the repaint request; the
// overlays follow in the paint's after-draw event.
void TfmMain::RefreshChart(QObject *) {
    Chart1->Repaint();
}

// Overlays draw only on the painter of the chart paint in progress.
void TfmMain::drawOverlay(void (*draw)(ChartCanvas &, const overlays::Input &)) {
    if (!Canvas)
        return;
    ChartCanvas canvas(*Canvas);
    draw(canvas, overlayInput(m_budget, *Chart1));
}

void TfmMain::DrawSideCaptions() {
    drawOverlay(overlays::DrawSideCaptions);
}

void TfmMain::DrawReferenceLines() {
    drawOverlay(overlays::DrawReferenceLines);
}

void TfmMain::DrawSourceMarkers() {
    drawOverlay(overlays::DrawSourceMarkers);
}

void TfmMain::DrawMaxLevelZone() {
    drawOverlay(overlays::DrawMaxLevelZone);
}

void TfmMain::DrawClippingZone() {
    drawOverlay(overlays::DrawClippingZone);
}

void TfmMain::DrawNoiseZone() {
    drawOverlay(overlays::DrawNoiseZone);
}

void TfmMain::DrawAcousticRangeBar() {
    drawOverlay(overlays::DrawAcousticRangeBar);
}

void TfmMain::DrawElectricRangeBar() {
    drawOverlay(overlays::DrawElectricRangeBar);
}
