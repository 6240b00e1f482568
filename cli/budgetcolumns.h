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

namespace calc {
class LevelBudget;
struct PresetLoad;
} // namespace calc

namespace cli {

// Which of the microphone's figures were given, by the preset loaded (if
// any) or by the inputs after it; the start-up's values are nobody's.
calc::Given givenBy(const calc::PresetLoad *load, const std::vector<InputStep> &inputs,
                    const calc::LevelBudget &budget);

// One budget's match: the microphone as given, its figures and findings.
struct Matched {
    calc::MicLevels mic;
    calc::MatchingFigures figures;
    calc::MatchingFindings findings;
};
Matched matched(const calc::LevelBudget &budget, const calc::ChainInputs &chain,
                const calc::Given &given, calc::Numbers numbers = calc::Numbers::Local);

// Every column of the comparison: the preset's name, the microphone's fields
// and figures, one column for each matching figure, the clip flag and the
// preset's error flag.
std::span<const Column> budgetColumns();
// The column's index, if `key` names one.
std::optional<size_t> findBudgetColumn(const QString &key);
// The column names, for the help and for a mistaken --sort.
QString budgetColumnNames();
// The same as a list, for a suggestion (cli/optionsuggest.h).
QStringList budgetColumnKeys();

// The columns shown for `chain`; without a preset, neither name nor error.
std::vector<size_t> shownColumns(const calc::ChainInputs &chain, bool preset);
// Why a column is not shown: the inputs it needs.
QString whyHidden(size_t column);
// The columns of the comparison's text table, among those shown: the ones
// --columns names (the name first where it does not; "all": every one), or
// by default the name and the ones that answer the question asked (the
// microphones alone, or how each meets the chain); the --sort column where it
// is not among them. CSV and JSON keep every column shown.
std::vector<size_t> textColumns(const Invocation &inv);
// The table of those columns, and a row's cells in it.
Table shownTable(const std::vector<size_t> &shown);
TableRow shownRow(const std::vector<Cell> &cells, const std::vector<size_t> &shown);

// One preset, for the name and error columns.
struct PresetCells {
    QString name;
    bool error = false;
};

// Every column's cell for `budget`, in the order of budgetColumns().
std::vector<Cell> cellsOf(const calc::LevelBudget &budget, const calc::ChainInputs &chain,
                          const Matched &m, const calc::Given &given, const PresetCells *preset);

// What sorting by `column` reads of a row, kept for each row while the rows
// are ordered: its cell in that column (a number's text left out) and
// whether a part clips.
struct SortKey {
    Cell cell;
    bool clips = false;
};
SortKey sortKeyOf(size_t column, const std::vector<Cell> &cells);

// Row a before row b when sorting by `column`: the better first (the other
// way round when reversed), empty cells last either way; by a matching
// figure, rows where a part clips after the clean ones.
bool sortsBefore(size_t column, bool reversed, const SortKey &a, const SortKey &b);

} // namespace cli
