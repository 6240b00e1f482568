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

// A level with one decimal, as the answer line gives its figures: "112.0 dBSPL".
QString spl(double v) {
    return calc::numfmt::fixed(v, 1) + QLatin1Char(' ') + QLatin1String(chart::labeltext::kSplUnit);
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

// The first problem: the part the source clips, and by how much.
QString sourceClips(const ChainLevels &l) {
    if (!l.source || !l.clipSpl)
        return {};
    const double by = calc::numfmt::roundHalfAway(*l.source - *l.clipSpl, 1);
    if (!(by > 0))
        return {};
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
    return QStringLiteral("the source clips ") + calc::thePart(point) + QStringLiteral(" by ") +
           decibels(&calc::MatchingFigures::headroom_db, by);
}

QString answerLine(const ChainLevels &l) {
    QStringList parts;
    if (const QString problem = sourceClips(l); !problem.isEmpty())
        parts << problem;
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
    // A digital gain's clip point above full scale is never reached: not drawn.
    if (!calc::digitalGainClipUnreached(f))
        l.converterClip = f.converter_clip_spl;
    l.source = mic.sourceSpl;
    // The source level whose output lands on the target after the gain used.
    l.target = calc::targetLevel(mic.kind, chain);
    l.targetUnit = calc::unitName(calc::targetUnit(mic.kind, chain));
    std::optional<double> target = l.target;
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
    auto add = [&](const Level &level, ChainRole role, const QString &what,
                   const QString &electric = QString()) {
        if (!level)
            return;
        chain.levels.push_back(
            {*level, role, what + QStringLiteral(": ") + spl(*level),
             electric + calc::numfmt::fixed(*level + l.sensitivity - calc::conv::kSensRefSpl, 1) +
                 unit});
    };
    // A clip point's label says where it is the chain's first.
    auto addClip = [&](const Level &level, calc::Part part, calc::ClipPoint point) {
        add(level, ChainRole::ClipPoint, calc::clipLabel(point, l.clipSpl && l.clipsFirst == part));
    };
    if (!l.digital)
        addClip(l.preampOverload, calc::Part::Preamp, calc::ClipPoint::Preamp);
    addClip(l.converterClip, calc::Part::Converter, calc::converterClipPoint(l.digital));
    // The target named beside the level that reaches it: the microphone's
    // own output there is another unit's number.
    add(l.onTarget, ChainRole::Target,
        l.target ? QStringLiteral("On target (%1 %2)")
                       .arg(calc::numfmt::general(*l.target), l.targetUnit)
                 : QStringLiteral("On target"),
        QStringLiteral("mic out "));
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
