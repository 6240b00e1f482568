// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/budgetreport.h"

#include "calc/levelbudget.h"
#include "calc/numfmt.h"
#include "cli/cliformat.h"
#include "cli/outputnames.h"
#include "presets/micpreset.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace cli {

namespace {

// Where the meter stands: a position outside its range shows at the nearer end.
int meterShown(const calc::LevelBudget &budget) {
    return std::clamp(budget.meterPosition(), calc::kMeterMinimum, calc::kMeterMaximum);
}

// The figures of the status line, each with one decimal: the dynamic range
// and SNR, and the microphone's and the amplifier's output at the source
// level in the kind's unit.
struct Figures {
    double dynamic = 0, snr = 0, micOut = 0, ampOut = 0;
    QString unit;
};

Figures figures(const calc::LevelBudget &budget) {
    const auto shown = [](double v) { return figureCell(v).number; };
    const calc::ProgramState &s = budget.state();
    Figures f;
    f.dynamic = shown(s.MicParams.MicDynamic_dB);
    f.snr = shown(s.MicParams.MicSNR_dB);
    f.micOut = shown(calc::micOutLevel(s, budget.kind()));
    f.ampOut = shown(calc::ampOutLevel(s, budget.kind()));
    f.unit = calc::levelUnit(budget.kind());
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

using Cells = std::vector<Cell>;

Cells reportCells(const calc::LevelBudget &budget, const calc::ChainInputs &chain,
                  const calc::Given &given, const Matched &m, const PresetShown *preset) {
    const PresetCells named{preset ? preset->name : QString(), preset && preset->error};
    return cellsOf(budget, chain, m, given, preset ? &named : nullptr);
}

// The target in its unit, as the comparison's target column rounds it.
Cell targetCell(const calc::LevelBudget &budget, const calc::ChainInputs &chain) {
    const std::optional<double> target = calc::targetLevel(budget.kind(), chain);
    if (!target || budget.kind() == calc::MicKind::None)
        return {};
    Cell cell = figureCell(*target);
    cell.text += QLatin1Char(' ') + calc::unitName(calc::targetUnit(budget.kind(), chain));
    return cell;
}

QString ohms(double v) {
    return calc::numfmt::general(v) + QStringLiteral(" ohm");
}

// The EIN as it was taken, so a reader sees the weighting and source assumed.
QString einText(const calc::ChainInputs &chain) {
    return calc::numfmt::general(*chain.preampEin) + QStringLiteral(" dBu, taken as ") +
           (chain.einWeighting == calc::chainnoise::Weighting::A ? QStringLiteral("A-weighted")
                                                                 : QStringLiteral("flat")) +
           (chain.einSourceOhms > 0 ? QStringLiteral(", measured with a ") +
                                          ohms(chain.einSourceOhms) + QStringLiteral(" source")
                                    : QStringLiteral(", the preamp's own noise"));
}

// The one self-noise every noise figure derives from, in dB SPL, and how it
// was given.
QString selfNoiseText(const Matched &m) {
    const calc::MatchingFigures &f = m.figures;
    if (!f.noise_spl && !m.mic.noise)
        return QStringLiteral("-");
    const auto level = [](double v, const QString &unit) {
        return calc::numfmt::rounded(v, calc::kFigureDecimals).text + QLatin1Char(' ') + unit;
    };
    const QString spl = QLatin1String(calc::kDbSpl);
    QString text = f.noise_spl ? level(*f.noise_spl, spl) : QStringLiteral("-");
    if (f.micNoiseFrom != calc::MicNoiseFrom::SelfNoise)
        return text + QStringLiteral(" (thermal, see the notes)");
    if (m.mic.noiseGivenInSpl)
        return text + QStringLiteral(" (given in dB SPL)");
    if (m.mic.noise)
        text += QStringLiteral(" (given as ") + level(*m.mic.noise, calc::levelUnit(m.mic.kind)) +
                QLatin1Char(')');
    return text;
}

// One line of the matching block: its JSON member and text caption (the
// column), its figure as a cell (the shown number for JSON, the number with
// its unit and words for text), and whether the text shows it.
struct FigureLine {
    Column column;
    Cell cell;
    bool inText = true;
    bool inJson = true;
};

// The matching figures as the text block and the JSON object both write them.
std::vector<FigureLine> figureLines(const Matched &m) {
    const calc::MatchingFigures &f = m.figures;
    std::vector<FigureLine> lines;
    for (const calc::MatchingFigureInfo &info : calc::kMatchingFigureInfo) {
        FigureLine line{{QLatin1String(info.key), QLatin1String(info.caption)}, {}};
        // The chart draws it; the text's lines stay the engineer's figures.
        line.inText = info.figure != &calc::MatchingFigures::on_target_spl;
        if (info.figure == &calc::MatchingFigures::mic_noise_dbu) {
            // The one self-noise the noise figures derive from, as it was given.
            FigureLine self{{QString(), QStringLiteral("Self-noise")}, textCell(selfNoiseText(m))};
            self.inJson = false;
            lines.push_back(std::move(self));
        }
        if (const std::optional<double> &v = f.*info.figure) {
            const calc::numfmt::Rounded shown = calc::shownFigure(info, *v);
            line.cell = {true, shown.text + QLatin1Char(' ') + QLatin1String(info.unit),
                         shown.value};
            if (info.figure == &calc::MatchingFigures::gain_used_db)
                line.cell.text = gainUsedText(f);
            else if (info.figure == &calc::MatchingFigures::converter_clip_spl &&
                     calc::digitalGainClipUnreached(f))
                line.cell.text =
                    QStringLiteral("never reached (the microphone's full scale comes first)");
        }
        // A digital microphone's converter is its own: what clips after it
        // is the digital gain.
        if (info.figure == &calc::MatchingFigures::converter_clip_spl && f.digital)
            line.column.header =
                calc::clipLabel(calc::ClipPoint::DigitalGain, false) + QStringLiteral(" at");
        lines.push_back(std::move(line));
    }
    for (const calc::NamedFigureInfo &info : calc::kNamedFigureInfo) {
        FigureLine line{{QLatin1String(info.key), QLatin1String(info.caption), CellKind::Text}, {}};
        if (const std::optional<QString> name = calc::namedFigure(f, info.figure))
            line.cell = textCell(*name);
        // The gain's origin stands in its line's words, the self-noise's in its own.
        line.inText = info.figure != calc::NamedFigure::GainUsedFrom &&
                      info.figure != calc::NamedFigure::NoiseFrom;
        lines.push_back(std::move(line));
    }
    return lines;
}

// The answers to "will this microphone work with this preamp and converter",
// under a heading of their own, aligned among themselves.
QString matchingBlock(const calc::LevelBudget &budget, const calc::ChainInputs &chain,
                      const Matched &m) {
    std::vector<std::pair<QString, Cell>> lines;
    lines.emplace_back(QStringLiteral("Target"), targetCell(budget, chain));
    if (chain.preampEin)
        lines.emplace_back(QStringLiteral("EIN"), textCell(einText(chain)));
    for (const FigureLine &line : figureLines(m))
        if (line.inText)
            lines.emplace_back(line.column.header, line.cell);
    const calc::MatchingFindings &found = m.findings;
    lines.emplace_back(QStringLiteral("Problems"), textCell(calc::problemsLine(found)));
    if (!found.notes.isEmpty())
        lines.emplace_back(QStringLiteral("Notes"),
                           textCell(found.notes.join(QStringLiteral("; "))));
    return QStringLiteral("\nMatching\n") + captionLines(lines, QStringLiteral("  "));
}

QString textReport(const calc::LevelBudget &budget, const calc::ChainInputs &chain,
                   const calc::Given &given, const PresetShown *preset) {
    std::vector<std::pair<QString, Cell>> lines;
    const auto line = [&lines](const char *caption, const QString &text) {
        lines.emplace_back(QLatin1String(caption), textCell(text));
    };
    if (preset) {
        line("Preset", preset->name);
        line("Description", preset->description);
        line("Preset error", preset->error ? QStringLiteral("yes") : QStringLiteral("no"));
    }
    // The fields and the status line keep the window's own arithmetic; the
    // matching figures below derive from the self-noise as it was given.
    const size_t windowFrom = lines.size();
    line("Microphone", kindName(budget.kind()));
    for (const calc::FieldDesign &d : calc::fieldCatalogue()) {
        const calc::FieldState &f = budget.field(d.field);
        lines.emplace_back(QString::fromUtf8(d.caption),
                           textCell(f.enabled ? f.text : f.text + QStringLiteral("  (disabled)")));
    }
    const calc::ElectricScale &e = budget.electricScale();
    line("Electric range", calc::numfmt::general(e.minimum) + QStringLiteral(" .. ") +
                               calc::numfmt::general(e.maximum) + QLatin1Char(' ') +
                               calc::levelUnit(budget.kind()));
    // The meter shows the microphone's output in dBu, whatever the kind.
    line("Level meter", QString::number(meterShown(budget)) + QStringLiteral(" dBu"));
    line("Status line", statusText(budget.statusLine()));
    const std::vector<std::pair<QString, Cell>> before(lines.begin(), lines.begin() + windowFrom);
    lines.erase(lines.begin(), lines.begin() + windowFrom);
    // One width for both parts, as for one block.
    qsizetype width = 0;
    for (const auto &part : {before, lines})
        for (const auto &[caption, cell] : part)
            width = std::max(width, caption.size());
    const auto aligned = [width](std::vector<std::pair<QString, Cell>> part) {
        if (!part.empty())
            part.front().first = part.front().first.leftJustified(width);
        return captionLines(part);
    };
    return aligned(before) + QStringLiteral("What the window shows\n") + aligned(lines) +
           matchingBlock(budget, chain, matched(budget, chain, given));
}

// The comparison's columns, by their CSV names, null where not given; the
// matching figures stand in `matching`, the name and error in `preset`.
void jsonColumns(JsonWriter &json, const Cells &cells) {
    json.key(QStringLiteral("columns"));
    json.beginObject();
    const auto all = budgetColumns();
    for (size_t c = 0; c < all.size(); ++c) {
        if (all[c].kind == CellKind::Text || all[c].part != ColumnPart::Microphone)
            continue;
        json.key(all[c].key);
        jsonValue(json, all[c], cells[c]);
    }
    json.endObject();
}

void jsonMatching(JsonWriter &json, const calc::LevelBudget &budget, const calc::ChainInputs &chain,
                  const Matched &m) {
    json.key(QStringLiteral("matching"));
    json.beginObject();
    const Column number;
    json.key(QStringLiteral("target"));
    jsonValue(json, number, targetCell(budget, chain));
    json.key(QStringLiteral("target_unit"));
    json.value(calc::unitName(calc::targetUnit(budget.kind(), chain)));
    for (const FigureLine &line : figureLines(m)) {
        if (!line.inJson)
            continue;
        json.key(line.column.key);
        jsonValue(json, line.column, line.cell);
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
QString tableReport(const calc::LevelBudget &budget, OutputFormat format,
                    const calc::ChainInputs &chain, const calc::Given &given,
                    const PresetShown *preset) {
    const std::vector<size_t> shown = shownColumns(chain, preset != nullptr);
    const Table table = shownTable(shown);
    QString out;
    const auto writer = tableWriter(format, table, [&](const QString &text) {
        out += text;
        return true;
    });
    writer->begin();
    writer->write(
        shownRow(reportCells(budget, chain, given, matched(budget, chain, given), preset), shown));
    writer->end();
    return out;
}

QString jsonReport(const calc::LevelBudget &budget, const calc::ChainInputs &chain,
                   const calc::Given &given, const PresetShown *preset, int depth) {
    JsonWriter json(depth);
    json.beginObject();
    if (preset) {
        json.key(QStringLiteral("preset"));
        json.beginObject();
        json.key(QLatin1String(kNameKey));
        json.value(preset->name);
        json.key(QLatin1String(kDescriptionKey));
        json.value(preset->description);
        json.key(QLatin1String(kErrorKey));
        json.value(preset->error);
        json.endObject();
    }
    json.key(QLatin1String(kKindKey));
    json.value(kindName(budget.kind()));
    json.key(QStringLiteral("fields"));
    json.beginObject();
    for (const calc::FieldDesign &d : calc::fieldCatalogue()) {
        const calc::FieldState &f = budget.field(d.field);
        json.key(fieldKey(d.field));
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
    const calc::ElectricScale &e = budget.electricScale();
    json.key(QStringLiteral("electric_range"));
    json.beginObject();
    json.key(QStringLiteral("minimum"));
    // The range as the text shows it.
    json.value(calc::numfmt::significant(e.minimum));
    json.key(QStringLiteral("maximum"));
    json.value(calc::numfmt::significant(e.maximum));
    json.key(QLatin1String(kUnitKey));
    json.value(calc::levelUnit(budget.kind()));
    json.endObject();
    json.key(QStringLiteral("meter"));
    json.value(static_cast<double>(meterShown(budget)));
    const Figures f = figures(budget);
    json.key(QStringLiteral("figures"));
    json.beginObject();
    for (const auto &[name, value] : {std::pair{kDynamicKey, f.dynamic},
                                      {kSnrKey, f.snr},
                                      {kMicOutKey, f.micOut},
                                      {kAmpOutKey, f.ampOut}}) {
        json.key(QLatin1String(name));
        json.value(value);
    }
    json.key(QLatin1String(kUnitKey));
    json.value(f.unit);
    json.endObject();
    json.key(QStringLiteral("status_line"));
    json.value(statusText(budget.statusLine()));
    const Matched m = matched(budget, chain, given, calc::Numbers::Plain);
    jsonColumns(json, reportCells(budget, chain, given, m, preset));
    jsonMatching(json, budget, chain, m);
    json.endObject();
    return json.text();
}

} // namespace

PresetShown budgetWithPreset(calc::LevelBudget &budget, const presets::ProfileFile &file,
                             const std::string &name, const std::vector<InputStep> &inputs) {
    const calc::PresetLoad load = presets::PickMicPresetInto(budget, file, name);
    applyInputs(budget, inputs);
    return {QString::fromStdString(name), load.view.description, load.view.error,
            givenBy(&load, inputs, budget)};
}

void applyInputs(calc::LevelBudget &budget, const std::vector<InputStep> &inputs) {
    for (const InputStep &step : inputs) {
        switch (step.kind) {
        case InputStep::Kind::Analog:
            budget.checkKind(calc::MicKind::Analog);
            break;
        case InputStep::Kind::Digital:
            budget.checkKind(calc::MicKind::Digital);
            break;
        case InputStep::Kind::Field: {
            const calc::Field f = step.field;
            // Typing replaces the text key by key, so the handler runs for the
            // number even where the field already shows that very text; the
            // cleared field on the way runs nothing. The number as a person
            // types it: digits, the user's separator and a sign, no exponent;
            // every digit given, so the field's format is the only rounding.
            budget.setText(f, QString());
            budget.setText(f, calc::numfmt::shortest(step.value));
            budget.leaveField(f);
            break;
        }
        }
    }
}

QString budgetReport(const calc::LevelBudget &budget, OutputFormat format,
                     const calc::ChainInputs &chain, const calc::Given &given,
                     const PresetShown *preset, int depth) {
    // Text and JSON say more than a row; every other format is the table's.
    if (format == OutputFormat::Text)
        return textReport(budget, chain, given, preset);
    if (format == OutputFormat::Json)
        return jsonReport(budget, chain, given, preset, depth);
    return tableReport(budget, format, chain, given, preset);
}

QString gainUsedText(const calc::MatchingFigures &f) {
    if (!f.gain_used_db || !f.gain_used_from)
        return QStringLiteral("-");
    const double g = *f.gain_used_db;
    // A gain the user set (or the preamp's limit) as written; one worked out
    // with one decimal.
    const QString gain = (*f.gain_used_from == calc::GainFrom::Needed
                              ? calc::shownFigure(&calc::MatchingFigures::gain_used_db, g).text
                              : calc::numfmt::general(g)) +
                         QStringLiteral(" dB");
    const double off = f.gain_needed_db ? std::fabs(*f.gain_needed_db - g) : 0.0;
    const QString by =
        calc::shownFigure(&calc::MatchingFigures::gain_needed_db, off).text + QStringLiteral(" dB");
    const QString preamp = calc::thePart(calc::ClipPoint::Preamp);
    switch (*f.gain_used_from) {
    case calc::GainFrom::Given:
        return QStringLiteral("as given, ") + gain;
    case calc::GainFrom::Needed:
        return QStringLiteral("at the gain needed, ") + gain;
    case calc::GainFrom::PreampMax:
        return QStringLiteral("at %1's maximum, %2: %3 short of the target").arg(preamp, gain, by);
    case calc::GainFrom::PreampMin:
        return QStringLiteral("at %1's minimum, %2: %3 too hot for the target")
            .arg(preamp, gain, by);
    }
    return {};
}

} // namespace cli
