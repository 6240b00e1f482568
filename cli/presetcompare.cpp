// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/presetcompare.h"

#include "calc/levelbudget.h"
#include "cli/budgetcolumns.h"
#include "cli/budgetreport.h"
#include "cli/output.h"
#include "cli/presetfindings.h"
#include "cli/presetlist.h"
#include "cli/table.h"
#include "presets/namedfile.h"

#include <algorithm>
#include <string>
#include <vector>

namespace cli {

namespace {

// One preset's row, made once: every column's cell (for the sorting) and the
// shown ones with, as JSON, its report.
struct Row {
    std::vector<Cell> cells;
    TableRow shown;
};

class Comparison {
public:
    Comparison(const presets::ProfileFile &file, const Invocation &inv)
        : m_file(file), m_inv(inv), m_shown(shownColumns(inv.chain, true)),
          m_table(shownTable(m_shown)) {
        // Every row starts from the same start-up; a copy of it is cheaper
        // than running it again.
        m_started.start();
    }

    const Table &table() const { return m_table; }

    Row rowOf(const std::string &name) const {
        calc::LevelBudget budget = m_started;
        PresetShown preset = budgetWithPreset(budget, m_file, name, m_inv.inputs);
        const calc::ChainInputs chain = calc::comparedChain(budget.kind(), m_inv.chain);
        calc::applyGainUsed(budget, chain, preset.given);
        Row r;
        // A JSON row is its report; its cells serve the sorting alone.
        const bool json = m_inv.format == OutputFormat::Json;
        if (!json || m_inv.sort) {
            const PresetCells named{preset.name, preset.error};
            r.cells =
                cellsOf(budget, chain, matched(budget, chain, preset.given), preset.given, &named);
            r.shown = shownRow(r.cells, m_shown);
        }
        if (json)
            r.shown.json =
                budgetReport(budget, OutputFormat::Json, chain, preset.given, &preset, 1);
        return r;
    }

private:
    const presets::ProfileFile &m_file;
    const Invocation &m_inv;
    calc::LevelBudget m_started;
    std::vector<size_t> m_shown;
    Table m_table;
};

// Sorting orders them all and text measures every row before it writes one:
// both hold the rows. Otherwise each is written as it is made.
bool writeHeld(TableWriter &writer, const Comparison &comparison,
               const std::vector<std::string> &names, const Invocation &inv) {
    std::vector<Row> rows;
    rows.reserve(names.size());
    for (const std::string &name : names)
        rows.push_back(comparison.rowOf(name));
    if (inv.sort) {
        const size_t column = *findBudgetColumn(inv.sort->column);
        const bool reversed = inv.sort->reversed;
        std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
            return sortsBefore(column, reversed, a.cells, b.cells);
        });
    }
    std::vector<TableRow> shown;
    shown.reserve(rows.size());
    for (Row &r : rows)
        shown.push_back(std::move(r.shown));
    return writeTable(writer, shown);
}

bool writeInFileOrder(TableWriter &writer, const Comparison &comparison,
                      const std::vector<std::string> &names) {
    size_t next = 0;
    return writeTable(
        writer,
        [&](TableRow &row) {
            if (next == names.size())
                return false;
            row = comparison.rowOf(names[next++]).shown;
            return true;
        },
        [&] { next = 0; });
}

} // namespace

int runCompare(const Invocation &invocation) {
    const QString path = invocation.presetFile.value_or(QString());
    presets::ProfileFile file;
    if (!openForCommand(path, file))
        return kExitFileError;
    std::vector<std::string> names;
    file.readSections(names);
    const Comparison comparison(file, invocation);
    const auto writer = tableWriter(invocation.format, comparison.table(), writeOutput);
    const bool held = writer->measuresRows() || invocation.sort;
    const bool written = held ? writeHeld(*writer, comparison, names, invocation)
                              : writeInFileOrder(*writer, comparison, names);
    if (!(written && finishOutput()))
        return kExitFileError;
    // After the table: a line for each preset whose load has findings, from
    // the file as it was read for the table.
    reportLoads(file, path, invocation, names);
    return kExitSuccess;
}

} // namespace cli
