// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Will this microphone work with this preamp and converter? The figures of a
// data-sheet match in the engineer's terms: the gain the chain runs at, where
// each part clips in dB SPL, the noise each part adds, and the problems found
// at the level the user plans for.
//
// Every figure is optional: one whose inputs are not given stays empty and is
// never filled with a guess. Nothing is rounded here; a view rounds as it
// shows, and a problem is found on the figure as shown (one decimal), so a
// flag and its figure always agree.
#include "calc/chain.h"
#include "calc/chainnoise.h"
#include "calc/numfmt.h"
#include "calc/readouts.h"
#include "calc/units.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace calc {

class LevelBudget;

// The microphone's side: only what the user or a preset gave.
struct MicLevels {
    MicKind kind = MicKind::None;
    // Output at 94 dB SPL: dBu for an analog microphone, dBFS for a digital one.
    std::optional<double> sens;
    // Self-noise (A-weighted) in the sensitivity's unit, and in dB SPL: one
    // value, given in one of them and converted through a given sensitivity
    // into the other (never through a start-up value).
    std::optional<double> noise;
    std::optional<double> noiseSpl;
    bool noiseGivenInSpl = false;
    // A dynamic or ribbon microphone, or one typed on the command line (it has
    // no type): the only kind whose missing self-noise is its thermal noise.
    bool passive = true;
    std::optional<double> maxSpl; // the sheet's maximum SPL, a distortion limit
    // The level the user plans for, dB SPL: the peaks, since headroom and
    // clip points are judged against it.
    std::optional<double> sourceSpl;
    std::optional<double> impedance; // ohms, for a microphone without a self-noise figure
    std::optional<double> gain;      // the gain the user set, dB
};

// The chain as one row of a comparison meets it: a digital row has no preamp,
// converter or impedance, and keeps its -18 dBFS unless a converter reference
// puts the target given in dBFS for every row.
ChainInputs comparedChain(MicKind kind, const ChainInputs &chain);

enum class GainFrom { Given, Needed, PreampMax, PreampMin };
enum class Part { Microphone, Preamp, Converter };
// Where the microphone's own noise comes from.
enum class MicNoiseFrom { None, SelfNoise, Impedance, EinSource };

// Whether a microphone of this preset Type has no electronics of its own, so
// that its self-noise is the thermal noise of its output impedance: a type
// naming "dynamic" or "ribbon" and not "active".
bool passiveType(const QString &type);

// The chain's clip points in words, one row each, for every text that names
// one: the report's problems and notes, the chart's labels and answer line.
enum class ClipPoint { MicMaximum, MicFullScale, Preamp, Converter, DigitalGain };
struct ClipPointWords {
    ClipPoint point;
    const char *part;    // "preamp": "the preamp", or "Preamp" where a line starts
    const char *reaches; // " overloads": what it does at that point
    const char *first;   // " overloads first": where it clips before the rest
};
inline constexpr ClipPointWords kClipPointWords[] = {
    {ClipPoint::MicMaximum, "microphone", " reaches its maximum SPL (a distortion limit)",
     "'s maximum comes first"},
    {ClipPoint::MicFullScale, "microphone", " reaches its full scale", "'s full scale comes first"},
    {ClipPoint::Preamp, "preamp", " overloads", " overloads first"},
    {ClipPoint::Converter, "converter", " clips", " clips first"},
    {ClipPoint::DigitalGain, "digital gain", " clips", " clips first"},
};
// The converter's clip point: a digital microphone's is its digital gain's.
ClipPoint converterClipPoint(bool digital);
// "the preamp"
QString thePart(ClipPoint point);
// "the preamp overloads", or with `first` "the preamp overloads first".
QString clipText(ClipPoint point, bool first);
// The same starting a line: "Preamp overloads".
QString clipLabel(ClipPoint point, bool first);

const char *gainFromName(GainFrom from); // "given", "needed", "preamp_max", "preamp_min"
const char *partName(Part part);         // "microphone", "preamp", "converter"
// "given", "impedance", "ein_source", "none"
const char *micNoiseFromName(MicNoiseFrom from);

struct MatchingFigures {
    std::optional<double> gain_needed_db;
    std::optional<double> gain_used_db;
    std::optional<double> gain_margin_db;
    std::optional<double> overload_margin_db;
    std::optional<double> overload_margin_at_source_db;
    std::optional<double> mic_max_spl;
    std::optional<double> mic_full_scale_spl;
    std::optional<double> preamp_overload_spl;
    std::optional<double> converter_clip_spl;
    std::optional<double> clip_spl;
    std::optional<double> headroom_db;
    std::optional<double> converter_headroom_db;
    std::optional<double> converter_headroom_at_max_db;
    // The source level whose output lands on the target at the gain used.
    std::optional<double> on_target_spl;
    std::optional<double> mic_noise_dbu;
    std::optional<double> preamp_noise_dbu;
    std::optional<double> converter_noise_dbu;
    std::optional<double> input_noise_dbu;
    std::optional<double> noise_added_db;
    std::optional<double> chain_snr_db;
    std::optional<double> noise_floor_spl;
    std::optional<double> usable_range_db;
    std::optional<double> dynamic_range_db;
    // The microphone's own noise in dB SPL (given, or a passive microphone's
    // thermal noise) and its SNR, 94 less that noise.
    std::optional<double> noise_spl;
    std::optional<double> snr_db;

    std::optional<GainFrom> gain_used_from;
    std::optional<Part> clips_first;
    std::optional<Part> noise_added_by;
    MicNoiseFrom micNoiseFrom = MicNoiseFrom::None;
    double micNoiseOhms = 0; // the resistance a thermal noise is taken of
    bool digital = false;
};

// With s the sensitivity (dBu), S (dBFS), g the gain used, T the target in
// dBu (target + R with a converter reference), out = s + source - 94:
//   gain_needed = T - out; gain_used = the given gain, or gain_needed held
//   within [min gain (0), max gain]; gain_margin = G - gain_needed;
//   preamp limit L = min(M, Mo - g); overload margins L - out at the maximum
//   level and at the source; preamp_overload_spl = L - s + 94;
//   converter_clip_spl = R - g - s + 94 (digital: 94 - S - g);
//   mic_full_scale_spl = 94 - S; clip_spl the lowest, headroom = clip - source;
//   on_target_spl = T - g - s + 94 (digital: target - g - S + 94);
//   noise: the microphone's own, the preamp's own, R - DR - g, power-summed
//   into input_noise; noise_floor_spl = input_noise - s + 94,
//   usable_range = clip_spl - noise_floor_spl.
MatchingFigures matchingFigures(const MicLevels &mic, const ChainInputs &chain);

// Which of the microphone's figures the user or a preset gave; anything else
// is the start-up's and not used.
struct Given {
    bool sens = false;
    bool noise = false;
    bool maxLevel = false;
    bool source = false;
    bool gain = false;
    bool preset = false;        // a preset was picked: its Type says what the microphone is
    bool gainWorkedOut = false; // the gain field holds the gain used (applyGainUsed)
};

// The microphone's side of a budget, from the fields given: a sensitivity,
// noise or maximum level the budget marks as missing (the -200 sentinel, no
// sensitivity voltage, a maximum level of 0) stays empty too.
MicLevels micLevels(const LevelBudget &budget, const Given &given);

// With chain inputs and no gain given, the gain used (a tenth of a dB) goes
// into the gain field as if typed there, so the fields, the status line and
// every figure run at that one gain; `given` then says so.
void applyGainUsed(LevelBudget &budget, const ChainInputs &chain, Given &given);

// What the figures find: clip problems (a part clipping below the source),
// target notes (gain short, a pad needed), or, without any chain input,
// nothing checked.
struct MatchingFindings {
    bool checked = false;
    bool clips = false; // a part clips below the source
    QStringList problems;
    QStringList notes;
};
// Numbers in the locale's form, as a text report shows them, or plain (a full
// stop), as JSON shows its numbers.
enum class Numbers { Local, Plain };
MatchingFindings matchingFindings(const MatchingFigures &f, const MicLevels &mic,
                                  const ChainInputs &chain, Numbers numbers = Numbers::Local);
// The problems as one line: "nothing to check", "none found" or each problem.
QString problemsLine(const MatchingFindings &found);

// The inputs a figure needs before a comparison shows its column: any of them.
enum ChainNeed : unsigned {
    kNeedsNothing = 0,
    kNeedsAnyChainInput = 1, // any chain input
    kNeedsEin = 2,
    kNeedsMaxInput = 4, // maximum input or output
    kNeedsMaxGain = 8,
    kNeedsConverterNoise = 16, // a dynamic range
    kNoColumn = 1u << 31,      // a figure another column already shows
};

// The decimals of a figure derived from levels (a difference, a level in dB
// SPL, a range): one, as the level fields show theirs. The rows of figures
// and columns hold it; writers read it from there.
inline constexpr int kFigureDecimals = 1;

// The unit of a level in dB SPL as the report's texts write it.
inline constexpr char kDbSpl[] = "dB SPL";

// Each figure with its key (JSON, CSV), caption and unit (text), the
// direction that puts the better microphone first, what its column needs and
// the decimals every view shows it with; in the order they stand.
struct MatchingFigureInfo {
    const char *key;     // JSON member, CSV column, --sort name
    const char *caption; // a report's line
    const char *header;  // a table's column
    const char *unit;
    std::optional<double> MatchingFigures::*figure;
    bool higherIsBetter;
    unsigned needs;
    int decimals = kFigureDecimals;
};
inline constexpr MatchingFigureInfo kMatchingFigureInfo[] = {
    {"gain_needed_db", "Gain needed", "gain needed", "dB", &MatchingFigures::gain_needed_db, false,
     kNeedsAnyChainInput},
    {"gain_used_db", "Gain used", "gain used", "dB", &MatchingFigures::gain_used_db, false,
     kNeedsAnyChainInput},
    {"gain_margin_db", "Gain margin", "gain margin", "dB", &MatchingFigures::gain_margin_db, true,
     kNeedsMaxGain},
    {"overload_margin_db", "Overload margin at the maximum SPL", "overload margin", "dB",
     &MatchingFigures::overload_margin_db, true, kNeedsMaxInput},
    {"overload_margin_at_source_db", "Overload margin at the source", "overload at source", "dB",
     &MatchingFigures::overload_margin_at_source_db, true, kNeedsMaxInput},
    {"mic_max_spl", "Microphone's maximum SPL (distortion limit)", "mic max SPL", kDbSpl,
     &MatchingFigures::mic_max_spl, true, kNoColumn},
    {"mic_full_scale_spl", "Microphone's full scale", "full scale SPL", kDbSpl,
     &MatchingFigures::mic_full_scale_spl, true, kNeedsAnyChainInput},
    {"preamp_overload_spl", "Preamp overloads at", "preamp clip SPL", kDbSpl,
     &MatchingFigures::preamp_overload_spl, true, kNeedsMaxInput},
    {"converter_clip_spl", "Converter clips at", "conv clip SPL", kDbSpl,
     &MatchingFigures::converter_clip_spl, true, kNeedsAnyChainInput},
    {"clip_spl", "First clip at", "clip SPL", kDbSpl, &MatchingFigures::clip_spl, true,
     kNeedsAnyChainInput},
    {"headroom_db", "Headroom above the source", "headroom", "dB", &MatchingFigures::headroom_db,
     true, kNeedsAnyChainInput},
    {"converter_headroom_db", "Converter headroom at the source", "converter headroom", "dB",
     &MatchingFigures::converter_headroom_db, true, kNeedsAnyChainInput},
    {"converter_headroom_at_max_db", "Converter headroom at the maximum SPL", "headroom at max",
     "dB", &MatchingFigures::converter_headroom_at_max_db, true, kNeedsAnyChainInput},
    // The chart's "On target" line: in JSON and CSV, not among the text
    // report's lines.
    {"on_target_spl", "On target at", "on target SPL", kDbSpl, &MatchingFigures::on_target_spl,
     false, kNeedsAnyChainInput},
    // The microphone's own noise, and the input noise and chain SNR made from
    // it, stand with any chain input; a preamp or converter only adds to them.
    {"mic_noise_dbu", "Microphone noise", "mic noise dBu", "dBu", &MatchingFigures::mic_noise_dbu,
     false, kNeedsAnyChainInput},
    {"preamp_noise_dbu", "Preamp's own noise", "preamp noise dBu", "dBu",
     &MatchingFigures::preamp_noise_dbu, false, kNeedsEin},
    {"converter_noise_dbu", "Converter noise at the microphone's output", "conv noise dBu", "dBu",
     &MatchingFigures::converter_noise_dbu, false, kNeedsConverterNoise},
    {"input_noise_dbu", "Input noise", "input noise dBu", "dBu", &MatchingFigures::input_noise_dbu,
     false, kNeedsAnyChainInput},
    {"noise_added_db", "Noise added", "noise added", "dB", &MatchingFigures::noise_added_db, false,
     kNeedsEin | kNeedsConverterNoise},
    {"chain_snr_db", "Chain SNR", "chain SNR", "dB", &MatchingFigures::chain_snr_db, true,
     kNeedsAnyChainInput},
    {"noise_floor_spl", "Noise floor", "noise floor SPL", kDbSpl, &MatchingFigures::noise_floor_spl,
     false, kNeedsAnyChainInput},
    {"usable_range_db", "Usable range", "usable range", "dB", &MatchingFigures::usable_range_db,
     true, kNeedsAnyChainInput},
    {"dynamic_range_db", "Dynamic range", "dynamic range", "dB", &MatchingFigures::dynamic_range_db,
     true, kNoColumn},
};

// The row of `figure`, and `v` as every view shows that figure: rounded once
// to the row's decimals (text and number alike).
const MatchingFigureInfo &figureInfo(std::optional<double> MatchingFigures::*figure);
numfmt::Rounded shownFigure(std::optional<double> MatchingFigures::*figure, double v);
numfmt::Rounded shownFigure(const MatchingFigureInfo &info, double v);

// The figures that are names, not numbers: their key and caption.
enum class NamedFigure { GainUsedFrom, ClipsFirst, NoiseAddedBy, NoiseFrom };
struct NamedFigureInfo {
    NamedFigure figure;
    const char *key;
    const char *caption;
    const char *header;
    unsigned needs;
};
inline constexpr NamedFigureInfo kNamedFigureInfo[] = {
    {NamedFigure::GainUsedFrom, "gain_used_from", "Gain from", "gain from", kNeedsAnyChainInput},
    {NamedFigure::ClipsFirst, "clips_first", "Clips first", "clips first", kNeedsAnyChainInput},
    {NamedFigure::NoiseAddedBy, "noise_added_by", "Noise added by", "noise by",
     kNeedsEin | kNeedsConverterNoise},
    {NamedFigure::NoiseFrom, "noise_from", "Self-noise from", "noise from", kNeedsAnyChainInput},
};
// A digital gain's clip point above the microphone's own full scale, which
// the signal never reaches: shown as such, never drawn.
bool digitalGainClipUnreached(const MatchingFigures &f);

// The figure's name ("preamp_max", "converter"), or none.
std::optional<QString> namedFigure(const MatchingFigures &f, NamedFigure which);

// Where a row stands when a comparison is sorted by a matching figure: 0 with
// a value and no part clipping below the source, 1 with a value where a part
// clips, 2 without a value. The order within a group is the figure's.
int sortGroup(bool hasValue, bool clips);

// The chain inputs' ChainNeed bits.
unsigned chainNeedsMet(const ChainInputs &chain);

} // namespace calc
