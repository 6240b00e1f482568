// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/presetlist.h"

#include "calc/levelbudget.h"
#include "calc/matching.h"
#include "calc/numfmt.h"
#include "cli/cliformat.h"
#include "cli/output.h"
#include "cli/outputnames.h"
#include "cli/presetfindings.h"
#include "presets/micpreset.h"
#include "presets/namedfile.h"
#include "presets/profilefile.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace presetlist {
namespace {

using cliformat::TextTable;

// A field as the load left it: its text and the number that text reads.
Shown shownIn(const LevelBudget &budget, Field field) {
    Shown s;
    s.written = true;
    s.text = budget.text(field);
    s.value = budget.value(field);
    return s;
}

Shown oneDecimal(double v) {
    Shown s;
    s.written = true;
    s.text = numfmt::oneDecimal(v);
    s.value = numfmt::valueOf(s.text);
    return s;
}

// A level field's column is headed and keyed as the catalogue says.
struct Column {
    std::optional<Field> field; // a level field's column
    const char *key;            // the others: JSON member and CSV header
    const char *header;         // text header
    Shown Row::*number;
};

constexpr Column kNumberColumns[] = {
    {Field::MicSens_mV, nullptr, nullptr, &Row::sensMv},
    {Field::MicSens_dBu, nullptr, nullptr, &Row::sensDbu},
    {Field::MicSens_dBV, nullptr, nullptr, &Row::sensDbv},
    {Field::MicSens_dBFS, nullptr, nullptr, &Row::sensDbfs},
    {Field::MicNoise_uV, nullptr, nullptr, &Row::noiseUv},
    {Field::MicNoise_dBu, nullptr, nullptr, &Row::noiseDbu},
    {Field::MicNoise_dBV, nullptr, nullptr, &Row::noiseDbv},
    {Field::MicNoise_dBFS, nullptr, nullptr, &Row::noiseDbfs},
    {Field::MicNoise_dBSPL, nullptr, nullptr, &Row::noiseDbspl},
    {Field::MicMaxLevel_dBSPL, nullptr, nullptr, &Row::maxSpl},
    {std::nullopt, cli::kSnrKey, cli::kSnrHeader, &Row::snr},
    {std::nullopt, cli::kDynamicKey, cli::kDynamicHeader, &Row::dynamic},
};

QString keyOf(const Column &c) {
    return c.field ? cli::fieldKey(*c.field) : QString::fromLatin1(c.key);
}

QString headerOf(const Column &c) {
    return c.field ? columnHeader(fieldDesign(*c.field)) : QString::fromLatin1(c.header);
}

QString kindOf(const Row &r) {
    return cli::kindName(r.digital ? MicKind::Digital : MicKind::Analog);
}

TextTable textTable() {
    std::vector<std::pair<QString, TextTable::Align>> columns = {
        {QLatin1String(cli::kNameKey), TextTable::Align::Left},
        {QLatin1String(cli::kKindKey), TextTable::Align::Left}};
    for (const Column &c : kNumberColumns)
        columns.emplace_back(headerOf(c), TextTable::Align::Right);
    columns.emplace_back(QLatin1String(cli::kDescriptionKey), TextTable::Align::Left);
    columns.emplace_back(QLatin1String(cli::kErrorKey), TextTable::Align::Left);
    return TextTable(std::move(columns));
}

QStringList textCells(const Row &r) {
    QStringList cells = {cliformat::printable(r.name), kindOf(r)};
    for (const Column &c : kNumberColumns) {
        const Shown &s = r.*c.number;
        cells << (s.listed() ? s.text : QStringLiteral("-"));
    }
    QString description = r.description;
    description.replace(QLatin1Char('\n'), QLatin1String(" / "));
    cells << cliformat::printable(description)
          << (r.error ? QStringLiteral("yes") : QStringLiteral("no"));
    return cells;
}

QString jsonRow(const Row &r) {
    cliformat::JsonWriter json(1);
    json.beginObject();
    json.key(QLatin1String(cli::kNameKey));
    json.value(r.name);
    json.key(QLatin1String(cli::kKindKey));
    json.value(kindOf(r));
    for (const Column &c : kNumberColumns) {
        const Shown &s = r.*c.number;
        json.key(keyOf(c));
        if (s.listed())
            json.value(s.value);
        else
            json.null();
    }
    json.key(QLatin1String(cli::kDescriptionKey));
    json.value(r.description);
    json.key(QLatin1String(cli::kErrorKey));
    json.value(r.error);
    json.endObject();
    return json.text();
}

QString csvHeader() {
    QStringList fields = {QLatin1String(cli::kNameKey), QLatin1String(cli::kKindKey)};
    for (const Column &c : kNumberColumns)
        fields << keyOf(c);
    fields << QLatin1String(cli::kDescriptionKey) << QLatin1String(cli::kErrorKey);
    return cliformat::csvLine(fields);
}

QString csvRow(const Row &r) {
    QStringList fields = {cliformat::csvField(r.name), kindOf(r)};
    for (const Column &c : kNumberColumns) {
        const Shown &s = r.*c.number;
        fields << (s.listed() ? cliformat::plainNumber(s.value) : QString());
    }
    fields << cliformat::csvField(r.description)
           << (r.error ? QStringLiteral("true") : QStringLiteral("false"));
    return cliformat::csvLine(fields);
}

} // namespace

Row rowOf(const ProfileFile &file, const std::string &name) {
    // Loaded as the window loads a pick; the fields the load reports written
    // are the row's.
    LevelBudget budget;
    const PresetLoad load = LoadMicPresetInto(budget, file, name);

    Row r;
    r.name = QString::fromStdString(name);
    r.digital = load.view.digital;
    for (const Column &c : kNumberColumns)
        if (c.field && load.wrote(*c.field))
            r.*c.number = shownIn(budget, *c.field);
    // What the preset gives as budget's comparison reads it: no maximum level
    // of 0, no sensitivity or noise made from the -200 mark, and the dynamic
    // range and SNR only from figures given.
    Given given;
    given.sens = load.wrote(sensitivityField(budget.kind()));
    given.noise = load.view.noiseWritten;
    given.maxLevel = true;
    const MicLevels mic = micLevels(budget, given);
    r.maxSpl.absent = !mic.maxSpl;
    r.sensDbfs.absent = !mic.sens;
    r.noiseDbspl.absent = !mic.noiseSpl;
    for (Shown Row::*noise : {&Row::noiseUv, &Row::noiseDbu, &Row::noiseDbv, &Row::noiseDbfs})
        (r.*noise).absent = !mic.noise;
    if (mic.noiseSpl)
        r.snr = oneDecimal(94.0 - *mic.noiseSpl);
    if (mic.noiseSpl && mic.maxSpl)
        r.dynamic = oneDecimal(*mic.maxSpl - *mic.noiseSpl);
    r.description = load.view.description;
    r.error = load.view.error;
    return r;
}

bool writeRows(const std::vector<std::string> &names, cli::OutputFormat format,
               const RowFormats &rows, const std::function<bool(const QString &text)> &write) {
    switch (format) {
    case cli::OutputFormat::Text: {
        TextTable table = rows.table();
        for (const std::string &name : names)
            table.measure(rows.textCells(name));
        if (!write(table.header()))
            return false;
        for (const std::string &name : names)
            if (!write(table.line(rows.textCells(name))))
                return false;
        return true;
    }
    case cli::OutputFormat::Json: {
        if (!write(names.empty() ? QStringLiteral("[") : QStringLiteral("[\n  ")))
            return false;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (!write((i > 0 ? QStringLiteral(",\n  ") : QString()) + rows.json(names[i])))
                return false;
        return write(names.empty() ? QStringLiteral("]\n") : QStringLiteral("\n]\n"));
    }
    case cli::OutputFormat::Csv:
        if (!write(rows.csvHeader))
            return false;
        for (const std::string &name : names)
            if (!write(rows.csv(name)))
                return false;
        return true;
    }
    return true;
}

bool list(const ProfileFile &file, cli::OutputFormat format,
          const std::function<bool(const QString &text)> &write) {
    std::vector<std::string> names;
    file.readSections(names);
    const RowFormats rows{
        textTable,
        [&](const std::string &name) { return textCells(rowOf(file, name)); },
        [&](const std::string &name) { return jsonRow(rowOf(file, name)); },
        csvHeader(),
        [&](const std::string &name) { return csvRow(rowOf(file, name)); },
    };
    return writeRows(names, format, rows, write);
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
