// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/matching.h"

#include "calc/levelbudget.h"
#include "calc/numfmt.h"

#include <QLocale>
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
    // Worked out, the gain is set as a person sets it, to a tenth of a dB: the
    // fields, the status line and every figure then share that one gain.
    double g = shownFigure(&MatchingFigures::gain_used_db, *f.gain_needed_db).value;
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

// The microphone's own noise: the one it was given, or for a passive
// microphone the thermal noise of its impedance, else of the resistor the
// EIN was measured with; A-weighted as a sheet's self-noise is.
void micNoise(MatchingFigures &f, const MicLevels &mic, const ChainInputs &chain) {
    if (mic.noise || mic.noiseSpl) {
        // A digital microphone's noise is in dBFS; its dBu has no meaning.
        if (mic.kind == MicKind::Analog)
            f.mic_noise_dbu = mic.noise;
        f.noise_spl = mic.noiseSpl;
        f.micNoiseFrom = MicNoiseFrom::SelfNoise;
    } else if (mic.passive && mic.kind == MicKind::Analog) {
        const Level impedance = chain.micImpedance ? chain.micImpedance : mic.impedance;
        if (impedance) {
            f.micNoiseOhms = *impedance;
            f.micNoiseFrom = MicNoiseFrom::Impedance;
        } else if (chain.preampEin) {
            f.micNoiseOhms =
                chain.einSourceOhms > 0 ? chain.einSourceOhms : chainnoise::kEinSourceOhms;
            f.micNoiseFrom = MicNoiseFrom::EinSource;
        }
        if (const Level thermal = chainnoise::thermalNoiseDbu(f.micNoiseOhms)) {
            f.mic_noise_dbu = *thermal + chainnoise::aWeightingOnWhiteNoise();
            f.noise_spl = toSpl(f.mic_noise_dbu, mic.sens);
        } else {
            f.micNoiseFrom = MicNoiseFrom::None;
        }
    }
    f.snr_db = difference(Level(94.0), f.noise_spl);
}

// The chain's SNR at the source, or at the first clip point where the source
// is above it: past that point the signal is no louder, only distorted.
void chainSnr(MatchingFigures &f, const MicLevels &mic) {
    Level top = mic.sourceSpl;
    if (top && f.clip_spl)
        top = std::min(*top, *f.clip_spl);
    f.chain_snr_db = difference(top, f.noise_floor_spl);
}

void analogNoise(MatchingFigures &f, const MicLevels &mic, const ChainInputs &chain) {
    micNoise(f, mic, chain);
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
    f.noise_floor_spl = toSpl(f.input_noise_dbu, mic.sens);
    chainSnr(f, mic);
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
    f.on_target_spl = toSpl(difference(target, g), mic.sens);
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

    analogNoise(f, mic, chain);
    f.usable_range_db = difference(f.clip_spl, f.noise_floor_spl);
    f.dynamic_range_db = difference(mic.maxSpl, f.noise_spl);
    return f;
}

MatchingFigures digital(const MicLevels &mic, const ChainInputs &chain) {
    MatchingFigures f;
    f.digital = true;
    const Level out = toOutput(mic.sourceSpl, mic.sens);
    const Level outMax = toOutput(mic.maxSpl, mic.sens);
    const Level target = targetLevel(MicKind::Digital, chain);
    f.gain_needed_db = difference(target, out);
    gainUsed(f, mic, chain, false);
    const Level &g = f.gain_used_db;
    f.on_target_spl = toSpl(difference(target, g), mic.sens);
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
    micNoise(f, mic, chain);
    // A digital gain adds no noise of its own: the floor is the microphone's.
    f.noise_floor_spl = f.noise_spl;
    chainSnr(f, mic);
    f.usable_range_db = difference(f.clip_spl, f.noise_floor_spl);
    // Its range ends at the lower of its maximum SPL and its full scale.
    Level top = f.mic_full_scale_spl;
    if (mic.maxSpl)
        top = top ? std::min(*top, *mic.maxSpl) : *mic.maxSpl;
    f.dynamic_range_db = difference(top, f.noise_spl);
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

QString problemsLine(const MatchingFindings &found) {
    if (!found.checked)
        return QStringLiteral("nothing to check");
    if (found.problems.isEmpty())
        return QStringLiteral("none found");
    return found.problems.join(QStringLiteral("; "));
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

bool digitalGainClipUnreached(const MatchingFigures &f) {
    return f.digital && f.converter_clip_spl && f.mic_full_scale_spl &&
           shown(&MatchingFigures::converter_clip_spl, *f.converter_clip_spl) >
               shown(&MatchingFigures::mic_full_scale_spl, *f.mic_full_scale_spl);
}

int sortGroup(bool hasValue, bool clips) {
    return !hasValue ? 2 : clips ? 1 : 0;
}

ChainInputs comparedChain(MicKind kind, const ChainInputs &chain) {
    if (kind != MicKind::Digital || !chain.anyGiven())
        return chain;
    // The target stands, so the row is checked as the analog ones are.
    ChainInputs digital;
    digital.target = chain.converterRef && chain.target ? *chain.target : kDefaultTargetDbfs;
    return digital;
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
        // A digital microphone's converter is its digital gain: the text, the
        // JSON and the chart name the same part.
        if (f.clips_first && f.digital && *f.clips_first == Part::Converter)
            return QStringLiteral("digital_gain");
        if (f.clips_first)
            return QLatin1String(partName(*f.clips_first));
        break;
    case NamedFigure::NoiseAddedBy:
        if (f.noise_added_by)
            return QLatin1String(partName(*f.noise_added_by));
        break;
    case NamedFigure::NoiseFrom:
        return QLatin1String(micNoiseFromName(f.micNoiseFrom));
    }
    return std::nullopt;
}

bool passiveType(const QString &type) {
    const auto has = [&](const char *word) {
        return type.contains(QLatin1String(word), Qt::CaseInsensitive);
    };
    return (has("dynamic") || has("ribbon")) && !has("active");
}

const char *micNoiseFromName(MicNoiseFrom from) {
    switch (from) {
    case MicNoiseFrom::SelfNoise:
        return "given";
    case MicNoiseFrom::Impedance:
        return "impedance";
    case MicNoiseFrom::EinSource:
        return "ein_source";
    case MicNoiseFrom::None:
        break;
    }
    return "none";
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
        // One self-noise, read in the unit it was given in; the other unit
        // follows from it through a given sensitivity or not at all.
        const bool inSpl = budget.noiseGivenIn() == Field::MicNoise_dBSPL;
        mic.noiseGivenInSpl = inSpl;
        if (inSpl) {
            mic.noiseSpl = givenLevel(budget.value(Field::MicNoise_dBSPL));
            mic.noise = toOutput(mic.noiseSpl, mic.sens);
        } else {
            // A load without a noise clears the record's noise but leaves the
            // field's old text.
            if (present(digital ? m.MicNoise_dBFS : m.MicNoise_dBu))
                mic.noise =
                    present(budget.value(digital ? Field::MicNoise_dBFS : Field::MicNoise_dBu));
            mic.noiseSpl = toSpl(mic.noise, mic.sens);
        }
    }
    if (given.maxLevel && m.MicMaxLevel_dBSPL > 0)
        mic.maxSpl = givenLevel(m.MicMaxLevel_dBSPL);
    if (given.source)
        mic.sourceSpl = givenLevel(budget.value(Field::SourceLevel_dBSPL));
    if (given.gain)
        mic.gain = givenLevel(s.AmpGain_dB);
    // The impedance and the type live in the preset picked; the fields have
    // neither, and a microphone typed in has no type.
    if (s.MicPreset.MicZout > 0)
        mic.impedance = double(s.MicPreset.MicZout);
    if (given.preset)
        mic.passive = passiveType(s.MicPreset.MicType);
    return mic;
}

void applyGainUsed(LevelBudget &budget, const ChainInputs &chain, Given &given) {
    if (given.gain || !chain.anyGiven())
        return;
    const MatchingFigures f = matchingFigures(micLevels(budget, given), chain);
    if (!f.gain_used_db)
        return;
    // Typed, not left: the field keeps the tenth its format would drop.
    budget.setText(Field::AmpGain_dB, numfmt::fieldText(*f.gain_used_db, 1));
    given.gainWorkedOut = true;
}

MatchingFindings matchingFindings(const MatchingFigures &f, const MicLevels &mic,
                                  const ChainInputs &chain, Numbers numbers) {
    MatchingFindings found;
    if (mic.kind == MicKind::None)
        return found;
    // Numbers as the text shows them, or with a full stop as JSON's are.
    const auto number = [numbers](QString text) {
        if (numbers == Numbers::Plain)
            text.replace(QLocale().decimalPoint(), QLatin1String("."));
        return text;
    };
    const auto figure = [&](Figure which, double v) { return number(dB(which, v)); };
    const auto general = [numbers](double v) {
        return numbers == Numbers::Plain ? QString::number(v, 'g', 15) : numfmt::general(v);
    };
    // Without a chain input there is nothing of the chain to check, but a
    // clip point the microphone alone gives (its maximum SPL, its full scale
    // with the digital gain) below the source is still a problem: a negative
    // headroom is never shown beside "nothing to check".
    found.checked = chain.anyGiven();
    // A clip point below the source, as its shown figure says.
    const auto clip = [&](Figure which, ClipPoint point) {
        const Level &at = f.*which;
        if (!at || !mic.sourceSpl)
            return;
        const double below = *mic.sourceSpl - *at;
        if (shown(&MatchingFigures::headroom_db, below) > 0) {
            found.problems << QStringLiteral("%1 at %2 %3, %4 dB below the source")
                                  .arg(clipText(point, false), figure(which, *at),
                                       QLatin1String(kDbSpl),
                                       figure(&MatchingFigures::headroom_db, below));
            found.checked = true;
            found.clips = true;
        }
    };
    clip(&MatchingFigures::mic_max_spl, ClipPoint::MicMaximum);
    clip(&MatchingFigures::mic_full_scale_spl, ClipPoint::MicFullScale);
    clip(&MatchingFigures::preamp_overload_spl, ClipPoint::Preamp);
    clip(&MatchingFigures::converter_clip_spl, converterClipPoint(f.digital));

    // A gain set beyond the range the user gave the preamp is one it cannot
    // give; a minimum not given bounds nothing.
    const Figure used = &MatchingFigures::gain_used_db;
    if (f.gain_used_from == GainFrom::Given && f.gain_used_db && !f.digital) {
        const double g = *f.gain_used_db;
        if (chain.preampMaxGain && shown(used, g) > shown(used, *chain.preampMaxGain))
            found.problems << QStringLiteral("the gain, %1 dB, is above %2's %3 dB maximum")
                                  .arg(figure(used, g), thePart(ClipPoint::Preamp),
                                       figure(used, *chain.preampMaxGain));
        if (chain.preampMinGain && shown(used, g) < shown(used, *chain.preampMinGain))
            found.problems << QStringLiteral("the gain, %1 dB, is below %2's %3 dB minimum")
                                  .arg(figure(used, g), thePart(ClipPoint::Preamp),
                                       figure(used, *chain.preampMinGain));
    }

    const Figure needed = &MatchingFigures::gain_needed_db;
    if (f.gain_used_from == GainFrom::PreampMax && f.gain_needed_db && f.gain_used_db) {
        const double shortBy = *f.gain_needed_db - *f.gain_used_db;
        if (shown(needed, shortBy) > 0)
            found.notes << QStringLiteral("%1's %2 dB leave the target %3 dB short")
                               .arg(thePart(ClipPoint::Preamp), general(*f.gain_used_db),
                                    figure(needed, shortBy));
    }
    // Too hot for the target at the least gain: only the target asks for a
    // pad; what clips is a problem of its own.
    const Level target = targetLevel(mic.kind, chain);
    if (f.gain_used_from == GainFrom::PreampMin && f.gain_needed_db && f.gain_used_db && target) {
        const double hot = *f.gain_used_db - *f.gain_needed_db;
        if (shown(needed, hot) > 0)
            found.notes << QStringLiteral("%1 dB of pad would bring the source to %2 %3%4")
                               .arg(figure(needed, hot), general(*target),
                                    unitName(targetUnit(mic.kind, chain)),
                                    found.clips ? QString() : QStringLiteral("; nothing clips"));
    }
    // The limits a chain was not given are not checked.
    if (!f.digital && chain.anyGiven()) {
        QStringList unchecked;
        if (!chain.preampMaxInput)
            unchecked << QStringLiteral("the preamp's maximum input");
        if (!chain.preampMaxOutput)
            unchecked << QStringLiteral("the preamp's maximum output");
        if (!chain.converterRef)
            unchecked << QStringLiteral("the converter");
        if (!unchecked.isEmpty())
            found.notes << QStringLiteral("not checked, as not given: ") +
                               unchecked.join(QStringLiteral(", "));
    }
    // Said where the chain's noise is asked about.
    if (chainNeedsMet(chain) & (kNeedsEin | kNeedsConverterNoise))
        switch (f.micNoiseFrom) {
        case MicNoiseFrom::SelfNoise:
            break;
        case MicNoiseFrom::None:
            found.notes << QStringLiteral("no self-noise figure");
            break;
        case MicNoiseFrom::Impedance:
        case MicNoiseFrom::EinSource:
            found.notes << QStringLiteral("no self-noise figure: the thermal noise of %1 %2 ohm "
                                          "%3, A-weighted")
                               .arg(f.micNoiseFrom == MicNoiseFrom::Impedance
                                        ? QStringLiteral("its")
                                        : QStringLiteral("the EIN's"),
                                    general(f.micNoiseOhms),
                                    f.micNoiseFrom == MicNoiseFrom::Impedance
                                        ? QStringLiteral("impedance")
                                        : QStringLiteral("source"));
            break;
        }
    return found;
}

} // namespace calc
