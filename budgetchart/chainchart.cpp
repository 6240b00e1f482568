// SPDX-License-Identifier: GPL-3.0-or-later
#include "budgetchart/chainchart.h"

#include "calc/levelbudget.h"
#include "calc/numfmt.h"

#include <QStringList>

namespace budgetchart {

namespace {

using Level = std::optional<double>;

QString spl(double v) {
    return calc::numfmt::fixed(v, 0) + QStringLiteral(" dB SPL");
}

QString decibels(double v) {
    return calc::numfmt::fixed(v, 1) + QStringLiteral(" dB");
}

// "the converter clips first at 112 dB SPL", in the words of the part.
QString firstClip(const calc::MatchingFigures &l) {
    QString what;
    switch (*l.clips_first) {
    case calc::Part::Microphone:
        what = l.digital && l.mic_full_scale_spl && *l.mic_full_scale_spl == *l.clip_spl
                   ? QStringLiteral("the microphone's full scale comes first")
                   : QStringLiteral("the microphone's maximum comes first");
        break;
    case calc::Part::Preamp:
        what = QStringLiteral("the preamp overloads first");
        break;
    case calc::Part::Converter:
        what = l.digital ? QStringLiteral("the digital gain clips first")
                         : QStringLiteral("the converter clips first");
        break;
    }
    return what + QStringLiteral(" at ") + spl(*l.clip_spl);
}

QString answerLine(const calc::MatchingFigures &l) {
    QStringList parts;
    if (l.gain_needed_db)
        parts << QStringLiteral("gain needed ") + decibels(*l.gain_needed_db);
    if (l.clip_spl && l.clips_first)
        parts << firstClip(l);
    if (l.noise_added_db)
        parts << QStringLiteral("noise added ") + decibels(*l.noise_added_db);
    if (l.usable_range_db)
        parts << QStringLiteral("usable range ") + decibels(*l.usable_range_db);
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
    return ChainFigures{calc::matchingFigures(mic, chain), *mic.sens};
}

chart::overlays::Chain chainOverlay(const ChainFigures &c) {
    using chart::overlays::ChainRole;
    const calc::MatchingFigures &l = c.figures;
    chart::overlays::Chain chain;
    const QString unit = QLatin1Char(' ') + calc::unitName(calc::levelUnitOf(l.digital));
    auto add = [&](const Level &level, ChainRole role, const QString &what) {
        if (!level)
            return;
        chain.levels.push_back({*level, role, what + QStringLiteral(": ") + spl(*level),
                                calc::numfmt::fixed(*level + c.sensitivity - 94, 0) + unit});
    };
    // The lowest clip point's part, where there is one.
    const std::optional<calc::Part> first = l.clip_spl ? l.clips_first : std::nullopt;
    auto clipText = [&](calc::Part part, const QString &what, const QString &whatFirst) {
        return first == part ? whatFirst : what;
    };
    if (l.digital) {
        add(l.converter_clip_spl, ChainRole::ClipPoint,
            clipText(calc::Part::Converter, QStringLiteral("Digital gain clips"),
                     QStringLiteral("Digital gain clips first")));
    } else {
        add(l.preamp_overload_spl, ChainRole::ClipPoint,
            clipText(calc::Part::Preamp, QStringLiteral("Preamp overloads"),
                     QStringLiteral("Preamp overloads first")));
        add(l.converter_clip_spl, ChainRole::ClipPoint,
            clipText(calc::Part::Converter, QStringLiteral("Converter clips"),
                     QStringLiteral("Converter clips first")));
    }
    add(l.on_target_spl, ChainRole::Target, QStringLiteral("On target"));
    // A floor the chain hardly raises is the microphone's own, already drawn;
    // judged on the noise added as the answer line shows it.
    if (!l.digital && l.noise_added_db && calc::numfmt::roundHalfAway(*l.noise_added_db, 1) >= 0.1)
        add(l.noise_floor_spl, ChainRole::NoiseFloor, QStringLiteral("Chain noise floor"));
    if (first && *first != calc::Part::Microphone)
        chain.clipZoneFrom = l.clip_spl;
    chain.answer = answerLine(l);
    return chain;
}

} // namespace budgetchart
