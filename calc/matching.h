// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Will this microphone work with this preamp and converter? The three
// questions of a data-sheet match (can the microphone overload the preamp's
// input, does the preamp add noise, is there gain enough), and whether the
// converter clips, as figures in dB.
//
// Every figure is optional: one whose inputs are not given stays empty and is
// never filled with a guess. Nothing is rounded here; a view rounds as it shows.
#include "calc/readouts.h"

#include <QStringList>
#include <optional>

class LevelBudget;

// The microphone's side, as a level budget holds it.
struct MicLevels {
    MicKind kind = MicKind::None;
    // Output at the source level and at the maximum level: dBu for an analog
    // microphone, dBFS for a digital one.
    std::optional<double> out;
    std::optional<double> outMax;
    // Self-noise in dBu (analog only).
    std::optional<double> noise;
    // The amplifier gain after the microphone, dB.
    double gain = 0;
};

// The preamp and converter the microphone is to meet; each one optional.
struct ChainInputs {
    std::optional<double> preampEin;      // equivalent input noise, dBu
    std::optional<double> preampMaxInput; // maximum input level, dBu
    std::optional<double> preampMaxGain;  // dB
    std::optional<double> converterRef;   // the dBu level that reads 0 dBFS
    // The level the source should reach after the gain, in targetUnit().
    std::optional<double> target;
};

inline constexpr double kDefaultTargetDbfs = -18.0;
inline constexpr double kDefaultTargetDbu = 4.0;

enum class LevelUnit { dBu, dBFS };

// The target is in dBFS where a converter reference is given or the
// microphone is digital, in dBu otherwise.
LevelUnit targetUnit(MicKind kind, const ChainInputs &chain);
// The target given, or the default of its unit.
double targetLevel(MicKind kind, const ChainInputs &chain);

struct MatchingFigures {
    std::optional<double> gain_needed_db;
    std::optional<double> gain_margin_db;
    std::optional<double> overload_margin_db;
    std::optional<double> overload_margin_at_source_db;
    std::optional<double> noise_added_db;
    std::optional<double> input_noise_dbu;
    std::optional<double> chain_snr_db;
    std::optional<double> converter_headroom_db;
    std::optional<double> converter_headroom_at_max_db;

    // A figure below zero; false where the figure is empty.
    bool gainShort() const { return below0(gain_margin_db); }
    bool overloadsAtMax() const { return below0(overload_margin_db); }
    bool overloadsAtSource() const { return below0(overload_margin_at_source_db); }
    bool clipsAtSource() const { return below0(converter_headroom_db); }
    bool clipsAtMax() const { return below0(converter_headroom_at_max_db); }

private:
    static bool below0(const std::optional<double> &v) { return v && *v < 0; }
};

// Analog, with T the target in dBu (target + converter reference where one
// is given), n the noise, E the EIN, M the maximum input, G the maximum gain,
// R the converter reference and g the gain:
//   gain_needed = T - out, gain_margin = G - gain_needed,
//   overload_margin = M - outMax, overload_margin_at_source = M - out,
//   noise_added = 10 log10(1 + 10^((E - n)/10)), input_noise = n (+) E (power sum),
//   chain_snr = out - input_noise,
//   converter_headroom = R - (out + g), converter_headroom_at_max = R - (outMax + g).
// Digital (no preamp; the output is in dBFS already):
//   gain_needed = target - out, converter_headroom = -(out + g),
//   converter_headroom_at_max = -(outMax + g).
MatchingFigures matchingFigures(const MicLevels &mic, const ChainInputs &chain);

// The microphone's side of a budget: the output at the source level as its
// record holds it, the output at the maximum level from the sensitivity and
// maximum level the fields show, the "Mic Noise in dBu" field, the gain. A
// sensitivity, noise or maximum level the budget marks as missing (the -200
// sentinel, no sensitivity voltage, a maximum level of 0) leaves the levels
// made from it empty.
MicLevels micLevels(const LevelBudget &budget);

// matchingFigures(micLevels(budget), chain).
MatchingFigures matchingFigures(const LevelBudget &budget, const ChainInputs &chain);

// The problems found, in words: "not enough gain", "overloads the preamp at
// the maximum level", "overloads the preamp at the source level", "clips at
// the source level", "clips at the maximum level". Empty where none is found
// (which may be because the inputs to find one are not given).
QStringList matchingProblems(const MatchingFigures &f);

// What a figure needs among the chain inputs before a table shows it.
enum ChainNeed : unsigned {
    kNeedsNothing = 0,
    kNeedsAnyChainInput = 1,
    kNeedsEin = 2,
    kNeedsMaxInput = 4,
    kNeedsMaxGain = 8,
};
// The ChainNeed bits the inputs given meet.
unsigned chainNeedsMet(const ChainInputs &chain);

// The matching figures, one row each, in the order they stand in every
// report and table. A new figure is its member of MatchingFigures, its
// formula in matchingFigures() and a row here.
struct MatchingFigureInfo {
    const char *key;     // JSON member, CSV column, --sort name
    const char *caption; // a report's line
    const char *header;  // a table's column
    const char *unit;
    std::optional<double> MatchingFigures::*figure;
    // The direction that puts the better microphone first.
    bool higherIsBetter;
    unsigned needs; // ChainNeed bits
};
inline constexpr MatchingFigureInfo kMatchingFigureInfo[] = {
    {"gain_needed_db", "Gain needed", "gain needed", "dB", &MatchingFigures::gain_needed_db, false,
     kNeedsAnyChainInput},
    {"gain_margin_db", "Gain margin", "gain margin", "dB", &MatchingFigures::gain_margin_db, true,
     kNeedsMaxGain},
    {"overload_margin_db", "Overload margin at the maximum level", "overload margin", "dB",
     &MatchingFigures::overload_margin_db, true, kNeedsMaxInput},
    {"overload_margin_at_source_db", "Overload margin at the source level", "overload at source",
     "dB", &MatchingFigures::overload_margin_at_source_db, true, kNeedsMaxInput},
    {"noise_added_db", "Noise added by the preamp", "noise added", "dB",
     &MatchingFigures::noise_added_db, false, kNeedsEin},
    {"input_noise_dbu", "Input noise", "input noise dBu", "dBu", &MatchingFigures::input_noise_dbu,
     false, kNeedsEin},
    {"chain_snr_db", "Chain SNR", "chain SNR", "dB", &MatchingFigures::chain_snr_db, true,
     kNeedsEin},
    {"converter_headroom_db", "Converter headroom", "converter headroom", "dB",
     &MatchingFigures::converter_headroom_db, true, kNeedsAnyChainInput},
    {"converter_headroom_at_max_db", "Converter headroom at the maximum level", "headroom at max",
     "dB", &MatchingFigures::converter_headroom_at_max_db, true, kNeedsAnyChainInput},
};
