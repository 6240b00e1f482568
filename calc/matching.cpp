// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/matching.h"

#include "calc/levelbudget.h"
#include "calc/numfmt.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace calc {

namespace {

using Level = std::optional<double>;

// A level counts as given where it is finite; empty otherwise.
Level givenLevel(double v) {
    return std::isfinite(v) ? Level(v) : std::nullopt;
}

// A figure made from two given levels; empty where either is missing or the
// result leaves the range of a double.
template <typename F> Level from(const Level &a, const Level &b, F f) {
    if (!a || !b)
        return std::nullopt;
    return givenLevel(f(*a, *b));
}

Level difference(const Level &a, const Level &b) {
    return from(a, b, [](double x, double y) { return x - y; });
}

Level sum(const Level &a, const Level &b) {
    return from(a, b, [](double x, double y) { return x + y; });
}

// A level referred from the output at 94 dB SPL (sensitivity s) to dB SPL.
Level toSpl(const Level &level, const Level &sens) {
    return from(level, sens, [](double l, double s) { return l - s + conv::kSensRefSpl; });
}

Level toOutput(const Level &spl, const Level &sens) {
    return from(spl, sens, [](double p, double s) { return s + p - conv::kSensRefSpl; });
}

// The lowest clip point given, and the part it belongs to; ties go to the
// part earlier in the chain.
void firstClip(MatchingFigures &f, std::initializer_list<std::pair<Level, Part>> points) {
    for (const auto &[level, part] : points)
        if (level && (!f.clip_spl || *level < *f.clip_spl)) {
            f.clip_spl = level;
            f.clips_first = part;
        }
}

// The gain: as set, or as needed held within the preamp's range.
void gainUsed(MatchingFigures &f, const MicLevels &mic, const ChainInputs &chain, bool preamp) {
    if (mic.gain) {
        f.gain_used_db = mic.gain;
        f.gain_used_from = GainFrom::Given;
        return;
    }
    if (!f.gain_needed_db)
        return;
    double g = *f.gain_needed_db;
    GainFrom from = GainFrom::Needed;
    if (preamp) {
        const double low = chain.preampMinGain.value_or(0.0);
        if (chain.preampMaxGain && g > *chain.preampMaxGain) {
            g = *chain.preampMaxGain;
            from = GainFrom::PreampMax;
        } else if (g < low) {
            g = low;
            from = GainFrom::PreampMin;
        }
    }
    f.gain_used_db = g;
    f.gain_used_from = from;
}

void analogNoise(MatchingFigures &f, const MicLevels &mic, const ChainInputs &chain,
                 const Level &out) {
    const double aWeighting = chainnoise::aWeightingOnWhiteNoise();
    const Level impedance = chain.micImpedance ? chain.micImpedance : mic.impedance;
    if (mic.noise || mic.noiseSpl) {
        // A self-noise in dB SPL alone has no level without a sensitivity;
        // it still is no microphone without a self-noise figure.
        f.mic_noise_dbu = mic.noise;
        f.micNoiseFrom = mic.noise ? MicNoiseFrom::SelfNoise : MicNoiseFrom::None;
    } else if (const Level thermal =
                   impedance ? chainnoise::thermalNoiseDbu(*impedance) : std::nullopt) {
        f.mic_noise_dbu = *thermal + aWeighting;
        f.micNoiseFrom = MicNoiseFrom::Impedance;
    } else if (chain.preampEin) {
        // Nothing says how noisy the microphone is: it stands for the
        // resistor the EIN was measured with, so the whole EIN counts.
        f.mic_noise_dbu = *chainnoise::thermalNoiseDbu(chainnoise::kEinSourceOhms) + aWeighting;
        f.micNoiseFrom = MicNoiseFrom::EinSource;
    }
    if (chain.preampEin)
        f.preamp_noise_dbu = chainnoise::preampOwnNoise(chain.ein());
    f.converter_noise_dbu =
        difference(difference(chain.converterRef, chain.converterDynamicRange), f.gain_used_db);

    if (!f.mic_noise_dbu)
        return;
    double total = *f.mic_noise_dbu;
    for (const Level &part : {f.preamp_noise_dbu, f.converter_noise_dbu})
        if (part)
            total = chainnoise::powerSum(total, *part);
    f.input_noise_dbu = givenLevel(total);
    if (f.preamp_noise_dbu || f.converter_noise_dbu) {
        f.noise_added_db = difference(f.input_noise_dbu, f.mic_noise_dbu);
        const bool converterLouder =
            f.converter_noise_dbu &&
            (!f.preamp_noise_dbu || *f.converter_noise_dbu > *f.preamp_noise_dbu);
        f.noise_added_by = converterLouder ? Part::Converter : Part::Preamp;
    }
    f.chain_snr_db = difference(out, f.input_noise_dbu);
    f.noise_floor_spl = toSpl(f.input_noise_dbu, mic.sens);
}

MatchingFigures analog(const MicLevels &mic, const ChainInputs &chain) {
    MatchingFigures f;
    const Level out = toOutput(mic.sourceSpl, mic.sens);
    const Level outMax = toOutput(mic.maxSpl, mic.sens);
    Level target = targetLevel(MicKind::Analog, chain);
    if (chain.converterRef)
        target = sum(target, chain.converterRef);
    f.gain_needed_db = difference(target, out);
    gainUsed(f, mic, chain, true);
    const Level &g = f.gain_used_db;
    f.gain_margin_db = difference(chain.preampMaxGain, f.gain_needed_db);

    // The preamp's input stage limits at low gain, its output at high gain.
    Level limit = chain.preampMaxInput;
    if (const Level byOutput = difference(chain.preampMaxOutput, g))
        limit = limit ? std::min(*limit, *byOutput) : *byOutput;
    f.overload_margin_db = difference(limit, outMax);
    f.overload_margin_at_source_db = difference(limit, out);
    f.preamp_overload_spl = toSpl(limit, mic.sens);
    f.converter_clip_spl = toSpl(difference(chain.converterRef, g), mic.sens);
    f.converter_headroom_db = difference(chain.converterRef, sum(out, g));
    f.converter_headroom_at_max_db = difference(chain.converterRef, sum(outMax, g));
    f.mic_max_spl = mic.maxSpl;
    firstClip(f, {{f.mic_max_spl, Part::Microphone},
                  {f.preamp_overload_spl, Part::Preamp},
                  {f.converter_clip_spl, Part::Converter}});
    f.headroom_db = difference(f.clip_spl, mic.sourceSpl);

    analogNoise(f, mic, chain, out);
    f.usable_range_db = difference(f.clip_spl, f.noise_floor_spl);
    f.dynamic_range_db = difference(mic.maxSpl, mic.noiseSpl);
    return f;
}

MatchingFigures digital(const MicLevels &mic, const ChainInputs &chain) {
    MatchingFigures f;
    f.digital = true;
    const Level out = toOutput(mic.sourceSpl, mic.sens);
    const Level outMax = toOutput(mic.maxSpl, mic.sens);
    f.gain_needed_db = difference(targetLevel(MicKind::Digital, chain), out);
    gainUsed(f, mic, chain, false);
    const Level &g = f.gain_used_db;
    // Full scale is the reference: 0 dBFS.
    const Level fullScale(0.0);
    f.mic_full_scale_spl = toSpl(fullScale, mic.sens);
    f.converter_clip_spl = toSpl(difference(fullScale, g), mic.sens);
    f.converter_headroom_db = difference(fullScale, sum(out, g));
    f.converter_headroom_at_max_db = difference(fullScale, sum(outMax, g));
    f.mic_max_spl = mic.maxSpl;
    firstClip(f, {{f.mic_max_spl, Part::Microphone},
                  {f.mic_full_scale_spl, Part::Microphone},
                  {f.converter_clip_spl, Part::Converter}});
    f.headroom_db = difference(f.clip_spl, mic.sourceSpl);
    // A digital gain adds no noise of its own.
    f.noise_floor_spl = mic.noiseSpl ? mic.noiseSpl : toSpl(mic.noise, mic.sens);
    f.usable_range_db = difference(f.clip_spl, f.noise_floor_spl);
    f.dynamic_range_db = difference(mic.maxSpl, f.noise_floor_spl);
    return f;
}

using Figure = std::optional<double> MatchingFigures::*;

// A finding is judged on the figure it quotes as shown, so a flag and its
// figure always agree.
double shown(Figure figure, double v) {
    return shownFigure(figure, v).value;
}

QString dB(Figure figure, double v) {
    return shownFigure(figure, v).text;
}

const ClipPointWords &words(ClipPoint point) {
    for (const ClipPointWords &w : kClipPointWords)
        if (w.point == point)
            return w;
    return kClipPointWords[0];
}

} // namespace

const MatchingFigureInfo &figureInfo(Figure figure) {
    for (const MatchingFigureInfo &info : kMatchingFigureInfo)
        if (info.figure == figure)
            return info;
    return kMatchingFigureInfo[0];
}

numfmt::Rounded shownFigure(const MatchingFigureInfo &info, double v) {
    return numfmt::rounded(v, info.decimals);
}

numfmt::Rounded shownFigure(Figure figure, double v) {
    return shownFigure(figureInfo(figure), v);
}

ClipPoint converterClipPoint(bool digital) {
    return digital ? ClipPoint::DigitalGain : ClipPoint::Converter;
}

QString thePart(ClipPoint point) {
    return QStringLiteral("the ") + QLatin1String(words(point).part);
}

QString clipText(ClipPoint point, bool first) {
    const ClipPointWords &w = words(point);
    return thePart(point) + QLatin1String(first ? w.first : w.reaches);
}

QString clipLabel(ClipPoint point, bool first) {
    QString text = clipText(point, first).mid(4);
    text[0] = text[0].toUpper();
    return text;
}

bool ChainInputs::anyGiven() const {
    return preampEin || preampMaxInput || preampMaxOutput || preampMinGain || preampMaxGain ||
           converterRef || converterDynamicRange || target;
}

unsigned chainNeedsMet(const ChainInputs &chain) {
    unsigned given = 0;
    if (chain.preampEin)
        given |= kNeedsEin;
    if (chain.preampMaxInput || chain.preampMaxOutput)
        given |= kNeedsMaxInput;
    if (chain.preampMaxGain)
        given |= kNeedsMaxGain;
    if (chain.converterRef && chain.converterDynamicRange)
        given |= kNeedsConverterNoise;
    if (chain.anyGiven())
        given |= kNeedsAnyChainInput;
    return given;
}

LevelUnit targetUnit(MicKind kind, const ChainInputs &chain) {
    return kind == MicKind::Digital || chain.converterRef ? LevelUnit::dBFS : LevelUnit::dBu;
}

std::optional<double> targetLevel(MicKind kind, const ChainInputs &chain) {
    const bool dbfs = targetUnit(kind, chain) == LevelUnit::dBFS;
    if (!chain.target)
        return dbfs ? kDefaultTargetDbfs : kDefaultTargetDbu;
    if (dbfs && *chain.target > 0)
        return std::nullopt; // above full scale: no level can land there
    return chain.target;
}

const char *gainFromName(GainFrom from) {
    switch (from) {
    case GainFrom::Given:
        return "given";
    case GainFrom::Needed:
        return "needed";
    case GainFrom::PreampMax:
        return "preamp_max";
    case GainFrom::PreampMin:
        return "preamp_min";
    }
    return "";
}

const char *partName(Part part) {
    switch (part) {
    case Part::Microphone:
        return "microphone";
    case Part::Preamp:
        return "preamp";
    case Part::Converter:
        return "converter";
    }
    return "";
}

std::optional<QString> namedFigure(const MatchingFigures &f, NamedFigure which) {
    switch (which) {
    case NamedFigure::GainUsedFrom:
        if (f.gain_used_from)
            return QLatin1String(gainFromName(*f.gain_used_from));
        break;
    case NamedFigure::ClipsFirst:
        if (f.clips_first)
            return QLatin1String(partName(*f.clips_first));
        break;
    case NamedFigure::NoiseAddedBy:
        if (f.noise_added_by)
            return QLatin1String(partName(*f.noise_added_by));
        break;
    }
    return std::nullopt;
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

MicLevels micLevels(const LevelBudget &budget, const Given &given) {
    const ProgramState &s = budget.state();
    const TMicParams &m = s.MicParams;
    const auto present = [](double level) {
        return level > kMissingLevel && std::isfinite(level) ? Level(level) : std::nullopt;
    };
    MicLevels mic;
    mic.kind = budget.kind();
    const bool digital = mic.kind == MicKind::Digital;
    if (given.sens) {
        // A load without a sensitivity leaves the field's old text but no
        // voltage; every sensitivity edit gives it one.
        if (digital)
            mic.sens = present(budget.value(Field::MicSens_dBFS));
        else if (mic.kind == MicKind::Analog && m.MicSens_V > 0)
            mic.sens = present(budget.value(Field::MicSens_dBu));
    }
    if (given.noise && mic.kind != MicKind::None) {
        // A load without a noise clears the record's noise but leaves the
        // field's old text.
        const Level electric = present(digital ? m.MicNoise_dBFS : m.MicNoise_dBu);
        // A noise converts from one unit to the other through the
        // sensitivity, so without one only the unit it came in holds: dB SPL
        // where the user typed it so, or where the preset gave it so.
        const bool inSpl = given.noiseInSpl || (!electric && s.MicPreset.MicNoise_dBSPL != 0);
        if (electric && (mic.sens || !inSpl))
            mic.noise = present(budget.value(digital ? Field::MicNoise_dBFS : Field::MicNoise_dBu));
        if (inSpl || (mic.sens && electric))
            mic.noiseSpl = givenLevel(budget.value(Field::MicNoise_dBSPL));
    }
    if (given.maxLevel && m.MicMaxLevel_dBSPL > 0)
        mic.maxSpl = givenLevel(m.MicMaxLevel_dBSPL);
    if (given.source)
        mic.sourceSpl = givenLevel(budget.value(Field::SourceLevel_dBSPL));
    if (given.gain)
        mic.gain = givenLevel(s.AmpGain_dB);
    // The impedance lives in the preset picked; the fields have none.
    if (s.MicPreset.MicZout > 0)
        mic.impedance = double(s.MicPreset.MicZout);
    return mic;
}

MatchingFindings matchingFindings(const MatchingFigures &f, const MicLevels &mic,
                                  const ChainInputs &chain) {
    MatchingFindings found;
    if (mic.kind == MicKind::None)
        return found;
    // Without a chain input there is nothing of the chain to check, but a
    // clip point the microphone alone gives (its maximum SPL, its full scale
    // with the digital gain) below the source is still a problem: a negative
    // headroom is never shown beside "nothing to check".
    found.checked = chain.anyGiven();
    // A clip point below the source, as its shown figure says.
    const auto clip = [&](Figure figure, ClipPoint point) {
        const Level &at = f.*figure;
        if (!at || !mic.sourceSpl)
            return;
        const double below = *mic.sourceSpl - *at;
        if (shown(&MatchingFigures::headroom_db, below) > 0) {
            found.problems << QStringLiteral("%1 at %2 %3, %4 dB below the source")
                                  .arg(clipText(point, false), dB(figure, *at),
                                       QLatin1String(kDbSpl),
                                       dB(&MatchingFigures::headroom_db, below));
            found.checked = true;
        }
    };
    clip(&MatchingFigures::mic_max_spl, ClipPoint::MicMaximum);
    clip(&MatchingFigures::mic_full_scale_spl, ClipPoint::MicFullScale);
    clip(&MatchingFigures::preamp_overload_spl, ClipPoint::Preamp);
    clip(&MatchingFigures::converter_clip_spl, converterClipPoint(f.digital));

    const Figure needed = &MatchingFigures::gain_needed_db;
    if (f.gain_used_from == GainFrom::PreampMax && f.gain_needed_db && f.gain_used_db) {
        const double shortBy = *f.gain_needed_db - *f.gain_used_db;
        if (shown(needed, shortBy) > 0)
            found.notes << QStringLiteral("%1's %2 dB leave the target %3 dB short")
                               .arg(thePart(ClipPoint::Preamp), numfmt::general(*f.gain_used_db),
                                    dB(needed, shortBy));
    }
    if (f.gain_used_from == GainFrom::PreampMin && f.gain_needed_db && f.gain_used_db) {
        const double hot = *f.gain_used_db - *f.gain_needed_db;
        if (shown(needed, hot) > 0)
            found.notes << QStringLiteral("a pad is needed before %1: %2 dB too hot at the "
                                          "minimum gain")
                               .arg(thePart(ClipPoint::Preamp), dB(needed, hot));
    }
    return found;
}

} // namespace calc
