// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/presetcompare.h"

#include "calc/levelbudget.h"
#include "cli/budgetcolumns.h"
#include "cli/budgetreport.h"
#include "cli/cliformat.h"
#include "cli/output.h"
#include "cli/presetfindings.h"
#include "cli/presetlist.h"
#include "presets/namedfile.h"

#include <algorithm>
#include <string>
#include <vector>

namespace presetcompare {
namespace {

using cliformat::TextTable;

// One preset's row, made once: its cells (for the text, the CSV and the
// sorting) and, as JSON, its report.
struct Row {
    std::vector<budgetcolumns::Cell> cells;
    QStringList text; // the shown columns' cells as text
    QString json;
};

class Comparison {
public:
    Comparison(const ProfileFile &file, const cli::Invocation &inv)
        : m_file(file), m_inv(inv), m_shown(budgetcolumns::shownColumns(inv.chain, true)),
          m_table(textTable()) {
        // Every row starts from the same start-up; a copy of it is cheaper
        // than running it again.
        m_started.start();
    }

    Row rowOf(const std::string &name) const {
        LevelBudget budget = m_started;
        const budgetreport::PresetShown preset =
            budgetreport::budgetWithPreset(budget, m_file, name, m_inv.inputs);
        Row r;
        if (m_inv.format == cli::OutputFormat::Json)
            r.json = budgetreport::report(budget, cli::OutputFormat::Json, m_inv.chain,
                                          preset.given, &preset, 1);
        if (m_inv.format != cli::OutputFormat::Json || m_inv.sort) {
            const budgetcolumns::PresetCells named{preset.name, preset.error};
            r.cells = budgetcolumns::cellsOf(
                budget, m_inv.chain, budgetcolumns::matched(budget, m_inv.chain, preset.given),
                preset.given, &named);
        }
        if (m_inv.format == cli::OutputFormat::Text)
            for (const size_t c : m_shown)
                r.text << budgetcolumns::textCell(c, r.cells[c]);
        return r;
    }

    void measure(const Row &r) { m_table.measure(r.text); }

    bool begin() const {
        switch (m_inv.format) {
        case cli::OutputFormat::Text:
            return cli::writeOutput(m_table.header());
        case cli::OutputFormat::Json:
            return cli::writeOutput(QStringLiteral("["));
        case cli::OutputFormat::Csv:
            break;
        }
        QStringList header;
        for (const size_t c : m_shown)
            header << QLatin1String(budgetcolumns::columns()[c].key);
        return cli::writeOutput(cliformat::csvLine(header));
    }

    bool write(const Row &r, size_t index) const {
        switch (m_inv.format) {
        case cli::OutputFormat::Text:
            return cli::writeOutput(m_table.line(r.text));
        case cli::OutputFormat::Json:
            return cli::writeOutput((index > 0 ? QStringLiteral(",\n  ") : QStringLiteral("\n  ")) +
                                    r.json);
        case cli::OutputFormat::Csv:
            break;
        }
        QStringList fields;
        for (const size_t c : m_shown)
            fields << budgetcolumns::csvCell(c, r.cells[c]);
        return cli::writeOutput(cliformat::csvLine(fields));
    }

    bool end(size_t count) const {
        if (m_inv.format != cli::OutputFormat::Json)
            return true;
        return cli::writeOutput(count > 0 ? QStringLiteral("\n]\n") : QStringLiteral("]\n"));
    }

private:
    TextTable textTable() const {
        std::vector<std::pair<QString, TextTable::Align>> columns;
        for (const size_t c : m_shown) {
            const budgetcolumns::Column &column = budgetcolumns::columns()[c];
            columns.emplace_back(QLatin1String(column.header),
                                 column.type == budgetcolumns::Type::Number
                                     ? TextTable::Align::Right
                                     : TextTable::Align::Left);
        }
        return TextTable(std::move(columns));
    }

    const ProfileFile &m_file;
    const cli::Invocation &m_inv;
    LevelBudget m_started;
    std::vector<size_t> m_shown;
    TextTable m_table;
};

// Text measures every row before it writes one, and sorting orders them
// all: both hold the rows. CSV and JSON in file order write each as it is made.
bool writeHeld(Comparison &comparison, const std::vector<std::string> &names,
               const cli::Invocation &inv) {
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
    for (const Row &r : rows)
        comparison.measure(r);
    if (!comparison.begin())
        return false;
    for (size_t i = 0; i < rows.size(); ++i)
        if (!comparison.write(rows[i], i))
            return false;
    return comparison.end(rows.size());
}

bool writeInFileOrder(const Comparison &comparison, const std::vector<std::string> &names) {
    if (!comparison.begin())
        return false;
    for (size_t i = 0; i < names.size(); ++i)
        if (!comparison.write(comparison.rowOf(names[i]), i))
            return false;
    return comparison.end(names.size());
}

} // namespace

int run(const cli::Invocation &invocation) {
    const QString path = invocation.presetFile.value_or(QString());
    ProfileFile file;
    if (!presetlist::openForCommand(path, file))
        return cli::kExitFileError;
    std::vector<std::string> names;
    file.readSections(names);
    Comparison comparison(file, invocation);
    const bool held = invocation.format == cli::OutputFormat::Text || invocation.sort;
    const bool written =
        held ? writeHeld(comparison, names, invocation) : writeInFileOrder(comparison, names);
    if (!(written && cli::finishOutput()))
        return cli::kExitFileError;
    // After the table: a line for each preset whose load has findings, from
    // the file as it was read for the table.
    presetfindings::reportLoads(file, path, invocation, names);
    return cli::kExitSuccess;
}

} // namespace presetcompare
