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
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

namespace cli {

namespace {

class Comparison {
public:
    Comparison(const presets::ProfileFile &file, const Invocation &inv)
        : m_file(file), m_inv(inv),
          m_shown(inv.format == OutputFormat::Text ? textColumns(inv)
                                                   : shownColumns(inv.chain, true)),
          m_table(shownTable(m_shown)) {
        // Every row starts from the same start-up; a copy of it is cheaper
        // than running it again.
        m_started.start();
    }

    const Table &table() const { return m_table; }

    // Every column's cell of the preset's row.
    std::vector<Cell> cells(const std::string &name) const {
        calc::LevelBudget budget = m_started;
        PresetShown preset = budgetWithPreset(budget, m_file, name, m_inv.inputs);
        const calc::ChainInputs chain = comparedChain(budget, preset);
        return cellsOf(budget, chain, preset);
    }

    // The row as written: its shown cells or, as JSON, its report.
    TableRow row(const std::string &name) const {
        calc::LevelBudget budget = m_started;
        PresetShown preset = budgetWithPreset(budget, m_file, name, m_inv.inputs);
        const calc::ChainInputs chain = comparedChain(budget, preset);
        if (m_inv.format == OutputFormat::Json) {
            TableRow r;
            r.json = budgetReport(budget, OutputFormat::Json, chain, preset.given, &preset, 1);
            return r;
        }
        return shownRow(cellsOf(budget, chain, preset), m_shown);
    }

    TableRow shown(const std::vector<Cell> &cells) const { return shownRow(cells, m_shown); }

private:
    // The chain as this preset's kind meets it, at the gain it is used at.
    calc::ChainInputs comparedChain(calc::LevelBudget &budget, PresetShown &preset) const {
        const calc::ChainInputs chain = calc::comparedChain(budget.kind(), m_inv.chain);
        calc::applyGainUsed(budget, chain, preset.given);
        return chain;
    }

    std::vector<Cell> cellsOf(const calc::LevelBudget &budget, const calc::ChainInputs &chain,
                              const PresetShown &preset) const {
        const PresetCells named{preset.name, preset.error};
        return cli::cellsOf(budget, chain, matched(budget, chain, preset.given), preset.given,
                            &named);
    }

    const presets::ProfileFile &m_file;
    const Invocation &m_inv;
    calc::LevelBudget m_started;
    std::vector<size_t> m_shown;
    Table m_table;
};

// The presets in the order they are written. Sorting needs every row's key
// and text every row's widths before the first line, so both go through the
// file once first; each row is then made again as it is written. No row is
// held: a file's comparison takes the memory of its keys alone.
std::vector<uint32_t> writtenOrder(TableWriter &writer, const Comparison &comparison,
                                   const std::vector<std::string> &names, const Invocation &inv) {
    std::vector<uint32_t> order(names.size());
    std::iota(order.begin(), order.end(), 0u);
    const bool measures = writer.measuresRows();
    if (!measures && !inv.sort)
        return order;
    const std::optional<size_t> column =
        inv.sort ? findBudgetColumn(inv.sort->column) : std::nullopt;
    std::vector<SortKey> keys;
    if (column)
        keys.reserve(names.size());
    for (const std::string &name : names) {
        const std::vector<Cell> cells = comparison.cells(name);
        if (measures)
            writer.measure(comparison.shown(cells));
        if (column)
            keys.push_back(sortKeyOf(*column, cells));
    }
    if (column) {
        const bool reversed = inv.sort->reversed;
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            return sortsBefore(*column, reversed, keys[a], keys[b]);
        });
    }
    return order;
}

bool writeComparison(TableWriter &writer, const Comparison &comparison,
                     const std::vector<std::string> &names, const Invocation &inv) {
    const std::vector<uint32_t> order = writtenOrder(writer, comparison, names, inv);
    if (!writer.begin())
        return false;
    for (const uint32_t i : order)
        if (!writer.write(comparison.row(names[i])))
            return false;
    return writer.end();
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
    if (!(writeComparison(*writer, comparison, names, invocation) && finishOutput()))
        return kExitFileError;
    // After the table: a line for each preset whose load has findings, from
    // the file as it was read for the table.
    reportLoads(file, path, invocation, names);
    return kExitSuccess;
}

} // namespace cli
