// SPDX-License-Identifier: GPL-3.0-or-later
#include "budgetchart/chainchart.h"

#include "calc/levelbudget.h"
#include "calc/numfmt.h"
#include "chart/labeltexts.h"

#include <QStringList>
#include <cmath>

namespace budgetchart {

namespace {

using Level = std::optional<double>;

Level finiteLevel(double v) {
    return std::isfinite(v) ? Level(v) : std::nullopt;
}

// A whole level as the chart writes its levels: "112 dBSPL".
QString spl(double v) {
    return calc::numfmt::fixed(v, 0) + QLatin1Char(' ') + QLatin1String(chart::labeltext::kSplUnit);
}

QString decibels(std::optional<double> calc::MatchingFigures::*figure, double v) {
    return calc::shownFigure(figure, v).text + QStringLiteral(" dB");
}

// "the converter clips first at 112 dBSPL"
QString firstClip(const ChainLevels &l) {
    calc::ClipPoint point = calc::ClipPoint::MicMaximum;
    switch (l.clipsFirst) {
    case calc::Part::Microphone:
        if (l.digital && l.micFullScale && *l.micFullScale == *l.clipSpl)
            point = calc::ClipPoint::MicFullScale;
        break;
    case calc::Part::Preamp:
        point = calc::ClipPoint::Preamp;
        break;
    case calc::Part::Converter:
        point = calc::converterClipPoint(l.digital);
        break;
    }
    return calc::clipText(point, true) + QStringLiteral(" at ") + spl(*l.clipSpl);
}

QString answerLine(const ChainLevels &l) {
    QStringList parts;
    if (l.gainNeeded)
        parts << QStringLiteral("gain needed ") +
                     decibels(&calc::MatchingFigures::gain_needed_db, *l.gainNeeded);
    if (l.clipSpl)
        parts << firstClip(l);
    if (l.noiseAdded)
        parts << QStringLiteral("noise added ") +
                     decibels(&calc::MatchingFigures::noise_added_db, *l.noiseAdded);
    if (l.usableRange)
        parts << QStringLiteral("usable range ") +
                     decibels(&calc::MatchingFigures::usable_range_db, *l.usableRange);
    QString line = parts.join(QStringLiteral(" \u00b7 "));
    if (!line.isEmpty())
        line[0] = line[0].toUpper();
    return line;
}

} // namespace

std::optional<ChainLevels> chainLevels(const calc::LevelBudget &budget,
                                       const calc::ChainInputs &chain, const calc::Given &given) {
    const calc::MicLevels mic = calc::micLevels(budget, given);
    if (!mic.sens || (mic.kind != calc::MicKind::Analog && mic.kind != calc::MicKind::Digital))
        return std::nullopt;
    const calc::MatchingFigures f = calc::matchingFigures(mic, chain);
    ChainLevels l;
    l.digital = mic.kind == calc::MicKind::Digital;
    l.sensitivity = *mic.sens;
    l.micMax = f.mic_max_spl;
    l.micFullScale = f.mic_full_scale_spl;
    l.preampOverload = f.preamp_overload_spl;
    l.converterClip = f.converter_clip_spl;
    // The source level whose output lands on the target after the gain used.
    std::optional<double> target = calc::targetLevel(mic.kind, chain);
    if (target && !l.digital && chain.converterRef)
        *target += *chain.converterRef;
    if (target && f.gain_used_db)
        l.onTarget =
            finiteLevel(*target - *f.gain_used_db - l.sensitivity + calc::conv::kSensRefSpl);
    l.noiseFloor = f.noise_floor_spl;
    l.noiseAdded = f.noise_added_db;
    l.gainNeeded = f.gain_needed_db;
    l.usableRange = f.usable_range_db;
    l.clipSpl = f.clip_spl;
    if (f.clips_first)
        l.clipsFirst = *f.clips_first;
    return l;
}

chart::overlays::Chain chainOverlay(const ChainLevels &l) {
    using chart::overlays::ChainRole;
    chart::overlays::Chain chain;
    const QString unit = QLatin1Char(' ') + calc::unitName(calc::levelUnitOf(l.digital));
    auto add = [&](const Level &level, ChainRole role, const QString &what) {
        if (!level)
            return;
        chain.levels.push_back(
            {*level, role, what + QStringLiteral(": ") + spl(*level),
             calc::numfmt::fixed(*level + l.sensitivity - calc::conv::kSensRefSpl, 0) + unit});
    };
    // A clip point's label says where it is the chain's first.
    auto addClip = [&](const Level &level, calc::Part part, calc::ClipPoint point) {
        add(level, ChainRole::ClipPoint, calc::clipLabel(point, l.clipSpl && l.clipsFirst == part));
    };
    if (!l.digital)
        addClip(l.preampOverload, calc::Part::Preamp, calc::ClipPoint::Preamp);
    addClip(l.converterClip, calc::Part::Converter, calc::converterClipPoint(l.digital));
    add(l.onTarget, ChainRole::Target, QStringLiteral("On target"));
    // A floor the chain hardly raises is the microphone's own, already drawn;
    // judged on the noise added as the answer line shows it.
    if (!l.digital && l.noiseAdded &&
        calc::shownFigure(&calc::MatchingFigures::noise_added_db, *l.noiseAdded).value > 0)
        add(l.noiseFloor, ChainRole::NoiseFloor, QStringLiteral("Chain noise floor"));
    if (l.clipSpl && l.clipsFirst != calc::Part::Microphone)
        chain.clipZoneFrom = l.clipSpl;
    chain.answer = answerLine(l);
    return chain;
}

} // namespace budgetchart
