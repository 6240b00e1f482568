// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the chart shows of the preamp and the converter after a microphone:
// their clip points, the level of the source that lands on the target and the
// chain's noise floor, each in dBSPL, with the words the chart labels them by.
// Every level is a matching figure (calc/matching.h); none is worked out here.
#include "calc/matching.h"
#include "chart/chainoverlay.h"

#include <QString>
#include <optional>

namespace calc {
class LevelBudget;
} // namespace calc

namespace budgetchart {

// The matching figures the chart draws the chain from, and the sensitivity
// that refers them to the electric side (dBu, or dBFS for a digital
// microphone: a level's output is spl + sensitivity - 94).
struct ChainFigures {
    calc::MatchingFigures figures;
    double sensitivity = 0;
    // The source level, and the target the gain brings it to (in targetUnit):
    // inputs the labels name, not levels worked out here.
    std::optional<double> source;
    std::optional<double> target;
    QString targetUnit;
};

// The figures of what `given` says was given of `budget`, at the gain used;
// empty for a microphone without a sensitivity (nothing ties them to a sound
// level).
std::optional<ChainFigures> chainFigures(const calc::LevelBudget &budget,
                                         const calc::ChainInputs &chain, const calc::Given &given);

// The chart's drawing of those figures: labelled lines, the zone above the
// lowest clip point unless the microphone's own zone marks it, the answers.
chart::overlays::Chain chainOverlay(const ChainFigures &chain);

} // namespace budgetchart
