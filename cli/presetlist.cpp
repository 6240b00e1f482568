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

namespace presetlist {
namespace {

using cli::Cell;
using cli::CellKind;

cli::Column column(const QString &key, const QString &header, CellKind kind) {
    return {key, header, kind};
}

cli::Table makeTable() {
    cli::Table table;
    std::vector<cli::Column> &c = table.columns;
    c.push_back(column(QLatin1String(cli::kNameKey), QLatin1String(cli::kNameKey), CellKind::Text));
    c.push_back(column(QLatin1String(cli::kKindKey), QLatin1String(cli::kKindKey), CellKind::Text));
    for (const FieldDesign &d : fieldCatalogue())
        if (isMicrophoneField(d.field))
            c.push_back(column(cli::fieldKey(d.field), columnHeader(d), CellKind::Number));
    c.push_back(
        column(QLatin1String(cli::kSnrKey), QLatin1String(cli::kSnrHeader), CellKind::Number));
    c.push_back(column(QLatin1String(cli::kDynamicKey), QLatin1String(cli::kDynamicHeader),
                       CellKind::Number));
    c.push_back(column(QLatin1String(cli::kDescriptionKey), QLatin1String(cli::kDescriptionKey),
                       CellKind::Text));
    c.push_back(
        column(QLatin1String(cli::kErrorKey), QLatin1String(cli::kErrorKey), CellKind::Flag));
    return table;
}

} // namespace

const cli::Table &listingTable() {
    static const cli::Table table = makeTable();
    return table;
}

std::vector<Cell> rowOf(const ProfileFile &file, const std::string &name) {
    // Loaded as the window loads a pick; the fields the load reports written
    // are the row's.
    LevelBudget budget;
    const PresetLoad load = LoadMicPresetInto(budget, file, name);
    // What the preset gives as budget's comparison reads it: no maximum level
    // of 0, no sensitivity or noise made from the -200 mark, and the SNR and
    // dynamic range only from figures given. Such a field's cell is absent
    // but keeps the text the window shows.
    Given given;
    given.sens = load.wrote(sensitivityField(budget.kind()));
    given.noise = load.view.noiseWritten;
    given.maxLevel = true;
    const MicLevels mic = micLevels(budget, given);
    const auto absent = [&](Field f) {
        switch (f) {
        case Field::MicMaxLevel_dBSPL:
            return !mic.maxSpl;
        case Field::MicSens_dBFS:
            return !mic.sens;
        case Field::MicNoise_dBSPL:
            return !mic.noiseSpl;
        case Field::MicNoise_uV:
        case Field::MicNoise_dBu:
        case Field::MicNoise_dBV:
        case Field::MicNoise_dBFS:
            return !mic.noise;
        default:
            return false;
        }
    };

    std::vector<Cell> cells;
    cells.reserve(listingTable().columns.size());
    cells.push_back(cli::textCell(QString::fromStdString(name)));
    cells.push_back(
        cli::textCell(cli::kindName(load.view.digital ? MicKind::Digital : MicKind::Analog)));
    for (const FieldDesign &d : fieldCatalogue())
        if (isMicrophoneField(d.field))
            cells.push_back(load.wrote(d.field) ? Cell{!absent(d.field), budget.text(d.field),
                                                       budget.value(d.field)}
                                                : Cell());
    cells.push_back(mic.noiseSpl ? cli::figureCell(94.0 - *mic.noiseSpl) : Cell());
    cells.push_back(mic.noiseSpl && mic.maxSpl ? cli::figureCell(*mic.maxSpl - *mic.noiseSpl)
                                               : Cell());
    cells.push_back(cli::textCell(load.view.description));
    cells.push_back(cli::flagCell(load.view.error));
    return cells;
}

bool list(const ProfileFile &file, cli::OutputFormat format,
          const std::function<bool(const QString &text)> &write) {
    std::vector<std::string> names;
    file.readSections(names);
    const auto writer = cli::tableWriter(format, listingTable(), write);
    // Text measures the rows first and makes them again to write them: a
    // file of a million sections is not held in memory.
    size_t next = 0;
    return cli::writeTable(
        *writer,
        [&](cli::TableRow &row) {
            if (next == names.size())
                return false;
            row.cells = rowOf(file, names[next++]);
            return true;
        },
        [&] { next = 0; });
}

bool openForCommand(const QString &path, ProfileFile &file) {
    NamedPresetFile named = openNamedPresetFile(path);
    if (!named.problem.isEmpty()) {
        cli::reportError(problemLine(path, named.problem));
        return false;
    }
    for (const QString &warning : {cutLine(path, named.file), notTextLine(path, named.file)})
        if (!warning.isEmpty())
            cli::reportError(QStringLiteral("warning: ") + warning);
    file = std::move(named.file);
    return true;
}

int run(const cli::Invocation &invocation) {
    const QString &path = invocation.arguments.at(0);
    ProfileFile file;
    if (!openForCommand(path, file))
        return cli::kExitFileError;
    if (invocation.check)
        return presetfindings::runCheck(file, path, invocation);
    const bool written = list(file, invocation.format, cli::writeOutput);
    return written && cli::finishOutput() ? cli::kExitSuccess : cli::kExitFileError;
}

} // namespace presetlist
