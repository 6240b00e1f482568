// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/chain.h"

#include "calc/numfmt.h"

#include <cmath>

namespace calc {

namespace {

using Level = std::optional<double>;

// One row for each ChainInput, in the enum's order, so checkChain reports the earliest row's
// problem first. The source resistor's row has no member because einSourceOhms is a plain double,
// and checkChain reads it through chainValue. The target's unit is empty because targetUnit picks
// dBu or dBFS. The impedance row's part is Microphone, so anyGiven passes over it. Only the target
// is not analogOnly.
constexpr ChainInputDesign kDesigns[] = {
    {ChainInput::PreampEin,
     ChainPart::Preamp,
     "preamp-ein",
     "Preamp EIN",
     "dBu",
     {-200, 0},
     &ChainInputs::preampEin,
     1,
     true},
    {ChainInput::EinSource,
     ChainPart::Preamp,
     "preamp-ein-source",
     "EIN source",
     "ohms",
     {0, 1e6},
     nullptr,
     0,
     true},
    {ChainInput::PreampMinGain,
     ChainPart::Preamp,
     "preamp-min-gain",
     "Minimum gain",
     "dB",
     {-60, 120},
     &ChainInputs::preampMinGain,
     1,
     true},
    {ChainInput::PreampMaxGain,
     ChainPart::Preamp,
     "preamp-max-gain",
     "Maximum gain",
     "dB",
     {0, 120},
     &ChainInputs::preampMaxGain,
     1,
     true},
    {ChainInput::PreampMaxInput,
     ChainPart::Preamp,
     "preamp-max-input",
     "Maximum input",
     "dBu",
     {-60, 60},
     &ChainInputs::preampMaxInput,
     1,
     true},
    {ChainInput::PreampMaxOutput,
     ChainPart::Preamp,
     "preamp-max-output",
     "Maximum output",
     "dBu",
     {-60, 60},
     &ChainInputs::preampMaxOutput,
     1,
     true},
    {ChainInput::ConverterRef,
     ChainPart::Converter,
     "converter-ref",
     "0 dBFS at",
     "dBu",
     {-20, 40},
     &ChainInputs::converterRef,
     1,
     true},
    {ChainInput::ConverterDynamicRange,
     ChainPart::Converter,
     "converter-dynamic-range",
     "Dynamic range",
     "dB",
     {0, 200},
     &ChainInputs::converterDynamicRange,
     1,
     true},
    {ChainInput::Target,
     ChainPart::Target,
     "target",
     "Target",
     "",
     {-160, 40},
     &ChainInputs::target,
     1,
     false},
    {ChainInput::MicImpedance,
     ChainPart::Microphone,
     "mic-impedance",
     "Microphone impedance",
     "ohms",
     {1, 1e6},
     &ChainInputs::micImpedance,
     0,
     true},
};

// Puts the option back in its command-line form: "preamp-ein" becomes "'--preamp-ein'".
QString quotedOption(const ChainInputDesign &d) {
    return QStringLiteral("'--%1'").arg(QLatin1String(d.option));
}

// Every single-option message takes the form "option '--preamp-ein': …", so each way in reports
// the same words.
ChainProblem problem(ChainInput input, const QString &what) {
    return {input,
            QStringLiteral("option %1: %2").arg(quotedOption(chainInputDesign(input)), what)};
}

// Raises no problem where no EIN is given, or where the source is 0 ohms and so has no noise
// floor. With 150 ohms the floor is about -131 dBu flat, or about -133 A-weighted. An A-weighted
// EIN of -132 dBu therefore sits below its own source's noise, and no preamp noise can be taken
// from it.
std::optional<ChainProblem> einAboveItsSource(const ChainInputs &chain) {
    if (!chain.preampEin)
        return std::nullopt;
    const Level floor = chainnoise::einSourceNoise(chain.ein());
    if (!floor || chainnoise::einUsable(chain.ein()))
        return std::nullopt;
    return problem(
        ChainInput::PreampEin,
        QStringLiteral("%1 dBu is less than %2 dB above the thermal noise of its %3 "
                       "ohm source resistor, %4 dBu %5 over 20 Hz-20 kHz at 290 K, "
                       "which the EIN includes; check its weighting "
                       "(--preamp-ein-weighting) and source (--preamp-ein-source)")
            .arg(numfmt::general(*chain.preampEin), numfmt::general(chainnoise::kEinMarginDb),
                 numfmt::general(chain.einSourceOhms), numfmt::fixed(*floor, 3),
                 chain.einWeighting == chainnoise::Weighting::A ? QStringLiteral("A-weighted")
                                                                : QStringLiteral("flat")));
}

// Applies only where both gains are given; equal gains pass. The fault goes to the minimum gain's
// option.
std::optional<ChainProblem> gainsInOrder(const ChainInputs &chain) {
    if (!chain.preampMinGain || !chain.preampMaxGain ||
        !(*chain.preampMinGain > *chain.preampMaxGain))
        return std::nullopt;
    return problem(
        ChainInput::PreampMinGain,
        QStringLiteral("%1 dB is above the maximum gain, %2 dB")
            .arg(numfmt::general(*chain.preampMinGain), numfmt::general(*chain.preampMaxGain)));
}

// A digital microphone has no preamp, converter or impedance of its own: a
// figure for any of them (the EIN's weighting or source too) is a mistake.
std::optional<ChainProblem> noPreampForDigital(const ChainInputs &chain, MicKind kind) {
    // A default-constructed ChainInputs supplies the weighting's and the source's defaults for the
    // comparison below.
    if (kind != MicKind::Digital)
        return std::nullopt;
    const ChainInputs plain;
    std::optional<ChainInput> given;
    // Takes the first analogOnly row, in table order, that holds a value. The source resistor's
    // row has no member, so this loop never reaches it.
    for (const ChainInputDesign &d : kDesigns)
        if (!given && d.analogOnly && d.member && chain.*d.member)
            given = d.input;
    // A weighting or source changed from its default counts as an EIN figure too, reported against
    // EinSource.
    if (!given &&
        (chain.einWeighting != plain.einWeighting || chain.einSourceOhms != plain.einSourceOhms))
        given = ChainInput::EinSource;
    if (!given)
        return std::nullopt;
    // Built directly rather than through problem(), so this message does not begin with an
    // option's name.
    return ChainProblem{*given,
                        QStringLiteral("the preamp, converter and impedance options do not "
                                       "apply to a digital microphone, which has none of "
                                       "them; its gain is '--gain' (see 'decibrix --help')")};
}

// Applies only where the target is in dBFS, that is, for a digital microphone or where a converter
// reference is given. With a converter reference, +3 is refused; without one on an analog chain,
// +3 is a dBu level and passes. 0 passes either way.
std::optional<ChainProblem> targetBelowFullScale(const ChainInputs &chain, MicKind kind) {
    if (!chain.target || !(*chain.target > 0) || targetUnit(kind, chain) != LevelUnit::dBFS)
        return std::nullopt;
    return problem(ChainInput::Target,
                   QStringLiteral("%1 dBFS is above full scale; a target in dBFS is 0 or below")
                       .arg(numfmt::general(*chain.target)));
}

} // namespace

// Skips the impedance, which is the microphone's own, and the source resistor's row, which has no
// member. A changed source resistor or weighting alone therefore counts as nothing given.
bool ChainInputs::anyGiven() const {
    for (const ChainInputDesign &d : kDesigns)
        if (d.part != ChainPart::Microphone && d.member && this->*d.member)
            return true;
    return false;
}

// Unlike noPreampForDigital, this does not count a changed EIN weighting or source resistor.
bool ChainInputs::analogPartsGiven() const {
    for (const ChainInputDesign &d : kDesigns)
        if (d.analogOnly && d.member && this->*d.member)
            return true;
    return false;
}

LevelUnit targetUnit(MicKind kind, const ChainInputs &chain) {
    // A digital microphone is always in dBFS. An analog one is in dBFS only once a converter
    // reference says which dBu reads 0 dBFS.
    return kind == MicKind::Digital || chain.converterRef ? LevelUnit::dBFS : LevelUnit::dBu;
}

std::optional<double> targetLevel(MicKind kind, const ChainInputs &chain) {
    const bool dbfs = targetUnit(kind, chain) == LevelUnit::dBFS;
    // Without a target the default of its unit stands: -18 dBFS or +4 dBu.
    if (!chain.target)
        return dbfs ? kDefaultTargetDbfs : kDefaultTargetDbu;
    // Agrees with targetBelowFullScale, so a caller that skips checkChain still gets no level for
    // a target such as +3 dBFS.
    if (dbfs && *chain.target > 0)
        return std::nullopt; // above full scale: no level can land there
    return chain.target;
}

std::span<const ChainInputDesign> chainInputDesigns() {
    return kDesigns;
}

const ChainInputDesign &chainInputDesign(ChainInput input) {
    // A linear search over ten rows. Each enumerator has a row, so the end is reached only for a
    // value outside the enum.
    for (const ChainInputDesign &d : kDesigns)
        if (d.input == input)
            return d;
    Q_UNREACHABLE();
}

std::optional<double> chainValue(const ChainInputs &chain, ChainInput input) {
    const ChainInputDesign &d = chainInputDesign(input);
    // The source resistor always yields a value (150 ohms where not set), so checkChain
    // range-checks it every time.
    return d.member ? chain.*d.member : Level(chain.einSourceOhms);
}

void setChainValue(ChainInputs &chain, ChainInput input, std::optional<double> value) {
    const ChainInputDesign &d = chainInputDesign(input);
    // Clearing the source resistor sets it back to kEinSourceOhms rather than leaving it empty.
    if (d.member)
        chain.*d.member = value;
    else
        chain.einSourceOhms = value.value_or(chainnoise::kEinSourceOhms);
}

QString describeRange(const InputRange &range) {
    auto number = [](double v) {
        // The linear limit is written as "1e50" rather than left to numfmt's format.
        return v == kLinearInputLimit ? QStringLiteral("1e50") : numfmt::general(v);
    };
    const QString span = number(range.low) + QStringLiteral(" to ") + number(range.high);
    // A voltage range comes out as "0, or 0.05 to 1e50".
    return range.zero ? QStringLiteral("0, or ") + span : span;
}

std::optional<ChainProblem> checkChainValue(ChainInput input, double value,
                                            const QString &written) {
    const ChainInputDesign &d = chainInputDesign(input);
    const QString quoted = QLatin1Char('\'') + written + QLatin1Char('\'');
    // Sheets often print an EIN as "128 dB", meaning -128 dBu.
    if (input == ChainInput::PreampEin && value > 0 && std::isfinite(value))
        return problem(input, quoted + QStringLiteral(" is above 0 dBu; an EIN is a level far "
                                                      "below it: a sheet's \"128 dB\" is -128"));
    if (!accepts(d.range, value))
        return problem(input, quoted + QStringLiteral(" is out of range; it takes ") +
                                  describeRange(d.range));
    return std::nullopt;
}

std::optional<ChainProblem> checkChain(const ChainInputs &chain, MicKind kind) {
    // First every value that is present is range-checked in table order, written with
    // numfmt::general because no typed text exists here. Only then come the cross-checks.
    for (const ChainInputDesign &d : kDesigns)
        if (const Level v = chainValue(chain, d.input))
            if (auto p = checkChainValue(d.input, *v, numfmt::general(*v)))
                return p;
    // All four cross-checks are evaluated to build the list. The first one found, in this order,
    // is returned.
    for (const auto &found : {einAboveItsSource(chain), gainsInOrder(chain),
                              noPreampForDigital(chain, kind), targetBelowFullScale(chain, kind)})
        if (found)
            return found;
    return std::nullopt;
}

} // namespace calc
