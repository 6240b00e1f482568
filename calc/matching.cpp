// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/matching.h"

#include "calc/levelbudget.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using Level = std::optional<double>;

// A figure made from two given levels; empty where either is missing or the
// result leaves the range of a double.
template <typename F> Level from(const Level &a, const Level &b, F f) {
    if (!a || !b)
        return std::nullopt;
    const double v = f(*a, *b);
    return std::isfinite(v) ? Level(v) : std::nullopt;
}

Level difference(const Level &a, const Level &b) {
    return from(a, b, [](double x, double y) { return x - y; });
}

// 10 log10(1 + 10^(d/10)), written so that no power overflows.
double addedByPower(double d) {
    return std::max(d, 0.0) + 10.0 * std::log10(1.0 + std::pow(10.0, -std::fabs(d) / 10.0));
}

// A level counts as present above the missing-level sentinel, as a preset's do.
Level present(double level) {
    return level > kMissingLevel && std::isfinite(level) ? Level(level) : std::nullopt;
}

MatchingFigures analog(const MicLevels &mic, const ChainInputs &chain) {
    MatchingFigures f;
    const Level &ref = chain.converterRef;
    const Level target = ref ? from(ref, Level(targetLevel(mic.kind, chain)), std::plus<>())
                             : Level(targetLevel(mic.kind, chain));
    f.gain_needed_db = difference(target, mic.out);
    f.gain_margin_db = difference(chain.preampMaxGain, f.gain_needed_db);
    f.overload_margin_db = difference(chain.preampMaxInput, mic.outMax);
    f.overload_margin_at_source_db = difference(chain.preampMaxInput, mic.out);
    // The preamp's noise against the microphone's, as the power it adds.
    f.noise_added_db =
        from(chain.preampEin, mic.noise, [](double e, double n) { return addedByPower(e - n); });
    f.input_noise_dbu = from(mic.noise, f.noise_added_db, std::plus<>());
    f.chain_snr_db = difference(mic.out, f.input_noise_dbu);
    const Level gain(mic.gain);
    f.converter_headroom_db = difference(ref, from(mic.out, gain, std::plus<>()));
    f.converter_headroom_at_max_db = difference(ref, from(mic.outMax, gain, std::plus<>()));
    return f;
}

MatchingFigures digital(const MicLevels &mic, const ChainInputs &chain) {
    MatchingFigures f;
    f.gain_needed_db = difference(Level(targetLevel(mic.kind, chain)), mic.out);
    // Full scale is the reference: 0 dBFS.
    const Level fullScale(0.0);
    const Level gain(mic.gain);
    f.converter_headroom_db = difference(fullScale, from(mic.out, gain, std::plus<>()));
    f.converter_headroom_at_max_db = difference(fullScale, from(mic.outMax, gain, std::plus<>()));
    return f;
}

} // namespace

LevelUnit targetUnit(MicKind kind, const ChainInputs &chain) {
    return kind == MicKind::Digital || chain.converterRef ? LevelUnit::dBFS : LevelUnit::dBu;
}

double targetLevel(MicKind kind, const ChainInputs &chain) {
    if (chain.target)
        return *chain.target;
    return targetUnit(kind, chain) == LevelUnit::dBFS ? kDefaultTargetDbfs : kDefaultTargetDbu;
}

MatchingFigures matchingFigures(const MicLevels &mic, const ChainInputs &chain) {
    switch (mic.kind) {
    case MicKind::Analog:
        return analog(mic, chain);
    case MicKind::Digital:
        return digital(mic, chain);
    case MicKind::None:
        break;
    }
    return {};
}

MicLevels micLevels(const LevelBudget &budget) {
    const ProgramState &s = budget.state();
    const TMicParams &m = s.MicParams;
    MicLevels mic;
    mic.kind = budget.kind();
    mic.gain = s.AmpGain_dB;
    const double maxLevel = m.MicMaxLevel_dBSPL;
    const bool hasMax = maxLevel > 0 && std::isfinite(maxLevel);
    if (mic.kind == MicKind::Analog) {
        // A load without a sensitivity leaves the field's old text but no
        // voltage; every sensitivity edit gives it one.
        const Level sens = m.MicSens_V > 0 ? present(budget.value(Field::MicSens_dBu)) : Level();
        if (sens) {
            mic.out = m.MicOut_dBu;
            if (hasMax)
                mic.outMax = conv::outputLevel(*sens, maxLevel);
        }
        // A load without a noise clears the record's noise but leaves the
        // field's old text.
        if (present(m.MicNoise_dBu))
            mic.noise = present(budget.value(Field::MicNoise_dBu));
    } else if (mic.kind == MicKind::Digital) {
        const Level sens = present(budget.value(Field::MicSens_dBFS));
        if (sens) {
            mic.out = m.MicOut_dBFS;
            if (hasMax)
                mic.outMax = conv::outputLevel(*sens, maxLevel);
        }
    }
    return mic;
}

MatchingFigures matchingFigures(const LevelBudget &budget, const ChainInputs &chain) {
    return matchingFigures(micLevels(budget), chain);
}

unsigned chainNeedsMet(const ChainInputs &chain) {
    unsigned met = kNeedsNothing;
    if (chain.preampEin)
        met |= kNeedsEin;
    if (chain.preampMaxInput)
        met |= kNeedsMaxInput;
    if (chain.preampMaxGain)
        met |= kNeedsMaxGain;
    if (met || chain.converterRef || chain.target)
        met |= kNeedsAnyChainInput;
    return met;
}

QStringList matchingProblems(const MatchingFigures &f) {
    QStringList problems;
    if (f.gainShort())
        problems << QStringLiteral("not enough gain");
    if (f.overloadsAtMax())
        problems << QStringLiteral("overloads the preamp at the maximum level");
    if (f.overloadsAtSource())
        problems << QStringLiteral("overloads the preamp at the source level");
    if (f.clipsAtSource())
        problems << QStringLiteral("clips at the source level");
    if (f.clipsAtMax())
        problems << QStringLiteral("clips at the maximum level");
    return problems;
}
