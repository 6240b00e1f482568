// SPDX-License-Identifier: GPL-3.0-or-later
#include "budgetchart/chainchart.h"

#include "calc/levelbudget.h"
#include "calc/numfmt.h"
#include "chart/labeltexts.h"

#include <QStringList>

namespace budgetchart {

namespace {

using Level = std::optional<double>;

// A level with one decimal, as the answer line gives its figures: "112.0 dBSPL".
QString spl(double v) {
    return calc::numfmt::fixed(v, 1) + QLatin1Char(' ') + QLatin1String(chart::labeltext::kSplUnit);
}

QString decibels(std::optional<double> calc::MatchingFigures::*figure, double v) {
    return calc::shownFigure(figure, v).text + QStringLiteral(" dB");
}

// The lowest clip point's words (with a clip_spl and clips_first).
calc::ClipPoint firstClipPoint(const calc::MatchingFigures &l) {
    switch (*l.clips_first) {
    case calc::Part::Microphone:
        if (l.digital && l.mic_full_scale_spl && *l.mic_full_scale_spl == *l.clip_spl)
            return calc::ClipPoint::MicFullScale;
        return calc::ClipPoint::MicMaximum;
    case calc::Part::Preamp:
        return calc::ClipPoint::Preamp;
    case calc::Part::Converter:
        return calc::converterClipPoint(l.digital);
    }
    return calc::ClipPoint::MicMaximum;
}

// "the converter clips first at 112 dBSPL"
QString firstClip(const calc::MatchingFigures &l) {
    return calc::clipText(firstClipPoint(l), true) + QStringLiteral(" at ") + spl(*l.clip_spl);
}

// The first problem: the part the source clips, and by how much.
QString sourceClips(const ChainFigures &c) {
    const calc::MatchingFigures &l = c.figures;
    if (!c.source || !l.clip_spl || !l.clips_first)
        return {};
    const double by =
        calc::shownFigure(&calc::MatchingFigures::headroom_db, *c.source - *l.clip_spl).value;
    if (!(by > 0))
        return {};
    return QStringLiteral("the source clips ") + calc::thePart(firstClipPoint(l)) +
           QStringLiteral(" by ") + decibels(&calc::MatchingFigures::headroom_db, by);
}

QString answerLine(const ChainFigures &c) {
    const calc::MatchingFigures &l = c.figures;
    QStringList parts;
    if (const QString problem = sourceClips(c); !problem.isEmpty())
        parts << problem;
    if (l.gain_needed_db)
        parts << QStringLiteral("gain needed ") +
                     decibels(&calc::MatchingFigures::gain_needed_db, *l.gain_needed_db);
    if (l.clip_spl && l.clips_first)
        parts << firstClip(l);
    if (l.noise_added_db)
        parts << QStringLiteral("noise added ") +
                     decibels(&calc::MatchingFigures::noise_added_db, *l.noise_added_db);
    if (l.usable_range_db)
        parts << QStringLiteral("usable range ") +
                     decibels(&calc::MatchingFigures::usable_range_db, *l.usable_range_db);
    QString line = parts.join(QStringLiteral(" \u00b7 "));
    if (!line.isEmpty())
        line[0] = line[0].toUpper();
    return line;
}

} // namespace

std::optional<ChainFigures> chainFigures(const calc::LevelBudget &budget,
                                         const calc::ChainInputs &chain, const calc::Given &given) {
    const calc::MicLevels mic = calc::micLevels(budget, given);
    if (!mic.sens || (mic.kind != calc::MicKind::Analog && mic.kind != calc::MicKind::Digital))
        return std::nullopt;
    ChainFigures c;
    c.figures = calc::matchingFigures(mic, chain);
    c.sensitivity = *mic.sens;
    c.source = mic.sourceSpl;
    c.target = calc::targetLevel(mic.kind, chain);
    c.targetUnit = calc::unitName(calc::targetUnit(mic.kind, chain));
    return c;
}

chart::overlays::Chain chainOverlay(const ChainFigures &c) {
    using chart::overlays::ChainRole;
    const calc::MatchingFigures &l = c.figures;
    chart::overlays::Chain chain;
    const QString unit = QLatin1Char(' ') + calc::unitName(calc::levelUnitOf(l.digital));
    auto add = [&](const Level &level, ChainRole role, const QString &what,
                   const QString &electric = QString()) {
        if (!level)
            return;
        chain.levels.push_back(
            {*level, role, what + QStringLiteral(": ") + spl(*level),
             electric + calc::numfmt::fixed(*level + c.sensitivity - calc::conv::kSensRefSpl, 1) +
                 unit});
    };
    // The lowest clip point's part, where there is one.
    const bool hasFirst = l.clip_spl && l.clips_first;
    const calc::Part first = hasFirst ? *l.clips_first : calc::Part::Microphone;
    // A clip point's label says where it is the chain's first.
    auto addClip = [&](const Level &level, calc::Part part, calc::ClipPoint point) {
        add(level, ChainRole::ClipPoint, calc::clipLabel(point, hasFirst && first == part));
    };
    if (!l.digital)
        addClip(l.preamp_overload_spl, calc::Part::Preamp, calc::ClipPoint::Preamp);
    // A digital gain's clip point above full scale is never reached: not drawn.
    if (!calc::digitalGainClipUnreached(l))
        addClip(l.converter_clip_spl, calc::Part::Converter, calc::converterClipPoint(l.digital));
    // The target named beside the level that reaches it: the microphone's
    // own output there is another unit's number.
    add(l.on_target_spl, ChainRole::Target,
        c.target ? QStringLiteral("On target (%1 %2)")
                       .arg(calc::numfmt::general(*c.target), c.targetUnit)
                 : QStringLiteral("On target"),
        QStringLiteral("mic out "));
    // A floor the chain hardly raises is the microphone's own, already drawn;
    // judged on the noise added as the answer line shows it.
    if (!l.digital && l.noise_added_db &&
        calc::shownFigure(&calc::MatchingFigures::noise_added_db, *l.noise_added_db).value > 0)
        add(l.noise_floor_spl, ChainRole::NoiseFloor, QStringLiteral("Chain noise floor"));
    if (hasFirst && first != calc::Part::Microphone)
        chain.clipZoneFrom = l.clip_spl;
    chain.answer = answerLine(c);
    return chain;
}

} // namespace budgetchart
