// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/overlays.h"

#include "calc/numfmt.h"
#include "calc/units.h"
#include "chart/chartcanvas.h"
#include "chart/chartfonts.h"
#include "chart/labeltexts.h"

#include <QFontMetrics>

#include <algorithm>

namespace chart::overlays {
namespace {

const QColor kYellow(0xFF, 0xFF, 0x00);
const QColor kPink(0xFF, 0x80, 0xFF);
const QColor kGrey(0x80, 0x80, 0x80);
const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kLime(0x00, 0xFF, 0x00);
const QColor kOrange(0xFF, 0x80, 0x40);
const QColor kBlue(0x00, 0x00, 0xFF);
const QColor kAqua(0x00, 0xFF, 0xFF);
const QColor kGreen(0x00, 0x80, 0x00);

const FontSpec kCaptionFont{kYellow, 10, true};
const FontSpec kMarkerFont{kLime, 10, true};
const FontSpec kRefFont{kPink, 8, false};

// Without a row mapping every level falls on row 0, so a missing mapping draws at the chart's top
// edge instead of failing.
int leftRow(const Input &in, double v) {
    return in.leftRow ? in.leftRow(v) : 0;
}

int rightRow(const Input &in, double v) {
    return in.rightRow ? in.rightRow(v) : 0;
}

// Builds a rectangle from two corners given in any order, so a row mapping that puts one level
// above or below the other still yields a valid rectangle: edges(100, 300, 20, 50) gives left 20,
// top 50, right 100, bottom 300.
QRect edges(int x1, int y1, int x2, int y2) {
    QRect r;
    r.setCoords(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    return r;
}

// The grey line spans the whole chart and the coloured line only the plot area. DrawReferenceLines
// draws the grey one first, so the colour covers it between the plot edges.
ReferenceLine refLine(const Input &in, int row, const QColor &color) {
    const QRect &b = in.chartBounds;
    const QRect &p = in.chartRect;
    return {QLine(b.left(), row, b.right(), row), QLine(p.left(), row, p.right(), row), color};
}

// A whole level in dBSPL: "94 dBSPL".
QString splText(double v) {
    return calc::numfmt::fixed(v, 0) + QLatin1Char(' ') + QLatin1String(labeltext::kSplUnit);
}

// Starts with a space so it can be appended straight after a number. The unit follows in.digital.
QString electricUnit(const Input &in) {
    return QLatin1Char(' ') + calc::unitName(calc::levelUnitOf(in.digital));
}

// Sets colour, size and weight only; the face stays whatever the canvas already has.
void applyFont(ChartCanvas &canvas, const FontSpec &font) {
    canvas.setFontColor(font.color);
    canvas.setFontSize(font.pointSize);
    canvas.setFontBold(font.bold);
}

void setPen(ChartCanvas &canvas, const QColor &color, Qt::PenStyle style) {
    canvas.setPenColor(color);
    canvas.setPenStyle(style);
}

void drawLine(ChartCanvas &canvas, const QLine &l) {
    canvas.line(l.x1(), l.y1(), l.x2(), l.y2());
}

// A dotted outline in `pen` around a solid fill. The rectangle is passed as its edges.
void drawBar(ChartCanvas &canvas, const QRect &r, const QColor &pen, const QColor &fill) {
    setPen(canvas, pen, Qt::DotLine);
    canvas.setBrushColor(fill);
    canvas.setBrushStyle(ChartCanvas::BrushStyle::Solid);
    canvas.rectangle(r.left(), r.top(), r.right(), r.bottom());
}

} // namespace

// Sets the whole font before each text, so earlier measuring or drawing cannot leave a wrong size
// or colour behind.
void drawText(ChartCanvas &canvas, const Text &t) {
    applyFont(canvas, t.font);
    canvas.textOut(t.pos.x(), t.pos.y(), t.text);
}

// The returned function holds the canvas by reference and must not outlive it. Measuring changes
// the canvas's font size and weight, which the next drawText resets.
TextWidth canvasWidth(ChartCanvas &canvas) {
    return [&canvas](const QString &text, const FontSpec &font) {
        canvas.setFontSize(font.pointSize);
        canvas.setFontBold(font.bold);
        return canvas.textWidth(text);
    };
}

TextHeight canvasHeight(ChartCanvas &canvas) {
    return [&canvas](const FontSpec &font) {
        canvas.setFontSize(font.pointSize);
        canvas.setFontBold(font.bold);
        return canvas.textHeight();
    };
}

// The caption is drawn after the hatched rectangle, so it stands on top of the hatching.
void drawZone(ChartCanvas &canvas, const Zone &z) {
    if (!z.drawn)
        return;
    setPen(canvas, kGrey, Qt::DotLine);
    canvas.setBrushColor(kSilver);
    canvas.setBrushStyle(ChartCanvas::BrushStyle::Hatched);
    canvas.setHatchBackground(z.hatchBackground);
    canvas.rectangle(z.rect.left(), z.rect.top(), z.rect.right(), z.rect.bottom());
    drawText(canvas, z.caption);
}

// For example, a plot area from 120 to 905 gives 785 / 10 = 78.
int tenth(const QRect &chartRect) {
    return (chartRect.right() - chartRect.left()) / 10;
}

// Both captions sit on row 12, 64 px inside the chart's outer edges. The right caption is
// right-aligned: with a right edge at 1000 and a text 60 px wide it starts at 876. Without a width
// function it starts at 936.
SideCaptions sideCaptions(const Input &in, const TextWidth &width) {
    SideCaptions c;
    c.acoustic = {QStringLiteral("Acoustic"), QPoint(in.chartBounds.left() + 64, 12), kCaptionFont};
    const QString right = in.digital ? QStringLiteral("Digital") : QStringLiteral("Electric");
    const int w = width ? width(right, kCaptionFont) : 0;
    c.electric = {right, QPoint(in.chartBounds.right() - 64 - w, 12), kCaptionFont};
    return c;
}

// Measures with the caption font on the device being painted, so the boxes match what
// DrawSideCaptions draws there. The width function ignores its FontSpec because fm already holds
// that font. Each box is the caption's top-left corner, its advance width and the font height.
std::vector<QRect> sideCaptionBoxes(const Input &in, const QPaintDevice &device) {
    QFont font = installedFont(QStringLiteral("Arial"));
    font.setPointSize(kCaptionFont.pointSize);
    font.setBold(kCaptionFont.bold);
    const QFontMetrics fm(font, &device);
    const SideCaptions c = sideCaptions(
        in, [&fm](const QString &text, const FontSpec &) { return fm.horizontalAdvance(text); });
    std::vector<QRect> boxes;
    for (const Text *t : {&c.acoustic, &c.electric})
        boxes.emplace_back(t->pos, QSize(fm.horizontalAdvance(t->text), fm.height()));
    return boxes;
}

// The reference label starts 8 px right of four tenths into the plot area and 14 px above its
// line.
ReferenceLines referenceLines(const Input &in) {
    const QRect &p = in.chartRect;
    const int a = tenth(p);
    const int r94 = leftRow(in, calc::conv::kSensRefSpl);
    ReferenceLines l;
    l.ref94 = refLine(in, r94, kPink);
    l.label94 = {splText(calc::conv::kSensRefSpl), QPoint(4 * a + p.left() + 8, r94 - 14),
                 kRefFont};
    l.maxLevel = refLine(in, leftRow(in, in.maxLevel), kRed);
    l.noise = refLine(in, rightRow(in, in.noiseLevel), kSilver);
    return l;
}

// Each arrow is a triangle whose tip lies 10 px outside the plot edge, with its base 4 px outside
// and 4 px above and below the level's row. A lead runs from the chart's outer edge to the tip.
// The source text starts just inside the plot's left edge; the output text is right-aligned to end
// 2 px inside the right edge. Both sit 9 px above their rows.
SourceMarkers sourceMarkers(const Input &in, const TextWidth &width) {
    const QRect &p = in.chartRect;
    const QRect &b = in.chartBounds;
    const int L = p.left();
    const int R = p.right();
    SourceMarkers m;

    const int rS = leftRow(in, in.sourceLevel);
    m.sourceArrow << QPoint(L - 4, rS + 4) << QPoint(L - 10, rS) << QPoint(L - 4, rS - 4);
    m.sourceText = {splText(in.sourceLevel), QPoint(L + 2, rS - 9), kMarkerFont};
    m.sourceLead = QLine(b.left(), rS, L - 10, rS);

    const int rE = rightRow(in, in.micOutLevel);
    m.outputArrow << QPoint(R + 4, rE + 4) << QPoint(R + 10, rE) << QPoint(R + 4, rE - 4);
    m.outputLead = QLine(R + 10, rE, b.right(), rE);
    const QString out = calc::numfmt::fixed(in.micOutLevel, 0) + electricUnit(in);
    const int w = width ? width(out, kMarkerFont) : 0;
    m.outputText = {out, QPoint(R - 2 - w, rE - 9), kMarkerFont};
    return m;
}

// Spans the plot area from its top down to the maximum level's row. The caption sits 16 px above
// that row.
Zone maxLevelZone(const Input &in) {
    const QRect &p = in.chartRect;
    const int rMax = leftRow(in, in.maxLevel);
    Zone z;
    z.drawn = true;
    z.rect = edges(p.left(), p.top(), p.right(), rMax);
    z.hatchBackground = kRed;
    z.caption = {QStringLiteral("Mic Max level = ") + splText(in.maxLevel),
                 QPoint(2 * tenth(p) + p.left() - 8, rMax - 16), kCaptionFont};
    return z;
}

// Level 0 on the right axis is the full-scale row. Because rows grow downward, the zone spans from
// the maximum level's row down to that row.
Zone clippingZone(const Input &in) {
    Zone z;
    if (!in.digital)
        return z;
    const QRect &p = in.chartRect;
    const int rMax = leftRow(in, in.maxLevel);
    const int r0 = rightRow(in, 0);
    // The maximum level comes before full scale: nothing clips.
    if (rMax > r0)
        return z;
    const int a = tenth(p);
    z.drawn = true;
    // Eight tenths counted from the chart's left edge, not the plot area's.
    z.rect = edges(8 * a, rMax, p.right(), r0);
    z.hatchBackground = kOrange;
    z.caption = {QStringLiteral("Digital clipping"), QPoint(6 * a + p.left() - 8, r0 - 18),
                 kCaptionFont};
    return z;
}

// Spans from the noise level's row down to the plot bottom. The caption sits 2 px below the row.
Zone noiseZone(const Input &in) {
    const QRect &p = in.chartRect;
    const int rN = rightRow(in, in.noiseLevel);
    Zone z;
    z.drawn = true;
    z.rect = edges(p.left(), rN, p.right(), p.bottom());
    z.hatchBackground = kGrey;
    z.caption = {QStringLiteral("Mic Noise level = ") + calc::numfmt::fixed(in.noiseLevel, 0) +
                     electricUnit(in),
                 QPoint(2 * tenth(p) + p.left() - 8, rN + 2), kCaptionFont};
    return z;
}

// Columns two to four tenths into the plot area; rows from the maximum level on the left axis to
// the noise level on the right axis. With a = 88 and a left edge at 120 this gives x 296 to 472.
QRect acousticRangeBar(const Input &in) {
    const QRect &p = in.chartRect;
    const int a = tenth(p);
    return edges(2 * a + p.left(), leftRow(in, in.maxLevel), 4 * a + p.left(),
                 rightRow(in, in.noiseLevel));
}

// Columns six to eight tenths into the plot area; rows from the sensitivity reference level on the
// left axis to the noise level on the right axis.
QRect electricRangeBar(const Input &in) {
    const QRect &p = in.chartRect;
    const int a = tenth(p);
    return edges(6 * a + p.left(), leftRow(in, calc::conv::kSensRefSpl), 8 * a + p.left(),
                 rightRow(in, in.noiseLevel));
}

void DrawSideCaptions(ChartCanvas &canvas, const Input &in) {
    const SideCaptions c = sideCaptions(in, canvasWidth(canvas));
    drawText(canvas, c.acoustic);
    drawText(canvas, c.electric);
}

void DrawReferenceLines(ChartCanvas &canvas, const Input &in) {
    const ReferenceLines l = referenceLines(in);
    // Width and style are set once for all three lines; the lambda changes only the colour. The
    // label's drawText leaves the pen as it is.
    canvas.setPenWidth(1);
    canvas.setPenStyle(Qt::DashDotLine);
    auto draw = [&canvas](const ReferenceLine &line) {
        canvas.setPenColor(kGrey);
        drawLine(canvas, line.grey);
        canvas.setPenColor(line.color);
        drawLine(canvas, line.plot);
    };
    draw(l.ref94);
    drawText(canvas, l.label94);
    draw(l.maxLevel);
    draw(l.noise);
}

void DrawSourceMarkers(ChartCanvas &canvas, const Input &in) {
    const SourceMarkers m = sourceMarkers(in, canvasWidth(canvas));
    // Each lambda sets the pen width and style itself, because drawText between them changes the
    // canvas's font state.
    auto arrow = [&canvas](const QPolygon &triangle) {
        canvas.setPenWidth(1);
        setPen(canvas, kLime, Qt::SolidLine);
        canvas.setBrushColor(kLime);
        canvas.polygon(triangle);
    };
    auto lead = [&canvas](const QLine &l) {
        canvas.setPenWidth(1);
        setPen(canvas, kLime, Qt::DashLine);
        drawLine(canvas, l);
    };
    arrow(m.sourceArrow);
    drawText(canvas, m.sourceText);
    lead(m.sourceLead);
    arrow(m.outputArrow);
    lead(m.outputLead);
    drawText(canvas, m.outputText);
}

void DrawMaxLevelZone(ChartCanvas &canvas, const Input &in) {
    drawZone(canvas, maxLevelZone(in));
}

void DrawClippingZone(ChartCanvas &canvas, const Input &in) {
    drawZone(canvas, clippingZone(in));
}

void DrawNoiseZone(ChartCanvas &canvas, const Input &in) {
    drawZone(canvas, noiseZone(in));
}

void DrawAcousticRangeBar(ChartCanvas &canvas, const Input &in) {
    drawBar(canvas, acousticRangeBar(in), kBlue, kAqua);
}

void DrawElectricRangeBar(ChartCanvas &canvas, const Input &in) {
    drawBar(canvas, electricRangeBar(in), kGreen, kLime);
}

// The call order is the paint order: later drawings land on top of earlier ones where they
// overlap.
void DrawAll(ChartCanvas &canvas, const Input &in) {
    DrawSideCaptions(canvas, in);
    DrawReferenceLines(canvas, in);
    DrawSourceMarkers(canvas, in);
    DrawMaxLevelZone(canvas, in);
    DrawClippingZone(canvas, in);
    DrawNoiseZone(canvas, in);
    DrawAcousticRangeBar(canvas, in);
    DrawElectricRangeBar(canvas, in);
}

} // namespace chart::overlays
