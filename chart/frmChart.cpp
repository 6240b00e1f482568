// The window's side of the level chart: its set-up, the seven label handlers
// and the overlays drawn after every paint.
#include "app/frmMain.h"
#include "chart/chartcanvas.h"
#include "chart/chartdesign.h"
#include "chart/labeltexts.h"
#include "chart/levelchart.h"
#include "chart/overlays.h"
#include "widgets/actionbinding.h"
#include "widgets/spinfield.h"

#include <QPainter>

namespace {

ChartAxis *subAxis(ChartAxis &main, size_t i) {
    return i < main.SubAxes.size() ? main.SubAxes[i].get() : nullptr;
}

// The overlays' values as the window shows them now.
overlays::Input overlayInput(const TfmMain &f) {
    overlays::Input in;
    in.digital = f.rbMicDigital->isChecked();
    in.maxLevel = f.seMicMaxLevel_dBSPL->value();
    in.noiseLevel = in.digital ? f.seMicNoise_dBFS->value() : f.seMicNoise_dBu->value();
    in.sourceLevel = f.seSourceLevel_dBSPL->value();
    const TMicParams &m = f.state.MicParams;
    in.micOutLevel = in.digital ? m.MicOut_dBFS : m.MicOut_dBu;
    in.chartRect = f.Chart1->ChartRect();
    in.chartBounds = f.Chart1->ChartBounds();
    const LevelChart *chart = f.Chart1;
    in.leftRow = [chart](double v) { return chart->Series2.CalcYPosValue(v); };
    in.rightRow = [chart](double v) { return chart->Series1.CalcYPosValue(v); };
    return in;
}

// Overlays draw only on the painter of the chart paint in progress.
void drawOverlay(const TfmMain &f, void (*draw)(ChartCanvas &, const overlays::Input &)) {
    if (!f.Canvas)
        return;
    ChartCanvas canvas(*f.Canvas);
    draw(canvas, overlayInput(f));
}

// Reads the tick value back from the proposed text and writes `text(v)`;
// leaves a text it cannot read as it is.
template <typename TextOf> void relabel(QString &labelText, TextOf text) {
    double v = 0;
    if (labeltext::tickValue(labelText, v))
        labelText = text(v);
}

} // namespace

void TfmMain::InitChart() {
    // What the window's design gives the chart: its look, its sub-axes and
    // the after-paint event.
    applyLevelChartDesign(*Chart1);
    Chart1->OnAfterDraw = [this](QPainter &painter) {
        struct CanvasScope {
            QPainter *&slot;
            ~CanvasScope() { slot = nullptr; }
        } scope{Canvas};
        Canvas = &painter;
        Chart1AfterDraw(Chart1);
    };

    ChartAxis &left = Chart1->LeftAxis;
    ChartAxis &right = Chart1->RightAxis;
    auto bind = [this](ChartAxis *axis, void (TfmMain::*handler)(ChartAxis &, QString &)) {
        if (axis)
            axis->OnDrawLabel = [this, handler](ChartAxis &a, QString &t) {
                (this->*handler)(a, t);
            };
    };
    bind(&left, &TfmMain::LeftAxisDrawLabel);
    bind(subAxis(left, 0), &TfmMain::PaAxisDrawLabel);
    bind(subAxis(left, 1), &TfmMain::Pa2AxisDrawLabel);
    bind(&right, &TfmMain::RightAxisDrawLabel);
    bind(subAxis(right, 0), &TfmMain::MilliVoltAxisDrawLabel);
    bind(subAxis(right, 1), &TfmMain::DbvAxisDrawLabel);
    bind(subAxis(right, 2), &TfmMain::DbfsAxisDrawLabel);

    // The second sub-axis of the left axis keeps its own alignment and font size.
    const std::vector<ChartAxis *> shownScales = {
        &left, subAxis(left, 0), &right, subAxis(right, 0), subAxis(right, 1), subAxis(right, 2)};
    for (ChartAxis *axis : shownScales)
        axis->labelAlignment = {};
    for (ChartAxis *axis : shownScales)
        axis->labelFont.setPointSize(10);

    left.setMaximum(160);
    for (auto &sub : left.SubAxes)
        sub->setMaximum(160);
    right.setMaximum(160);
    for (auto &sub : right.SubAxes)
        sub->setMaximum(66);

    // The series hold no points: they only map levels to rows.
    RefreshChart(nullptr);
}

void TfmMain::LeftAxisDrawLabel(ChartAxis &Sender, QString &LabelText) {
    if (&Sender == &Chart1->LeftAxis)
        LabelText = labeltext::dbspl(LabelText);
}

void TfmMain::PaAxisDrawLabel(ChartAxis &Sender, QString &LabelText) {
    if (&Sender == subAxis(Chart1->LeftAxis, 0))
        relabel(LabelText, labeltext::pa);
}

void TfmMain::Pa2AxisDrawLabel(ChartAxis &Sender, QString &LabelText) {
    if (&Sender == subAxis(Chart1->LeftAxis, 1))
        relabel(LabelText, labeltext::pa2);
}

void TfmMain::RightAxisDrawLabel(ChartAxis &Sender, QString &LabelText) {
    if (&Sender == &Chart1->RightAxis)
        relabel(LabelText, labeltext::dbu);
}

void TfmMain::MilliVoltAxisDrawLabel(ChartAxis &Sender, QString &LabelText) {
    if (&Sender == subAxis(Chart1->RightAxis, 0))
        relabel(LabelText, labeltext::milliVolt);
}

void TfmMain::DbvAxisDrawLabel(ChartAxis &Sender, QString &LabelText) {
    if (&Sender == subAxis(Chart1->RightAxis, 1))
        relabel(LabelText, labeltext::dbv);
}

void TfmMain::DbfsAxisDrawLabel(ChartAxis &Sender, QString &LabelText) {
    if (&Sender == subAxis(Chart1->RightAxis, 2))
        relabel(LabelText, labeltext::dbfs);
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

void TfmMain::DrawSideCaptions() {
    drawOverlay(*this, overlays::DrawSideCaptions);
}

void TfmMain::DrawReferenceLines() {
    drawOverlay(*this, overlays::DrawReferenceLines);
}

void TfmMain::DrawSourceMarkers() {
    drawOverlay(*this, overlays::DrawSourceMarkers);
}

void TfmMain::DrawMaxLevelZone() {
    drawOverlay(*this, overlays::DrawMaxLevelZone);
}

void TfmMain::DrawClippingZone() {
    drawOverlay(*this, overlays::DrawClippingZone);
}

void TfmMain::DrawNoiseZone() {
    drawOverlay(*this, overlays::DrawNoiseZone);
}

void TfmMain::DrawAcousticRangeBar() {
    drawOverlay(*this, overlays::DrawAcousticRangeBar);
}

void TfmMain::DrawElectricRangeBar() {
    drawOverlay(*this, overlays::DrawElectricRangeBar);
}
