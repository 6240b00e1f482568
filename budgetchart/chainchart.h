// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the chart shows of the preamp and the converter after a microphone:
// their clip points, the level of the source that lands on the target and the
// chain's noise floor, each in dBSPL, with the words the chart labels them by.
#include "calc/matching.h"
#include "chart/chainoverlay.h"

#include <QString>
#include <optional>

namespace calc {
class LevelBudget;
} // namespace calc

namespace budgetchart {

// The chain's levels in dBSPL; empty where an input is not given.
struct ChainLevels {
    bool digital = false;
    // dBu (analog) or dBFS (digital): a level's output is spl + sensitivity - 94.
    double sensitivity = 0;
    std::optional<double> micMax;         // the sheet's maximum SPL
    std::optional<double> micFullScale;   // a digital microphone's 0 dBFS
    std::optional<double> preampOverload; // analog
    std::optional<double> converterClip;  // the digital gain's, for a digital microphone
    std::optional<double> onTarget;       // the source level that lands on the target
    std::optional<double> noiseFloor;
    std::optional<double> noiseAdded; // dB, by the chain over the microphone's own noise
    std::optional<double> gainNeeded;
    std::optional<double> usableRange;
    // The lowest clip point and its part.
    std::optional<double> clipSpl;
    calc::Part clipsFirst = calc::Part::Microphone;
    // The source level, and the target the gain brings it to (in targetUnit).
    std::optional<double> source;
    std::optional<double> target;
    QString targetUnit;
};

// The chain's levels from the matching figures of what `given` says was
// given of `budget`, at the gain used; empty for a microphone without a
// sensitivity (nothing ties them to a sound level).
std::optional<ChainLevels> chainLevels(const calc::LevelBudget &budget,
                                       const calc::ChainInputs &chain, const calc::Given &given);

// The chart's drawing of those levels: labelled lines, the zone above the
// lowest clip point unless the microphone's own zone marks it, the answers.
chart::overlays::Chain chainOverlay(const ChainLevels &levels);

} // namespace budgetchart
