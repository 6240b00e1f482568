// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/presetfindings.h"

#include "cli/cliformat.h"
#include "cli/output.h"
#include "cli/table.h"
#include "presets/micpreset.h"
#include "presets/namedfile.h"
#include "presets/presetcheck.h"

#include <set>

namespace cli {

namespace {

QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A value of megabytes (a stray line can be the whole file) is shown by its
// start; the line number leads to the rest.
QString shortened(const QString &value) {
    constexpr qsizetype kShown = 80;
    return value.size() <= kShown ? value : value.left(kShown) + QStringLiteral("...");
}

enum FindingColumn : size_t { kSection, kLine, kKey, kValue, kMessage };

Table findingsTable(const QString &path) {
    Table table;
    using K = CellKind;
    table.columns = {{QStringLiteral("section"), QString(), K::Text},
                     {QStringLiteral("line"), QString(), K::Number},
                     {QStringLiteral("key"), QString(), K::Text},
                     {QStringLiteral("value"), QString(), K::Text},
                     {QStringLiteral("message"), QString(), K::Text}};
    // "mics.dat:12: [Lav] Sens_mV=12: 'Sens_mV' is not a key; Sens_V takes volts"
    table.textLine = [path](const TableRow &row) {
        const std::vector<Cell> &c = row.cells;
        QString line = path + QLatin1Char(':') + c[kLine].text + QLatin1Char(':');
        if (!c[kSection].text.isEmpty())
            line += QStringLiteral(" [") + c[kSection].text + QLatin1Char(']');
        if (!c[kKey].text.isEmpty())
            line += QLatin1Char(' ') + c[kKey].text + QLatin1Char('=') + shortened(c[kValue].text);
        else if (!c[kValue].text.isEmpty())
            line += QLatin1Char(' ') + shortened(c[kValue].text);
        return presets::printableText(line + QStringLiteral(": ") + c[kMessage].text) +
               QLatin1Char('\n');
    };
    return table;
}

TableRow rowOf(const presets::PresetFinding &f) {
    TableRow row;
    row.cells = {textCell(text(f.section)),
                 {true, QString::number(f.line), double(f.line)},
                 textCell(text(f.key)),
                 textCell(text(f.value)),
                 textCell(QString::fromStdString(f.message))};
    return row;
}

} // namespace

int runCheck(const presets::ProfileFile &file, const QString &path, const Invocation &invocation) {
    const Table table = findingsTable(path);
    const auto writer = tableWriter(invocation.format, table, writeOutput);
    bool written = writer->begin();
    std::size_t count = 0;
    // Streamed: a file of a million findings is not held as text.
    presets::checkPresetFile(file, presets::userDecimalSeparator(),
                             [&](const presets::PresetFinding &f) {
                                 if (written)
                                     written = writer->write(rowOf(f));
                                 ++count;
                             });
    if (written)
        written = writer->end();
    if (!(written && finishOutput()))
        return kExitFileError;
    return count == 0 ? kExitSuccess : kExitFileError;
}

void reportLoads(const presets::ProfileFile &file, const QString &path,
                 const Invocation &invocation, const std::vector<std::string> &presets) {
    const presets::PresetFindingCounts counts =
        presets::countPresetFindings(file, presets::userDecimalSeparator());
    if (counts.total() == 0)
        return;
    std::set<std::string> told;
    for (const std::string &name : presets) {
        const std::size_t n = counts.of(name);
        if (n == 0 || !told.insert(name).second)
            continue;
        const QString preset = QString::fromStdString(name);
        reportError(invocation.library ? presets::libraryFindingsLine(preset, n)
                                       : presets::presetFindingsLine(preset, n, path));
    }
}

} // namespace cli
