// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Each level field described once: what it is a figure of and which
// microphone it serves, its control, caption, format and tab place in the
// window, its unit, its command-line option and the numbers that option
// takes, and its key in JSON and CSV. The window, the kind switch, the option
// table, the range check, the budget report and the presets listing all read
// this table, so a field is added or changed here and nowhere else.
#include <QString>
#include <array>
#include <span>

namespace calc {

// The level fields, in the order their handlers are detached; the gain last,
// because it is never detached.
enum class Field {
    SourceLevel_dBSPL,
    SourceLevel_Pa,
    MicMaxLevel_dBSPL,
    MicSens_mV,
    MicSens_dBu,
    MicSens_dBV,
    MicSens_dBFS,
    MicNoise_uV,
    MicNoise_dBu,
    MicNoise_dBV,
    MicNoise_dBFS,
    MicNoise_dBSPL,
    AmpGain_dB,
};
inline constexpr int kFieldCount = 13;

// The numbers an input option takes. Every level the budget derives from any
// mix of inputs in these ranges stays a number its field shows: levels within
// a thousand decibels either way, so that sums of a few of them still convert
// to voltages and pressures a double holds; a voltage or pressure from the
// smallest one its field shows (half its last decimal rounds up to it), so
// that none turns into 0 (and its level into -200, "missing") when it is
// left. 0 itself stays: the field's "none".
struct InputRange {
    double low = 0; // every number from low to high
    double high = 0;
    bool zero = false; // and 0 besides, below low
};
inline constexpr double kLevelInputLimit = 1000;
inline constexpr double kLinearInputLimit = 1e50;
bool accepts(const InputRange &range, double v);

// What a field's number is a figure of. The command line applies its inputs
// in this order, whatever order they are given in: a noise in dB SPL then
// always converts through the sensitivity given, never the start-up's. A new
// kind of input (a preamp's or a converter's figure) is one more quantity
// here and its fields' rows in the catalogue.
enum class Quantity {
    Sensitivity,
    SelfNoise,
    MaxLevel,
    Source,
    Gain,
};

// Which microphone a field serves: the kind switch enables it for that kind
// only, or for both; the figures a budget was given are read from the fields
// of its kind.
enum class FieldKind { Analog, Digital, Both };

struct FieldDesign {
    Field field;
    Quantity quantity;
    FieldKind kind;
    // The window: the control's name, its caption, its first value, its
    // format (decimals, arrow and page steps, whether it takes a sign) and its
    // place in its panel's tab order. That order is the window's design, which
    // neither the quantities nor the columns the fields stand in reproduce.
    const char *name;
    const char *caption;
    double value;
    int decimals;
    double step;
    double pageStep;
    bool isSigned;
    int tab;
    // The unit; an option's value is written as the unit in capitals
    // (--sens-mv MV).
    const char *unit;
    // The command line: --option, what it means in the help, what it takes.
    const char *option;
    const char *help;
    InputRange range;
    // The member (JSON) and column (CSV) that hold the field.
    const char *key;
};

// Every level field in the order the command line lists them (help, report,
// listing): by quantity.
std::span<const FieldDesign> fieldCatalogue();
const FieldDesign &fieldDesign(Field f);
// Every field in the enum's order.
const std::array<Field, kFieldCount> &allFields();

// The microphone's own quantities, which a preset may write: not the
// source's nor the gain.
bool isMicrophoneQuantity(Quantity q);

// "sens mV": the column header of a field in a text table.
QString columnHeader(const FieldDesign &d);
// "MV": the placeholder of an option's value in the help.
QString valueName(const FieldDesign &d);

} // namespace calc
