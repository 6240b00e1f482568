// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Levels of the parts that follow the microphone, drawn across the chart over
// the other overlays: a line per level with a label at each side, a hatched
// zone above the lowest clip point and one line of answers between the two
// side captions. The caller gives every level in dBSPL with its texts; what
// the levels are and how they were found is the caller's business.
//
// One pure layout function places everything (rows, stacked labels, arrows,
// the zone, the answer line); the drawing functions only apply colours to it.
#include "chart/overlays.h"

#include <QColor>
#include <QLine>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace chart {

class ChartCanvas;

namespace overlays {

// How a level is drawn: a part's clip point, the level that lands on the
// target, or the noise floor of the whole chain.
enum class ChainRole { ClipPoint, Target, NoiseFloor };

struct ChainLevel {
    double level = 0; // dBSPL, placed on the acoustic axis
    ChainRole role = ChainRole::ClipPoint;
    QString acousticText; // at the plot area's left edge
    QString electricText; // at its right edge
};

struct Chain {
    std::vector<ChainLevel> levels;
    // The range above this level (dBSPL) is hatched in the chain's colour,
    // up to the microphone's own zone above its maximum level.
    std::optional<double> clipZoneFrom;
    // One line between the side captions.
    QString answer;
    bool empty() const { return levels.empty() && !clipZoneFrom && answer.isEmpty(); }
};

struct ChainLevelLayout {
    size_t index = 0; // into Chain::levels
    int row = 0;      // the level's row on the acoustic axis
    // -1 above the plot area, +1 below it, 0 within (rows on its edges count
    // as within); a level outside draws no line, only its labels at that
    // edge with an arrow pointing out.
    int outside = 0;
    QLine line;
    Text acoustic;
    Text electric;
    QPolygon acousticArrow;
    QPolygon electricArrow;
    Qt::PenStyle penStyle = Qt::SolidLine;
    // Where the labels stand: their boxes are cleared to the background first.
    QRect acousticBox;
    QRect electricBox;
};

struct ChainLayout {
    std::vector<ChainLevelLayout> levels; // ascending by label position
    Zone zone;
    Text answer;
    QRect answerBox; // cleared to the background first, as the labels' boxes
    bool answerDrawn = false;
};

// Where everything of `chain` goes on the chart that `in` describes. Labels
// keep clear of one another and of the other overlays' texts; where the plot
// area has no room left for a label, its level is a line alone (its texts
// and boxes empty).
ChainLayout chainLayout(const Input &in, const Chain &chain, const TextWidth &width,
                        const TextHeight &height);

// The zone goes beneath the microphone's own zones, the levels and the
// answer above everything.
void DrawChainZone(ChartCanvas &canvas, const ChainLayout &layout);
void DrawChainLevels(ChartCanvas &canvas, const ChainLayout &layout, const QColor &background);

// DrawAll with the chain woven in; an empty chain draws exactly DrawAll.
void DrawAll(ChartCanvas &canvas, const Input &in, const Chain &chain,
             const QColor &background = Qt::black);

} // namespace overlays

} // namespace chart
