// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The preamp and converter a microphone is to meet, as the user gives them:
// one row for each input (its option, its caption and unit, the numbers it
// takes) and one check that every way in runs, so that the commands, the
// window's arguments and the Preamp and Converter window refuse the same
// values with the same words.
#include "calc/chainnoise.h"
#include "calc/fieldcatalogue.h"
#include "calc/readouts.h"
#include "calc/units.h"

#include <QString>
#include <optional>
#include <span>

namespace calc {

// The preamp and converter the microphone is to meet; each one optional.
struct ChainInputs {
    std::optional<double> preampEin; // dBu
    chainnoise::Weighting einWeighting = chainnoise::Weighting::A;
    double einSourceOhms = chainnoise::kEinSourceOhms;
    std::optional<double> preampMaxInput;        // the input stage's limit at minimum gain, dBu
    std::optional<double> preampMaxOutput;       // dBu
    std::optional<double> preampMinGain;         // dB; 0 where not given
    std::optional<double> preampMaxGain;         // dB
    std::optional<double> converterRef;          // the dBu level that reads 0 dBFS
    std::optional<double> converterDynamicRange; // dB, A-weighted
    // The level the source should reach after the gain, in targetUnit().
    std::optional<double> target;
    // The microphone's impedance where the user gives it (it then stands
    // for a preset's): not a part of the chain.
    std::optional<double> micImpedance;

    // Whether anything of the chain is given: without, there is nothing to check.
    bool anyGiven() const;
    // Whether a part only an analog microphone has is given: a preamp, a
    // converter or the microphone's impedance. A digital microphone has none.
    bool analogPartsGiven() const;
    chainnoise::Ein ein() const { return {preampEin.value_or(0), einWeighting, einSourceOhms}; }
    bool operator==(const ChainInputs &) const = default;
};

// The chain's numeric inputs, in the order they are checked and shown.
enum class ChainInput {
    PreampEin,
    EinSource,
    PreampMinGain,
    PreampMaxGain,
    PreampMaxInput,
    PreampMaxOutput,
    ConverterRef,
    ConverterDynamicRange,
    Target,
    MicImpedance,
};

enum class ChainPart { Preamp, Converter, Target, Microphone };

struct ChainInputDesign {
    ChainInput input;
    ChainPart part;
    const char *option;  // the command line's name, without dashes
    const char *caption; // the window's, without the unit
    const char *unit;    // "" where it depends on the chain (the target's)
    InputRange range;
    // The member that holds it; nullptr for the EIN's source resistor,
    // which always has a value (150 ohms where not given).
    std::optional<double> ChainInputs::*member;
    int decimals; // as the window shows it
    // A figure only an analog chain has: the window disables it for a
    // digital microphone, and every way in refuses it for one.
    bool analogOnly;
};

inline constexpr double kDefaultTargetDbfs = -18.0;
inline constexpr double kDefaultTargetDbu = 4.0;

// The target is in dBFS where a converter reference is given or the
// microphone is digital, in dBu otherwise.
LevelUnit targetUnit(MicKind kind, const ChainInputs &chain);
// The target given, or the default of its unit; none above full scale.
std::optional<double> targetLevel(MicKind kind, const ChainInputs &chain);

std::span<const ChainInputDesign> chainInputDesigns();
const ChainInputDesign &chainInputDesign(ChainInput input);

// The value of one input (the source resistor's always has one).
std::optional<double> chainValue(const ChainInputs &chain, ChainInput input);
// Sets one input; none clears it (the source resistor back to 150 ohms).
void setChainValue(ChainInputs &chain, ChainInput input, std::optional<double> value);

// "0 to 120", "0, or 0.05 to 1e50": the numbers a range takes, in words.
QString describeRange(const InputRange &range);

struct ChainProblem {
    ChainInput input; // the one at fault
    QString message;  // one line that names its option
};

// One value typed for `input` (as `written`, which the message quotes):
// within its row's range, or the problem.
std::optional<ChainProblem> checkChainValue(ChainInput input, double value, const QString &written);

// The first problem of the chain for a microphone of `kind` (None where the
// kind is not known yet): a value out of its range, an EIN at or below its
// source resistor's noise, a minimum gain above the maximum, a target above
// full scale, preamp, converter or impedance figures for a digital
// microphone.
std::optional<ChainProblem> checkChain(const ChainInputs &chain, MicKind kind);

} // namespace calc
