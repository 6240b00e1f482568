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

namespace presetcompare {
namespace {

// One preset's row, made once: every column's cell (for the sorting) and the
// shown ones with, as JSON, its report.
struct Row {
    std::vector<cli::Cell> cells;
    cli::TableRow shown;
};

class Comparison {
public:
    Comparison(const ProfileFile &file, const cli::Invocation &inv)
        : m_file(file), m_inv(inv), m_shown(budgetcolumns::shownColumns(inv.chain, true)),
          m_table(budgetcolumns::shownTable(m_shown)) {
        // Every row starts from the same start-up; a copy of it is cheaper
        // than running it again.
        m_started.start();
    }

    const cli::Table &table() const { return m_table; }

    Row rowOf(const std::string &name) const {
        LevelBudget budget = m_started;
        const budgetreport::PresetShown preset =
            budgetreport::budgetWithPreset(budget, m_file, name, m_inv.inputs);
        Row r;
        // A JSON row is its report; its cells serve the sorting alone.
        const bool json = m_inv.format == cli::OutputFormat::Json;
        if (!json || m_inv.sort) {
            const budgetcolumns::PresetCells named{preset.name, preset.error};
            r.cells = budgetcolumns::cellsOf(
                budget, m_inv.chain, budgetcolumns::matched(budget, m_inv.chain, preset.given),
                preset.given, &named);
            r.shown = budgetcolumns::shownRow(r.cells, m_shown);
        }
        if (json)
            r.shown.json = budgetreport::report(budget, cli::OutputFormat::Json, m_inv.chain,
                                                preset.given, &preset, 1);
        return r;
    }

private:
    const ProfileFile &m_file;
    const cli::Invocation &m_inv;
    LevelBudget m_started;
    std::vector<size_t> m_shown;
    cli::Table m_table;
};

// Sorting orders them all and text measures every row before it writes one:
// both hold the rows. Otherwise each is written as it is made.
bool writeHeld(cli::TableWriter &writer, const Comparison &comparison,
               const std::vector<std::string> &names, const cli::Invocation &inv) {
    std::vector<Row> rows;
    rows.reserve(names.size());
    for (const std::string &name : names)
        rows.push_back(comparison.rowOf(name));
    if (inv.sort) {
        const size_t column = *budgetcolumns::findColumn(inv.sort->column);
        const bool reversed = inv.sort->reversed;
        std::stable_sort(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
            return budgetcolumns::sortsBefore(column, reversed, a.cells[column], b.cells[column]);
        });
    }
    std::vector<cli::TableRow> shown;
    shown.reserve(rows.size());
    for (Row &r : rows)
        shown.push_back(std::move(r.shown));
    return cli::writeTable(writer, shown);
}

bool writeInFileOrder(cli::TableWriter &writer, const Comparison &comparison,
                      const std::vector<std::string> &names) {
    size_t next = 0;
    return cli::writeTable(
        writer,
        [&](cli::TableRow &row) {
            if (next == names.size())
                return false;
            row = comparison.rowOf(names[next++]).shown;
            return true;
        },
        [&] { next = 0; });
}

} // namespace

int run(const cli::Invocation &invocation) {
    const QString path = invocation.presetFile.value_or(QString());
    ProfileFile file;
    if (!presetlist::openForCommand(path, file))
        return cli::kExitFileError;
    std::vector<std::string> names;
    file.readSections(names);
    const Comparison comparison(file, invocation);
    const auto writer = cli::tableWriter(invocation.format, comparison.table(), cli::writeOutput);
    const bool held = writer->measuresRows() || invocation.sort;
    const bool written = held ? writeHeld(*writer, comparison, names, invocation)
                              : writeInFileOrder(*writer, comparison, names);
    if (!(written && cli::finishOutput()))
        return cli::kExitFileError;
    // After the table: a line for each preset whose load has findings, from
    // the file as it was read for the table.
    presetfindings::reportLoads(file, path, invocation, names);
    return cli::kExitSuccess;
}

} // namespace presetcompare
