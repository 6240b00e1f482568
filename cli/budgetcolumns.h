// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The columns a budget is compared by, made from the field catalogue and the
// matching figures' (calc/matching.h): the comparison of a file's presets
// (text, JSON, CSV), a single budget's CSV and the `columns` of its JSON all
// take their names, cells and order from here.
//
// A level in dBu and one in dBFS stand in columns of their own, so a column
// holds one unit; the other kind's cell is empty. A value whose source was not
// given (a preset without a sensitivity, say) is empty too, never the value
// the field happened to hold before.
#include "calc/matching.h"
#include "cli/invocation.h"
#include "cli/table.h"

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

// One budget's match: the microphone as given, its figures and findings.
struct Matched {
    MicLevels mic;
    MatchingFigures figures;
    MatchingFindings findings;
};
Matched matched(const LevelBudget &budget, const ChainInputs &chain, const Given &given);

// Every column of the comparison: the preset's name, the microphone's fields
// and figures, one column for each matching figure, the clip flag and the
// preset's error flag.
std::span<const cli::Column> columns();
// The column's index, if `key` names one.
std::optional<size_t> findColumn(const QString &key);
// The column names, for the help and for a mistaken --sort.
QString columnNames();

// The columns shown for `chain`; without a preset, neither name nor error.
std::vector<size_t> shownColumns(const ChainInputs &chain, bool preset);
// Why a column is not shown: the inputs it needs.
QString whyHidden(size_t column);
// The table of those columns, and a row's cells in it.
cli::Table shownTable(const std::vector<size_t> &shown);
cli::TableRow shownRow(const std::vector<cli::Cell> &cells, const std::vector<size_t> &shown);

// One preset, for the name and error columns.
struct PresetCells {
    QString name;
    bool error = false;
};

// Every column's cell for `budget`, in the order of columns().
std::vector<cli::Cell> cellsOf(const LevelBudget &budget, const ChainInputs &chain,
                               const Matched &m, const Given &given, const PresetCells *preset);

// a before b when sorting by `column`: the better first (the other way round
// when reversed), empty cells last either way.
bool sortsBefore(size_t column, bool reversed, const cli::Cell &a, const cli::Cell &b);

} // namespace budgetcolumns
