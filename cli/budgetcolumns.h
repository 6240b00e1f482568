// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The columns a budget is compared by: the comparison of a file's presets
// (text, JSON, CSV), a single budget's CSV and the `columns` of its JSON all
// take their names, cells and order from here.
//
// A level in dBu and one in dBFS stand in columns of their own, so a column
// holds one unit; the other kind's cell is empty. A value whose source was not
// given (a preset without a sensitivity, say) is empty too, never the value
// the field happened to hold before.
#include "calc/matching.h"
#include "cli/cliformat.h"
#include "cli/invocation.h"

#include <QString>
#include <optional>
#include <span>
#include <vector>

class LevelBudget;
struct PresetLoad;

namespace budgetcolumns {

using ::Given;

// Which of the microphone's figures were given, by the preset loaded (if
// any) or by the inputs after it; the start-up's values are nobody's.
Given givenBy(const PresetLoad *load, const std::vector<cli::InputStep> &inputs,
              const LevelBudget &budget);

enum class Type { Text, Number, Flag };

struct Column {
    const char *key;    // CSV header, JSON member, --sort name
    const char *header; // text table
    Type type;
    // The order that puts the better microphone first: higher numbers first,
    // or lower; a flag's "no" counts 0 and "yes" 1; text A to Z.
    bool higherFirst;
    unsigned needs; // ChainNeed bits: shown when any of them is given (0: always)
    // The index of its figure in kMatchingFigureInfo or kNamedFigureInfo; -1
    // for the others.
    int figure = -1;
    bool named = false;
};
std::span<const Column> columns();
// The column's index, if `key` names one.
std::optional<size_t> findColumn(const QString &key);
// The column names, for the help and for a mistaken --sort.
QString columnNames();

// The columns shown for `chain`; without a preset, neither name nor error.
std::vector<size_t> shownColumns(const ChainInputs &chain, bool preset);
// Why a column is not shown: the inputs it needs.
QString whyHidden(size_t column);
// The column of matching figure `i` of kMatchingFigureInfo (or kNamedFigureInfo).
std::optional<size_t> figureColumn(size_t i, bool named = false);

struct Cell {
    bool present = false;
    QString text;      // as a person reads it; the raw name for the name column
    double number = 0; // a number's value; a flag's 0 or 1
};

// One preset, for the name and error columns.
struct PresetCells {
    QString name;
    bool error = false;
};

// One budget's comparison: the microphone as given, its figures and findings.
struct Matched {
    MicLevels mic;
    MatchingFigures figures;
    MatchingFindings findings;
};
Matched matched(const LevelBudget &budget, const ChainInputs &chain, const Given &given);

// Every column's cell for `budget`, in the order of columns().
std::vector<Cell> cellsOf(const LevelBudget &budget, const ChainInputs &chain, const Matched &m,
                          const Given &given, const PresetCells *preset);

QString textCell(size_t column, const Cell &cell);                           // "-" where empty
QString csvCell(size_t column, const Cell &cell);                            // empty where empty
void jsonCell(cliformat::JsonWriter &json, size_t column, const Cell &cell); // null where empty

// a before b when sorting by `column`: the better first (the other way round
// when reversed), empty cells last either way.
bool sortsBefore(size_t column, bool reversed, const Cell &a, const Cell &b);

} // namespace budgetcolumns
