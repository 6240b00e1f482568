#include "cli/presetcompare.h"

#include "calc/levelbudget.h"
#include "calc/numfmt.h"
#include "cli/budgetcommand.h"
#include "cli/cliformat.h"
#include "cli/outputnames.h"
#include "cli/presetlist.h"
#include "presets/namedfile.h"

#include <string>
#include <vector>

namespace presetcompare {
namespace {

using cliformat::TextTable;

// One microphone's line, from what its budget reports.
struct Row {
    budgetcommand::PresetShown preset;
    QString kind;
    QString sens;       // the kind's sensitivity field: dBu or dBFS
    QString noiseDbspl; // the field
    QString maxSpl;     // the field
    budgetcommand::Figures figures;
};

Row rowOf(const ProfileFile &file, const std::string &name, const cli::Invocation &inv) {
    LevelBudget budget;
    Row r;
    r.preset = budgetcommand::budgetWithPreset(budget, file, name, inv.inputs);
    r.kind = cli::kindName(budget.kind());
    r.sens =
        budget.text(budget.kind() == MicKind::Digital ? Field::MicSens_dBFS : Field::MicSens_dBu);
    r.noiseDbspl = budget.text(Field::MicNoise_dBSPL);
    r.maxSpl = budget.text(Field::MicMaxLevel_dBSPL);
    r.figures = budgetcommand::figures(budget);
    return r;
}

// The columns of the text and the CSV, in the order they stand.
struct Column {
    const char *header; // text
    const char *key;    // CSV
    TextTable::Align align;
};
constexpr Column kColumns[] = {
    {"name", "name", TextTable::Align::Left},
    {"kind", "kind", TextTable::Align::Left},
    {"sens", "sens", TextTable::Align::Right},
    {"unit", "unit", TextTable::Align::Left},
    {"noise dBSPL", "noise_dbspl", TextTable::Align::Right},
    {"max dBSPL", "max_spl", TextTable::Align::Right},
    {"dyn dB", "dynamic_db", TextTable::Align::Right},
    {"SNR dB", "snr_db", TextTable::Align::Right},
    {"mic out", "mic_out", TextTable::Align::Right},
    {"amp out", "amp_out", TextTable::Align::Right},
    {"error", "error", TextTable::Align::Left},
};

TextTable textTable() {
    std::vector<std::pair<QString, TextTable::Align>> columns;
    for (const Column &c : kColumns)
        columns.emplace_back(QLatin1String(c.header), c.align);
    return TextTable(std::move(columns));
}

QStringList textCells(const Row &r) {
    const auto decimal = [](double v) { return numfmt::fixed(v, 1); };
    return {cliformat::printable(r.preset.name),
            r.kind,
            r.sens,
            r.figures.unit,
            r.noiseDbspl,
            r.maxSpl,
            decimal(r.figures.dynamic),
            decimal(r.figures.snr),
            decimal(r.figures.micOut),
            decimal(r.figures.ampOut),
            r.preset.error ? QStringLiteral("yes") : QStringLiteral("no")};
}

QString csvHeader() {
    QStringList fields;
    for (const Column &c : kColumns)
        fields << QLatin1String(c.key);
    return cliformat::csvLine(fields);
}

QString csvRow(const Row &r) {
    const auto number = [](const QString &shown) {
        return cliformat::plainNumber(numfmt::valueOf(shown));
    };
    return cliformat::csvLine(
        {cliformat::csvField(r.preset.name), r.kind, number(r.sens), r.figures.unit,
         number(r.noiseDbspl), number(r.maxSpl), cliformat::plainNumber(r.figures.dynamic),
         cliformat::plainNumber(r.figures.snr), cliformat::plainNumber(r.figures.micOut),
         cliformat::plainNumber(r.figures.ampOut),
         r.preset.error ? QStringLiteral("true") : QStringLiteral("false")});
}

} // namespace

int run(const cli::Invocation &invocation) {
    const QString path = invocation.presetFile.value_or(QString());
    const NamedPresetFile named = openNamedPresetFile(path);
    if (!named.problem.isEmpty()) {
        cli::reportError(problemLine(path, named.problem));
        return cli::kExitFileError;
    }
    const ProfileFile &file = named.file;
    std::vector<std::string> names;
    file.readSections(names);
    const auto row = [&](const std::string &name) { return rowOf(file, name, invocation); };
    const presetlist::RowFormats rows{
        textTable,
        [&](const std::string &name) { return textCells(row(name)); },
        [&](const std::string &name) {
            LevelBudget budget;
            const budgetcommand::PresetShown preset =
                budgetcommand::budgetWithPreset(budget, file, name, invocation.inputs);
            return budgetcommand::report(budget, cli::OutputFormat::Json, &preset, 1);
        },
        csvHeader(),
        [&](const std::string &name) { return csvRow(row(name)); },
    };
    const bool written = presetlist::writeRows(names, invocation.format, rows, cli::writeOutput);
    return written && cli::finishOutput() ? cli::kExitSuccess : cli::kExitFileError;
}

} // namespace presetcompare
