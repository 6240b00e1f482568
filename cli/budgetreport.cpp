// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/budgetreport.h"

#include "calc/levelbudget.h"
#include "calc/numfmt.h"
#include "cli/cliformat.h"
#include "cli/outputnames.h"
#include "presets/micpreset.h"
#include "presets/namedfile.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace budgetreport {
namespace {

// Where the meter stands: a position outside its range shows at the nearer end.
int meterShown(const LevelBudget &budget) {
    return std::clamp(budget.meterPosition(), kMeterMinimum, kMeterMaximum);
}

// The figures of the status line, each with one decimal: the dynamic range
// and SNR, and the microphone's and the amplifier's output at the source
// level in the kind's unit.
struct Figures {
    double dynamic = 0, snr = 0, micOut = 0, ampOut = 0;
    QString unit;
};

Figures figures(const LevelBudget &budget) {
    const auto shown = [](double v) { return numfmt::roundHalfAway(v, 1); };
    const ProgramState &s = budget.state();
    Figures f;
    f.dynamic = shown(s.MicParams.MicDynamic_dB);
    f.snr = shown(s.MicParams.MicSNR_dB);
    f.micOut = shown(micOutLevel(s, budget.kind()));
    f.ampOut = shown(ampOutLevel(s, budget.kind()));
    f.unit = levelUnit(budget.kind());
    return f;
}

// The status line as a person reads it: the markup's text without its tags.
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

using Cells = std::vector<cli::Cell>;

Cells cellsOf(const LevelBudget &budget, const ChainInputs &chain, const Given &given,
              const budgetcolumns::Matched &m, const PresetShown *preset) {
    const budgetcolumns::PresetCells named{preset ? preset->name : QString(),
                                           preset && preset->error};
    return budgetcolumns::cellsOf(budget, chain, m, given, preset ? &named : nullptr);
}

QString targetText(const LevelBudget &budget, const ChainInputs &chain) {
    const std::optional<double> target = targetLevel(budget.kind(), chain);
    if (!target || budget.kind() == MicKind::None)
        return QStringLiteral("-");
    return numfmt::oneDecimal(*target) + QLatin1Char(' ') +
           unitName(targetUnit(budget.kind(), chain));
}

QString ohms(double v) {
    return numfmt::general(v) + QStringLiteral(" ohm");
}

// The EIN as it was taken, so a reader sees the weighting and source assumed.
QString einText(const ChainInputs &chain) {
    return numfmt::general(*chain.preampEin) + QStringLiteral(" dBu, taken as ") +
           (chain.einWeighting == chainnoise::Weighting::A ? QStringLiteral("A-weighted")
                                                           : QStringLiteral("flat")) +
           (chain.einSourceOhms > 0 ? QStringLiteral(", measured with a ") +
                                          ohms(chain.einSourceOhms) + QStringLiteral(" source")
                                    : QStringLiteral(", the preamp's own noise"));
}

QString micNoiseNote(const budgetcolumns::Matched &m, const ChainInputs &chain) {
    switch (m.figures.micNoiseFrom) {
    case MicNoiseFrom::Impedance:
        return QStringLiteral(" (no self-noise given: the thermal noise of its %1 impedance)")
            .arg(ohms(chain.micImpedance ? *chain.micImpedance : *m.mic.impedance));
    case MicNoiseFrom::EinSource:
        return QStringLiteral(" (no self-noise or impedance given: the microphone taken as the "
                              "EIN's %1 source, so the whole EIN counts)")
            .arg(ohms(chainnoise::kEinSourceOhms));
    case MicNoiseFrom::None:
    case MicNoiseFrom::SelfNoise:
        break;
    }
    return {};
}

// The answers to "will this microphone work with this preamp and converter",
// under a heading of their own, aligned among themselves.
QString matchingBlock(const LevelBudget &budget, const ChainInputs &chain,
                      const budgetcolumns::Matched &m) {
    const MatchingFigures &f = m.figures;
    std::vector<std::pair<QString, QString>> lines;
    lines.emplace_back(QStringLiteral("Target"), targetText(budget, chain));
    if (chain.preampEin)
        lines.emplace_back(QStringLiteral("EIN"), einText(chain));
    for (const MatchingFigureInfo &info : kMatchingFigureInfo) {
        const std::optional<double> &v = f.*info.figure;
        QString text = v ? numfmt::oneDecimal(numfmt::roundHalfAway(*v, 1)) + QLatin1Char(' ') +
                               QLatin1String(info.unit)
                         : QStringLiteral("-");
        if (info.figure == &MatchingFigures::gain_used_db)
            text = gainUsedText(f);
        else if (info.figure == &MatchingFigures::mic_noise_dbu && v)
            text += micNoiseNote(m, chain);
        lines.emplace_back(QLatin1String(info.caption), text);
    }
    // The gain's origin stands in its line's words.
    for (const NamedFigureInfo &info : kNamedFigureInfo)
        if (info.figure != NamedFigure::GainUsedFrom)
            lines.emplace_back(QLatin1String(info.caption),
                               namedFigure(f, info.figure).value_or(QStringLiteral("-")));
    const MatchingFindings &found = m.findings;
    lines.emplace_back(QStringLiteral("Problems"),
                       !found.checked             ? QStringLiteral("nothing to check")
                       : found.problems.isEmpty() ? QStringLiteral("none found")
                                                  : found.problems.join(QStringLiteral("; ")));
    if (!found.notes.isEmpty())
        lines.emplace_back(QStringLiteral("Notes"), found.notes.join(QStringLiteral("; ")));
    qsizetype width = 0;
    for (const auto &line : lines)
        width = std::max(width, line.first.size());
    QString out = QStringLiteral("\nMatching\n");
    for (const auto &[caption, text] : lines)
        out += QStringLiteral("  ") + caption.leftJustified(width + 2) + text + QLatin1Char('\n');
    return out;
}

QString textReport(const LevelBudget &budget, const ChainInputs &chain, const Given &given,
                   const PresetShown *preset) {
    std::vector<std::pair<QString, QString>> lines;
    if (preset) {
        lines.emplace_back(QStringLiteral("Preset"), printableText(preset->name));
        lines.emplace_back(QStringLiteral("Description"),
                           printableText(cliformat::oneLine(preset->description)));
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
    // The meter shows the microphone's output in dBu, whatever the kind.
    lines.emplace_back(QStringLiteral("Level meter"),
                       QString::number(meterShown(budget)) + QStringLiteral(" dBu"));
    lines.emplace_back(QStringLiteral("Status line"), statusText(budget.statusLine()));

    qsizetype width = 0;
    for (const auto &line : lines)
        width = std::max(width, line.first.size());
    QString out;
    for (const auto &[caption, text] : lines)
        out += caption.leftJustified(width + 2) + text + QLatin1Char('\n');
    return out + matchingBlock(budget, chain, budgetcolumns::matched(budget, chain, given));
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
                  const budgetcolumns::Matched &m) {
    const MatchingFigures &f = m.figures;
    json.key(QStringLiteral("matching"));
    json.beginObject();
    const std::optional<double> target = targetLevel(budget.kind(), chain);
    json.key(QStringLiteral("target"));
    if (target && budget.kind() != MicKind::None)
        json.value(numfmt::roundHalfAway(*target, 1));
    else
        json.null();
    json.key(QStringLiteral("target_unit"));
    json.value(unitName(targetUnit(budget.kind(), chain)));
    for (const MatchingFigureInfo &info : kMatchingFigureInfo) {
        json.key(QLatin1String(info.key));
        if (const std::optional<double> &v = f.*info.figure)
            json.value(numfmt::roundHalfAway(*v, 1));
        else
            json.null();
    }
    for (const NamedFigureInfo &info : kNamedFigureInfo) {
        json.key(QLatin1String(info.key));
        if (const std::optional<QString> name = namedFigure(f, info.figure))
            json.value(*name);
        else
            json.null();
    }
    json.key(QStringLiteral("checked"));
    json.value(m.findings.checked);
    for (const auto &[key, list] :
         {std::pair{"problems", &m.findings.problems}, std::pair{"notes", &m.findings.notes}}) {
        json.key(QLatin1String(key));
        json.beginArray();
        for (const QString &text : *list)
            json.value(text);
        json.endArray();
    }
    json.endObject();
}

// The comparison's header and the budget's row.
QString tableReport(const LevelBudget &budget, cli::OutputFormat format, const ChainInputs &chain,
                    const Given &given, const PresetShown *preset) {
    const std::vector<size_t> shown = budgetcolumns::shownColumns(chain, preset != nullptr);
    const cli::Table table = budgetcolumns::shownTable(shown);
    QString out;
    const auto writer = cli::tableWriter(format, table, [&](const QString &text) {
        out += text;
        return true;
    });
    writer->begin();
    writer->write(budgetcolumns::shownRow(
        cellsOf(budget, chain, given, budgetcolumns::matched(budget, chain, given), preset),
        shown));
    writer->end();
    return out;
}

QString jsonReport(const LevelBudget &budget, const ChainInputs &chain, const Given &given,
                   const PresetShown *preset, int depth) {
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
    const budgetcolumns::Matched m = budgetcolumns::matched(budget, chain, given);
    jsonColumns(json, cellsOf(budget, chain, given, m, preset));
    jsonMatching(json, budget, chain, m);
    json.endObject();
    return json.text();
}

} // namespace

PresetShown budgetWithPreset(LevelBudget &budget, const ProfileFile &file, const std::string &name,
                             const std::vector<cli::InputStep> &inputs) {
    const PresetLoad load = PickMicPresetInto(budget, file, name);
    applyInputs(budget, inputs);
    return {QString::fromStdString(name), load.view.description, load.view.error,
            budgetcolumns::givenBy(&load, inputs, budget)};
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

QString report(const LevelBudget &budget, cli::OutputFormat format, const ChainInputs &chain,
               const Given &given, const PresetShown *preset, int depth) {
    // Text and JSON say more than a row; every other format is the table's.
    if (format == cli::OutputFormat::Text)
        return textReport(budget, chain, given, preset);
    if (format == cli::OutputFormat::Json)
        return jsonReport(budget, chain, given, preset, depth);
    return tableReport(budget, format, chain, given, preset);
}

QString gainUsedText(const MatchingFigures &f) {
    if (!f.gain_used_db || !f.gain_used_from)
        return QStringLiteral("-");
    const double g = *f.gain_used_db;
    // A gain the user set (or the preamp's limit) as written; one worked out
    // with one decimal.
    const QString gain =
        (*f.gain_used_from == GainFrom::Needed ? numfmt::oneDecimal(numfmt::roundHalfAway(g, 1))
                                               : numfmt::general(g)) +
        QStringLiteral(" dB");
    const double off = f.gain_needed_db ? std::fabs(*f.gain_needed_db - g) : 0.0;
    const QString by = numfmt::oneDecimal(numfmt::roundHalfAway(off, 1)) + QStringLiteral(" dB");
    switch (*f.gain_used_from) {
    case GainFrom::Given:
        return QStringLiteral("as given, ") + gain;
    case GainFrom::Needed:
        return QStringLiteral("at the gain needed, ") + gain;
    case GainFrom::PreampMax:
        return QStringLiteral("at the preamp's maximum, %1: %2 short of the target").arg(gain, by);
    case GainFrom::PreampMin:
        return QStringLiteral("at the preamp's minimum, %1: %2 too hot for the target")
            .arg(gain, by);
    }
    return {};
}

} // namespace budgetreport
