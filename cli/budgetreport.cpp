// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/budgetreport.h"

#include "calc/levelbudget.h"
#include "calc/numfmt.h"
#include "cli/cliformat.h"
#include "cli/outputnames.h"
#include "presets/micpreset.h"

#include <QRegularExpression>
#include <algorithm>

namespace budgetreport {
namespace {

// Where the meter stands: a position outside its range shows at the nearer end.
int meterShown(const LevelBudget &budget) {
    return std::clamp(budget.meterPosition(), kMeterMinimum, kMeterMaximum);
}

using Cells = std::vector<cli::Cell>;

budgetcolumns::Given givenOf(const PresetShown *preset) {
    return preset ? preset->given : budgetcolumns::Given();
}

Cells cellsOf(const LevelBudget &budget, const ChainInputs &chain, const PresetShown *preset) {
    const budgetcolumns::PresetCells named{preset ? preset->name : QString(),
                                           preset && preset->error};
    return budgetcolumns::cellsOf(budget, chain, givenOf(preset), preset ? &named : nullptr);
}

// The cell of a matching figure: its column is keyed as the figure.
const cli::Cell &figureCell(const Cells &cells, const MatchingFigureInfo &figure) {
    return cells[*budgetcolumns::findColumn(QLatin1String(figure.key))];
}

QString targetText(const LevelBudget &budget, const ChainInputs &chain) {
    const bool dbfs = targetUnit(budget.kind(), chain) == LevelUnit::dBFS;
    return numfmt::oneDecimal(targetLevel(budget.kind(), chain)) +
           (dbfs ? QStringLiteral(" dBFS") : QStringLiteral(" dBu"));
}

// The answers to "will this microphone work with this preamp and converter",
// under a heading of their own, aligned among themselves.
QString matchingBlock(const LevelBudget &budget, const ChainInputs &chain,
                      const PresetShown *preset, const Cells &cells) {
    std::vector<std::pair<QString, QString>> lines;
    lines.emplace_back(QStringLiteral("Target"), targetText(budget, chain));
    for (const MatchingFigureInfo &figure : kMatchingFigureInfo) {
        const cli::Cell &cell = figureCell(cells, figure);
        lines.emplace_back(QLatin1String(figure.caption),
                           cell.present ? cell.text + QLatin1Char(' ') + QLatin1String(figure.unit)
                                        : QStringLiteral("-"));
    }
    const QStringList problems =
        matchingProblems(budgetcolumns::matching(budget, chain, givenOf(preset)));
    lines.emplace_back(QStringLiteral("Problems"), problems.isEmpty()
                                                       ? QStringLiteral("none found")
                                                       : problems.join(QStringLiteral("; ")));
    qsizetype width = 0;
    for (const auto &line : lines)
        width = std::max(width, line.first.size());
    QString out = QStringLiteral("\nMatching\n");
    for (const auto &[caption, text] : lines)
        out += QStringLiteral("  ") + caption.leftJustified(width + 2) + text + QLatin1Char('\n');
    return out;
}

QString textReport(const LevelBudget &budget, const ChainInputs &chain, const PresetShown *preset) {
    std::vector<std::pair<QString, QString>> lines;
    if (preset) {
        lines.emplace_back(QStringLiteral("Preset"), cliformat::printable(preset->name));
        lines.emplace_back(QStringLiteral("Description"),
                           cliformat::printable(cliformat::oneLine(preset->description)));
        lines.emplace_back(QStringLiteral("Preset error"),
                           preset->error ? QStringLiteral("yes") : QStringLiteral("no"));
    }
    lines.emplace_back(QStringLiteral("Microphone"), cli::kindName(budget.kind()));
    for (const FieldDesign &d : fieldCatalogue()) {
        const FieldState &f = budget.field(d.field);
        lines.emplace_back(QString::fromUtf8(d.caption),
                           f.enabled ? f.text : f.text + QStringLiteral("  (disabled)"));
    }
    const ElectricScale &e = budget.electricScale();
    lines.emplace_back(QStringLiteral("Electric range"),
                       numfmt::general(e.minimum) + QStringLiteral(" .. ") +
                           numfmt::general(e.maximum) + QLatin1Char(' ') +
                           levelUnit(budget.kind()));
    lines.emplace_back(QStringLiteral("Level meter"), QString::number(meterShown(budget)));
    lines.emplace_back(QStringLiteral("Status line"), statusText(budget.statusLine()));

    qsizetype width = 0;
    for (const auto &line : lines)
        width = std::max(width, line.first.size());
    QString out;
    for (const auto &[caption, text] : lines)
        out += caption.leftJustified(width + 2) + text + QLatin1Char('\n');
    return out + matchingBlock(budget, chain, preset, cellsOf(budget, chain, preset));
}

// The comparison's columns, by their CSV names, null where not given; the
// matching figures stand in `matching`, the name and error in `preset`.
void jsonColumns(cliformat::JsonWriter &json, const Cells &cells) {
    json.key(QStringLiteral("columns"));
    json.beginObject();
    const auto all = budgetcolumns::columns();
    for (size_t c = 0; c < all.size(); ++c) {
        if (all[c].kind == cli::CellKind::Text || all[c].part != cli::ColumnPart::Microphone)
            continue;
        json.key(all[c].key);
        cli::jsonValue(json, all[c], cells[c]);
    }
    json.endObject();
}

void jsonMatching(cliformat::JsonWriter &json, const LevelBudget &budget, const ChainInputs &chain,
                  const PresetShown *preset, const Cells &cells) {
    json.key(QStringLiteral("matching"));
    json.beginObject();
    json.key(QStringLiteral("target"));
    json.value(numfmt::roundHalfAway(targetLevel(budget.kind(), chain), 1));
    json.key(QStringLiteral("target_unit"));
    json.value(targetUnit(budget.kind(), chain) == LevelUnit::dBFS ? QStringLiteral("dBFS")
                                                                   : QStringLiteral("dBu"));
    for (const MatchingFigureInfo &figure : kMatchingFigureInfo) {
        const size_t c = *budgetcolumns::findColumn(QLatin1String(figure.key));
        json.key(QLatin1String(figure.key));
        cli::jsonValue(json, budgetcolumns::columns()[c], cells[c]);
    }
    json.key(QStringLiteral("problems"));
    json.beginArray();
    for (const QString &problem :
         matchingProblems(budgetcolumns::matching(budget, chain, givenOf(preset))))
        json.value(problem);
    json.endArray();
    json.endObject();
}

// The comparison's header and the budget's row.
QString tableReport(const LevelBudget &budget, cli::OutputFormat format, const ChainInputs &chain,
                    const PresetShown *preset) {
    const std::vector<size_t> shown = budgetcolumns::shownColumns(chain, preset != nullptr);
    const cli::Table table = budgetcolumns::shownTable(shown);
    QString out;
    const auto writer = cli::tableWriter(format, table, [&](const QString &text) {
        out += text;
        return true;
    });
    writer->begin();
    writer->write(budgetcolumns::shownRow(cellsOf(budget, chain, preset), shown));
    writer->end();
    return out;
}

QString jsonReport(const LevelBudget &budget, const ChainInputs &chain, const PresetShown *preset,
                   int depth) {
    cliformat::JsonWriter json(depth);
    json.beginObject();
    if (preset) {
        json.key(QStringLiteral("preset"));
        json.beginObject();
        json.key(QLatin1String(cli::kNameKey));
        json.value(preset->name);
        json.key(QLatin1String(cli::kDescriptionKey));
        json.value(preset->description);
        json.key(QLatin1String(cli::kErrorKey));
        json.value(preset->error);
        json.endObject();
    }
    json.key(QLatin1String(cli::kKindKey));
    json.value(cli::kindName(budget.kind()));
    json.key(QStringLiteral("fields"));
    json.beginObject();
    for (const FieldDesign &d : fieldCatalogue()) {
        const FieldState &f = budget.field(d.field);
        json.key(cli::fieldKey(d.field));
        json.beginObject();
        json.key(QStringLiteral("caption"));
        json.value(QString::fromUtf8(d.caption));
        json.key(QStringLiteral("value"));
        json.value(budget.value(d.field));
        json.key(QStringLiteral("text"));
        json.value(f.text);
        json.key(QStringLiteral("enabled"));
        json.value(f.enabled);
        json.endObject();
    }
    json.endObject();
    const ElectricScale &e = budget.electricScale();
    json.key(QStringLiteral("electric_range"));
    json.beginObject();
    json.key(QStringLiteral("minimum"));
    // The range as the text shows it.
    json.value(numfmt::significant(e.minimum));
    json.key(QStringLiteral("maximum"));
    json.value(numfmt::significant(e.maximum));
    json.key(QLatin1String(cli::kUnitKey));
    json.value(levelUnit(budget.kind()));
    json.endObject();
    json.key(QStringLiteral("meter"));
    json.value(static_cast<double>(meterShown(budget)));
    const Figures f = figures(budget);
    json.key(QStringLiteral("figures"));
    json.beginObject();
    for (const auto &[name, value] : {std::pair{cli::kDynamicKey, f.dynamic},
                                      {cli::kSnrKey, f.snr},
                                      {cli::kMicOutKey, f.micOut},
                                      {cli::kAmpOutKey, f.ampOut}}) {
        json.key(QLatin1String(name));
        json.value(value);
    }
    json.key(QLatin1String(cli::kUnitKey));
    json.value(f.unit);
    json.endObject();
    json.key(QStringLiteral("status_line"));
    json.value(statusText(budget.statusLine()));
    const Cells cells = cellsOf(budget, chain, preset);
    jsonColumns(json, cells);
    jsonMatching(json, budget, chain, preset, cells);
    json.endObject();
    return json.text();
}

} // namespace

Figures figures(const LevelBudget &budget) {
    const auto shown = [](double v) { return numfmt::roundHalfAway(conv::finiteLinear(v), 1); };
    const ProgramState &s = budget.state();
    Figures f;
    f.dynamic = shown(s.MicParams.MicDynamic_dB);
    f.snr = shown(s.MicParams.MicSNR_dB);
    f.micOut = shown(micOutLevel(s, budget.kind()));
    f.ampOut = shown(ampOutLevel(s, budget.kind()));
    f.unit = levelUnit(budget.kind());
    return f;
}

PresetShown budgetWithPreset(LevelBudget &budget, const ProfileFile &file, const std::string &name,
                             const std::vector<cli::InputStep> &inputs) {
    const PresetLoad load = PickMicPresetInto(budget, file, name);
    applyInputs(budget, inputs);
    return {QString::fromStdString(name), load.view.description, load.view.error,
            budgetcolumns::givenBy(load, inputs, budget)};
}

void applyInputs(LevelBudget &budget, const std::vector<cli::InputStep> &inputs) {
    for (const cli::InputStep &step : inputs) {
        switch (step.kind) {
        case cli::InputStep::Kind::Analog:
            budget.checkKind(MicKind::Analog);
            break;
        case cli::InputStep::Kind::Digital:
            budget.checkKind(MicKind::Digital);
            break;
        case cli::InputStep::Kind::Field: {
            const Field f = step.field;
            // Typing replaces the text key by key, so the handler runs for the
            // number even where the field already shows that very text; the
            // cleared field on the way runs nothing. The number as a person
            // types it: digits, the user's separator and a sign, no exponent;
            // every digit given, so the field's format is the only rounding.
            budget.setText(f, QString());
            budget.setText(f, numfmt::shortest(step.value));
            budget.leaveField(f);
            break;
        }
        }
    }
}

QString statusText(const QString &markup) {
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = markup;
    text.remove(tag);
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

QString report(const LevelBudget &budget, cli::OutputFormat format, const ChainInputs &chain,
               const PresetShown *preset, int depth) {
    // Text and JSON say more than a row; every other format is the table's.
    if (format == cli::OutputFormat::Text)
        return textReport(budget, chain, preset);
    if (format == cli::OutputFormat::Json)
        return jsonReport(budget, chain, preset, depth);
    return tableReport(budget, format, chain, preset);
}

} // namespace budgetreport
