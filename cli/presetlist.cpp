// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/presetlist.h"

#include "calc/levelbudget.h"
#include "calc/matching.h"
#include "calc/numfmt.h"
#include "cli/output.h"
#include "cli/outputnames.h"
#include "cli/presetfindings.h"
#include "presets/micpreset.h"
#include "presets/namedfile.h"
#include "presets/profilefile.h"

#include <vector>

namespace cli {

namespace {

Column column(const QString &key, const QString &header, CellKind kind) {
    return {key, header, kind};
}

Table makeTable() {
    Table table;
    std::vector<Column> &c = table.columns;
    c.push_back(column(QLatin1String(kNameKey), QLatin1String(kNameKey), CellKind::Text));
    c.push_back(column(QLatin1String(kKindKey), QLatin1String(kKindKey), CellKind::Text));
    for (const calc::FieldDesign &d : calc::fieldCatalogue())
        if (calc::isMicrophoneQuantity(d.quantity))
            c.push_back(column(fieldKey(d.field), calc::columnHeader(d), CellKind::Number));
    c.push_back(column(QLatin1String(kSnrKey), QLatin1String(kSnrHeader), CellKind::Number));
    c.push_back(
        column(QLatin1String(kDynamicKey), QLatin1String(kDynamicHeader), CellKind::Number));
    c.push_back(
        column(QLatin1String(kDescriptionKey), QLatin1String(kDescriptionKey), CellKind::Text));
    c.push_back(column(QLatin1String(kErrorKey), QLatin1String(kErrorKey), CellKind::Flag));
    return table;
}

} // namespace

const Table &listingTable() {
    static const Table table = makeTable();
    return table;
}

std::vector<Cell> listingRow(const presets::ProfileFile &file, const std::string &name) {
    // Loaded as the window loads a pick; the fields the load reports written
    // are the row's.
    calc::LevelBudget budget;
    const calc::PresetLoad load = presets::LoadMicPresetInto(budget, file, name);
    // What the preset gives as budget's comparison reads it: no maximum level
    // of 0, no sensitivity or noise made from the -200 mark, and the SNR and
    // dynamic range only from figures given. Such a field's cell is absent
    // but keeps the text the window shows.
    calc::Given given;
    given.sens = load.wrote(calc::sensitivityField(budget.kind()));
    given.noise = load.view.noiseWritten;
    given.maxLevel = true;
    const calc::MicLevels mic = calc::micLevels(budget, given);
    const auto absent = [&](const calc::FieldDesign &d) {
        switch (d.quantity) {
        case calc::Quantity::Sensitivity:
            // A digital load writes its sensitivity whatever the section
            // gives, the -200 mark included; an analog one only a given one.
            return d.kind == calc::FieldKind::Digital && !mic.sens;
        case calc::Quantity::SelfNoise:
            return d.field == calc::Field::MicNoise_dBSPL ? !mic.noiseSpl : !mic.noise;
        case calc::Quantity::MaxLevel:
            return !mic.maxSpl;
        default:
            return false;
        }
    };

    std::vector<Cell> cells;
    cells.reserve(listingTable().columns.size());
    cells.push_back(textCell(QString::fromStdString(name)));
    cells.push_back(
        textCell(kindName(load.view.digital ? calc::MicKind::Digital : calc::MicKind::Analog)));
    for (const calc::FieldDesign &d : calc::fieldCatalogue())
        if (calc::isMicrophoneQuantity(d.quantity))
            cells.push_back(load.wrote(d.field)
                                ? Cell{!absent(d), budget.text(d.field), budget.value(d.field)}
                                : Cell());
    cells.push_back(mic.noiseSpl ? figureCell(calc::conv::snrOfNoiseSpl(*mic.noiseSpl)) : Cell());
    cells.push_back(mic.noiseSpl && mic.maxSpl ? figureCell(*mic.maxSpl - *mic.noiseSpl) : Cell());
    cells.push_back(textCell(load.view.description));
    cells.push_back(flagCell(load.view.error));
    return cells;
}

bool listPresets(const presets::ProfileFile &file, OutputFormat format,
                 const std::function<bool(const QString &text)> &write) {
    std::vector<std::string> names;
    file.readSections(names);
    const auto writer = tableWriter(format, listingTable(), write);
    // Text measures the rows first and makes them again to write them: a
    // file of a million sections is not held in memory.
    size_t next = 0;
    return writeTable(
        *writer,
        [&](TableRow &row) {
            if (next == names.size())
                return false;
            row.cells = listingRow(file, names[next++]);
            return true;
        },
        [&] { next = 0; });
}

bool openForCommand(const QString &path, presets::ProfileFile &file) {
    presets::NamedPresetFile named = presets::openNamedPresetFile(path);
    if (!named.problem.isEmpty()) {
        reportError(presets::problemLine(path, named.problem));
        return false;
    }
    for (const QString &warning :
         {presets::cutLine(path, named.file), presets::notTextLine(path, named.file)})
        if (!warning.isEmpty())
            reportError(QStringLiteral("warning: ") + warning);
    file = std::move(named.file);
    return true;
}

int runPresets(const Invocation &invocation) {
    const QString &path = invocation.arguments.at(0);
    presets::ProfileFile file;
    if (!openForCommand(path, file))
        return kExitFileError;
    if (invocation.check)
        return runCheck(file, path, invocation);
    const bool written = listPresets(file, invocation.format, writeOutput);
    return written && finishOutput() ? kExitSuccess : kExitFileError;
}

} // namespace cli
