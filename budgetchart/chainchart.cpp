// SPDX-License-Identifier: GPL-3.0-or-later
#include "budgetchart/chainchart.h"

#include "calc/levelbudget.h"
#include "calc/numfmt.h"

#include <QStringList>
#include <cmath>

namespace {

using Level = std::optional<double>;

Level finiteLevel(double v) {
    return std::isfinite(v) ? Level(v) : std::nullopt;
}

// The lowest clip point given, and its part; the microphone wins a tie, as
// its limit is the one no setting moves.
void findFirstClip(ChainLevels &l) {
    const std::pair<Level, ChainPart> points[] = {
        {l.digital ? l.micFullScale : l.micMax, ChainPart::Microphone},
        {l.digital ? l.micMax : Level(), ChainPart::Microphone},
        {l.preampOverload, ChainPart::Preamp},
        {l.converterClip, ChainPart::Converter}};
    for (const auto &[spl, part] : points)
        if (spl && (!l.clipSpl || *spl < *l.clipSpl)) {
            l.clipSpl = spl;
            l.clipsFirst = part;
        }
}

QString spl(double v) {
    return numfmt::fixed(v, 0) + QStringLiteral(" dB SPL");
}

QString decibels(double v) {
    return numfmt::fixed(v, 1) + QStringLiteral(" dB");
}

// "the converter clips first at 112 dB SPL", in the words of the part.
QString firstClip(const ChainLevels &l) {
    QString what;
    switch (l.clipsFirst) {
    case ChainPart::Microphone:
        what = l.digital && l.micFullScale && *l.micFullScale == *l.clipSpl
                   ? QStringLiteral("the microphone's full scale comes first")
                   : QStringLiteral("the microphone's maximum comes first");
        break;
    case ChainPart::Preamp:
        what = QStringLiteral("the preamp overloads first");
        break;
    case ChainPart::Converter:
        what = l.digital ? QStringLiteral("the digital gain clips first")
                         : QStringLiteral("the converter clips first");
        break;
    }
    return what + QStringLiteral(" at ") + spl(*l.clipSpl);
}

QString answerLine(const ChainLevels &l) {
    QStringList parts;
    if (l.gainNeeded)
        parts << QStringLiteral("gain needed ") + decibels(*l.gainNeeded);
    if (l.clipSpl)
        parts << firstClip(l);
    if (l.noiseAdded)
        parts << QStringLiteral("noise added ") + decibels(*l.noiseAdded);
    if (l.usableRange)
        parts << QStringLiteral("usable range ") + decibels(*l.usableRange);
    QString line = parts.join(QStringLiteral(" \u00b7 "));
    if (!line.isEmpty())
        line[0] = line[0].toUpper();
    return line;
}

} // namespace

std::optional<ChainLevels> chainLevels(const LevelBudget &budget, const ChainInputs &chain) {
    const MicLevels mic = micLevels(budget);
    if (!mic.out || (mic.kind != MicKind::Analog && mic.kind != MicKind::Digital))
        return std::nullopt;
    const MatchingFigures f = matchingFigures(mic, chain);
    ChainLevels l;
    l.digital = mic.kind == MicKind::Digital;
    const double source = budget.value(Field::SourceLevel_dBSPL);
    // The output at the source level less the source's distance from 94 dBSPL.
    l.sensitivity = *mic.out - source + 94;
    const double s = l.sensitivity;
    const double g = mic.gain;
    const double maxLevel = budget.state().MicParams.MicMaxLevel_dBSPL;
    if (maxLevel > 0 && std::isfinite(maxLevel))
        l.micMax = maxLevel;
    const double target = targetLevel(mic.kind, chain);
    if (l.digital) {
        l.micFullScale = finiteLevel(94 - s);
        l.converterClip = finiteLevel(94 - s - g);
        l.onTarget = finiteLevel(target - g - s + 94);
    } else {
        if (chain.preampMaxInput)
            l.preampOverload = finiteLevel(*chain.preampMaxInput - s + 94);
        if (chain.converterRef)
            l.converterClip = finiteLevel(*chain.converterRef - g - s + 94);
        const double targetDbu = chain.converterRef ? target + *chain.converterRef : target;
        l.onTarget = finiteLevel(targetDbu - g - s + 94);
        if (f.input_noise_dbu)
            l.noiseFloor = finiteLevel(*f.input_noise_dbu - s + 94);
        else if (mic.noise)
            l.noiseFloor = finiteLevel(*mic.noise - s + 94);
        l.noiseAdded = f.noise_added_db;
    }
    l.gainNeeded = f.gain_needed_db;
    findFirstClip(l);
    if (l.clipSpl && l.noiseFloor)
        l.usableRange = finiteLevel(*l.clipSpl - *l.noiseFloor);
    return l;
}

overlays::Chain chainOverlay(const ChainLevels &l) {
    using overlays::ChainRole;
    overlays::Chain chain;
    const QString unit = l.digital ? QStringLiteral(" dBFS") : QStringLiteral(" dBu");
    auto add = [&](const Level &level, ChainRole role, const QString &what) {
        if (!level)
            return;
        chain.levels.push_back({*level, role, what + QStringLiteral(": ") + spl(*level),
                                numfmt::fixed(*level + l.sensitivity - 94, 0) + unit});
    };
    auto clipText = [&](ChainPart part, const QString &what, const QString &whatFirst) {
        return l.clipSpl && l.clipsFirst == part ? whatFirst : what;
    };
    if (l.digital) {
        add(l.converterClip, ChainRole::ClipPoint,
            clipText(ChainPart::Converter, QStringLiteral("Digital gain clips"),
                     QStringLiteral("Digital gain clips first")));
    } else {
        add(l.preampOverload, ChainRole::ClipPoint,
            clipText(ChainPart::Preamp, QStringLiteral("Preamp overloads"),
                     QStringLiteral("Preamp overloads first")));
        add(l.converterClip, ChainRole::ClipPoint,
            clipText(ChainPart::Converter, QStringLiteral("Converter clips"),
                     QStringLiteral("Converter clips first")));
    }
    add(l.onTarget, ChainRole::Target, QStringLiteral("On target"));
    // A floor the chain hardly raises is the microphone's own, already drawn.
    if (!l.digital && l.noiseAdded && *l.noiseAdded >= 0.1)
        add(l.noiseFloor, ChainRole::NoiseFloor, QStringLiteral("Chain noise floor"));
    if (l.clipSpl && l.clipsFirst != ChainPart::Microphone)
        chain.clipZoneFrom = l.clipSpl;
    chain.answer = answerLine(l);
    return chain;
}
