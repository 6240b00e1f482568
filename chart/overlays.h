// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the chart shows of the microphone, drawn over the scales after every
// paint: hatched zones, range bars, reference lines, markers and captions.
// Each routine has a pure geometry function (positions, rectangles, texts)
// and a drawing function that applies the pens, brushes and fonts; neither
// knows the window.
#include <QColor>
#include <QLine>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

class QPaintDevice;

namespace chart {

class ChartCanvas;

namespace overlays {

// The values the overlays are drawn from, read at drawing time.
struct Input {
    bool digital = false;
    double maxLevel = 0;                 // dBSPL, on the left axis
    double noiseLevel = 0;               // dBu (analog) or dBFS (digital), on the right axis
    double sourceLevel = 0;              // dBSPL, on the left axis
    double micOutLevel = 0;              // dBu (analog) or dBFS (digital), on the right axis
    QRect chartRect;                     // the plot area's edges L, T, R, B
    QRect chartBounds;                   // the whole chart, BL and BR
    std::function<int(double)> leftRow;  // row of a level on the acoustic axis
    std::function<int(double)> rightRow; // row of a level on the electric axis
};

struct FontSpec {
    QColor color;
    int pointSize = 10;
    bool bold = false;
};

// A text placed by its top-left corner.
struct Text {
    QString text;
    QPoint pos;
    FontSpec font;
};

// Width in pixels of a text in a font of the canvas's face.
using TextWidth = std::function<int(const QString &text, const FontSpec &font)>;

// a: a tenth of the plot area's width, remainder dropped.
int tenth(const QRect &chartRect);

struct SideCaptions {
    Text acoustic;
    Text electric; // "Electric", or "Digital" for a digital microphone
};
SideCaptions sideCaptions(const Input &in, const TextWidth &width);
// The boxes of the two side captions as they are drawn on `device` in the
// chart's default face, which no axis label may stand under. Only
// in.chartBounds and in.digital count.
std::vector<QRect> sideCaptionBoxes(const Input &in, const QPaintDevice &device);

// A level's grey line across the chart and its coloured line over the plot area.
struct ReferenceLine {
    QLine grey;
    QLine plot;
    QColor color;
};
struct ReferenceLines {
    ReferenceLine ref94;
    Text label94;
    ReferenceLine maxLevel;
    ReferenceLine noise;
};
ReferenceLines referenceLines(const Input &in);

struct SourceMarkers {
    QPolygon sourceArrow;
    Text sourceText;
    QLine sourceLead;
    QPolygon outputArrow;
    QLine outputLead;
    Text outputText;
};
SourceMarkers sourceMarkers(const Input &in, const TextWidth &width);

// A hatched zone; rect holds normalised edges (QRect::setCoords).
struct Zone {
    bool drawn = false;
    QRect rect;
    QColor hatchBackground;
    Text caption;
};
Zone maxLevelZone(const Input &in);
Zone clippingZone(const Input &in);
Zone noiseZone(const Input &in);

// The two bars, as normalised edges.
QRect acousticRangeBar(const Input &in);
QRect electricRangeBar(const Input &in);

// The canvas's measures and its drawing of a text and a zone, for the
// overlays drawn beside these (chainoverlay.h).
TextWidth canvasWidth(ChartCanvas &canvas);
using TextHeight = std::function<int(const FontSpec &font)>;
TextHeight canvasHeight(ChartCanvas &canvas);
void drawText(ChartCanvas &canvas, const Text &t);
void drawZone(ChartCanvas &canvas, const Zone &z);

void DrawSideCaptions(ChartCanvas &canvas, const Input &in);
void DrawReferenceLines(ChartCanvas &canvas, const Input &in);
void DrawSourceMarkers(ChartCanvas &canvas, const Input &in);
void DrawMaxLevelZone(ChartCanvas &canvas, const Input &in);
void DrawClippingZone(ChartCanvas &canvas, const Input &in);
void DrawNoiseZone(ChartCanvas &canvas, const Input &in);
void DrawAcousticRangeBar(ChartCanvas &canvas, const Input &in);
void DrawElectricRangeBar(ChartCanvas &canvas, const Input &in);

// All eight, in the after-paint order.
void DrawAll(ChartCanvas &canvas, const Input &in);

} // namespace overlays

} // namespace chart
