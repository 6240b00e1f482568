// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/fieldcatalogue.h"

namespace calc {

namespace {

// Levels within ±1000 dB. 0 needs no extra flag because it already lies between low and high.
constexpr InputRange kLevel{-kLevelInputLimit, kLevelInputLimit, false};
// The dB SPL fields take no negative level.
constexpr InputRange kPositiveLevel{0, kLevelInputLimit, false};
// 0.05 is half the last decimal of a field shown to one decimal: anything smaller would round to
// 0.0 and be read as "none". 0 itself stays accepted.
constexpr InputRange kVolts{0.05, kLinearInputLimit, true};
// Same reasoning for five decimals: half of 0.00001 is 0.000005.
constexpr InputRange kPascals{0.000005, kLinearInputLimit, true};

using Q = Quantity;
using K = FieldKind;

// Rows stand by quantity, not in the enum's order; kRowOf maps from the enum to the row. Each row
// gives field, quantity, kind, control name, caption, first value, decimals, step, page step,
// signed, tab place, unit, option, help, range and key.
constexpr FieldDesign kCatalogue[] = {
    {Field::MicSens_mV, Q::Sensitivity, K::Analog, "seMicSens_mV", "Mic Sensitivity in mV", 10.0, 1,
     0.1, 1, false, 7, "mV", "sens-mv", "sensitivity in mV (output at 94 dBSPL)", kVolts,
     "sens_mv"},
    {Field::MicSens_dBu, Q::Sensitivity, K::Analog, "seMicSens_dBu", "Mic Sensitivity in dBu",
     -40.0, 1, 0.1, 1, true, 8, "dBu", "sens-dbu", "sensitivity in dBu", kLevel, "sens_dbu"},
    {Field::MicSens_dBV, Q::Sensitivity, K::Analog, "seMicSens_dBV", "Mic Sensitivity in dBV",
     -42.0, 1, 0.1, 1, true, 9, "dBV", "sens-dbv", "sensitivity in dBV", kLevel, "sens_dbv"},
    {Field::MicSens_dBFS, Q::Sensitivity, K::Digital, "seMicSens_dBFS", "Mic Sensitivity in dBFS",
     -26.0, 1, 0.1, 1, true, 13, "dBFS", "sens-dbfs", "sensitivity in dBFS (digital)", kLevel,
     "sens_dbfs"},
    {Field::MicNoise_uV, Q::SelfNoise, K::Analog, "seMicNoise_uV", "Mic Noise in uV", 10.0, 1, 0.01,
     0.1, false, 6, "uV", "noise-uv", "self-noise in uV", kVolts, "noise_uv"},
    {Field::MicNoise_dBu, Q::SelfNoise, K::Analog, "seMicNoise_dBu", "Mic Noise in dBu", -100.0, 1,
     0.1, 1, true, 10, "dBu", "noise-dbu", "self-noise in dBu", kLevel, "noise_dbu"},
    {Field::MicNoise_dBV, Q::SelfNoise, K::Analog, "seMicNoise_dBV", "Mic Noise in dBV", -102.0, 1,
     0.1, 1, true, 11, "dBV", "noise-dbv", "self-noise in dBV", kLevel, "noise_dbv"},
    {Field::MicNoise_dBFS, Q::SelfNoise, K::Digital, "seMicNoise_dBFS", "Mic Noise in dBFS", -90.0,
     1, 0.1, 1, true, 14, "dBFS", "noise-dbfs", "self-noise in dBFS (digital)", kLevel,
     "noise_dbfs"},
    {Field::MicNoise_dBSPL, Q::SelfNoise, K::Both, "seMicNoise_dBSPL", "Mic Noise in dBSPL", 20.0,
     1, 0.1, 1, false, 15, "dBSPL", "noise-dbspl", "self-noise in dBSPL", kPositiveLevel,
     "noise_dbspl"},
    {Field::MicMaxLevel_dBSPL, Q::MaxLevel, K::Both, "seMicMaxLevel_dBSPL",
     "Mic Max level in dBSPL", 130, 0, 0.1, 1, false, 12, "dBSPL", "max-spl",
     "maximum sound pressure level in dBSPL", kPositiveLevel, "max_spl"},
    {Field::SourceLevel_dBSPL, Q::Source, K::Both, "seSourceLevel_dBSPL", "Source Level in dBSPL",
     74.0, 1, 0.1, 1, false, 0, "dBSPL", "source-spl", "source level at the microphone in dBSPL",
     kPositiveLevel, "source_spl"},
    {Field::SourceLevel_Pa, Q::Source, K::Both, "seSourceLevel_Pa", "Source Level in Pa", 1.0, 5,
     0.1, 1, false, 2, "Pa", "source-pa", "source level at the microphone in Pa", kPascals,
     "source_pa"},
    {Field::AmpGain_dB, Q::Gain, K::Both, "seAmpGain_dB", "Amplifier Gain (dB)", 20, 0, 0.1, 1,
     true, 9, "dB", "gain", "amplifier gain in dB", kLevel, "gain"},
};
// Combined with kRowOf's check below, this makes each field appear exactly once: thirteen rows
// filling thirteen slots.
static_assert(std::size(kCatalogue) == kFieldCount);
// The listings follow the rows: one quantity's fields stand together, in the
// quantities' order.
static_assert([] {
    // Adjacent rows may share a quantity but never step back to an earlier one.
    for (size_t i = 1; i < std::size(kCatalogue); ++i)
        if (kCatalogue[i].quantity < kCatalogue[i - 1].quantity)
            return false;
    return true;
}());

// Each quantity's word in a column header ("sens" in "sens mV") and whether
// it is the microphone's own.
struct QuantityDesign {
    Quantity quantity;
    const char *word;
    bool microphone;
};

// Indexed by the Quantity's value, which the assertion below keeps in step with the enum.
constexpr QuantityDesign kQuantities[] = {
    {Q::Sensitivity, "sens", true}, {Q::SelfNoise, "noise", true}, {Q::MaxLevel, "max", true},
    {Q::Source, "source", false},   {Q::Gain, "gain", false},
};
static_assert([] {
    for (size_t i = 0; i < std::size(kQuantities); ++i)
        if (kQuantities[i].quantity != static_cast<Quantity>(i))
            return false;
    return true;
}());

const QuantityDesign &quantityDesign(Quantity q) {
    return kQuantities[static_cast<size_t>(q)];
}

// Where each field's row stands, by the enum; every field has exactly one.
constexpr std::array<int, kFieldCount> kRowOf = [] {
    std::array<int, kFieldCount> rows{};
    // -1 marks a field that no row names; the next assertion refuses any left.
    rows.fill(-1);
    for (int i = 0; i < kFieldCount; ++i)
        rows[static_cast<size_t>(kCatalogue[i].field)] = i;
    return rows;
}();
static_assert([] {
    for (int row : kRowOf)
        if (row < 0)
            return false;
    return true;
}());

// The enum's values 0 to kFieldCount-1, in order, for callers that want enum order rather than
// catalogue order.
constexpr std::array<Field, kFieldCount> kEnumOrder = [] {
    std::array<Field, kFieldCount> fields{};
    for (int i = 0; i < kFieldCount; ++i)
        fields[static_cast<size_t>(i)] = static_cast<Field>(i);
    return fields;
}();

} // namespace

bool accepts(const InputRange &range, double v) {
    // For kVolts, 0 is taken through the zero flag and 0.01 is refused. A NaN fails both tests.
    return (range.zero && v == 0) || (v >= range.low && v <= range.high);
}

std::span<const FieldDesign> fieldCatalogue() {
    return kCatalogue;
}

const FieldDesign &fieldDesign(Field f) {
    // Looks the row up through kRowOf in constant time rather than searching.
    return kCatalogue[kRowOf[static_cast<size_t>(f)]];
}

const std::array<Field, kFieldCount> &allFields() {
    return kEnumOrder;
}

bool isMicrophoneQuantity(Quantity q) {
    return quantityDesign(q).microphone;
}

QString columnHeader(const FieldDesign &d) {
    // Sensitivity in mV gives "sens mV".
    return QLatin1String(quantityDesign(d.quantity).word) + QLatin1Char(' ') +
           QLatin1String(d.unit);
}

QString valueName(const FieldDesign &d) {
    // "dBSPL" gives "DBSPL".
    return QString::fromLatin1(d.unit).toUpper();
}

} // namespace calc
