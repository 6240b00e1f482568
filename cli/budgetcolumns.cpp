// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/budgetcolumns.h"

#include "calc/levelbudget.h"
#include "calc/numfmt.h"
#include "cli/cliformat.h"
#include "cli/outputnames.h"

#include <algorithm>
#include <initializer_list>

namespace budgetcolumns {
namespace {

enum Index : size_t {
    kName,
    kKind,
    kSensDbu,
    kSensDbfs,
    kNoiseDbspl,
    kMaxSpl,
    kDynamic,
    kSnr,
    kMicOutDbu,
    kMicOutDbfs,
    kAmpOutDbu,
    kAmpOutDbfs,
    kTarget,
    kTargetUnit,
    kFirstMatching,
};

const std::vector<Column> &allColumns() {
    static const std::vector<Column> all = [] {
        // A level field's column is keyed as the field.
        std::vector<Column> v = {
            {cli::kNameKey, cli::kNameKey, Type::Text, false, kNeedsNothing},
            {cli::kKindKey, cli::kKindKey, Type::Text, false, kNeedsNothing},
            {fieldDesign(Field::MicSens_dBu).key, "sens dBu", Type::Number, true, kNeedsNothing},
            {fieldDesign(Field::MicSens_dBFS).key, "sens dBFS", Type::Number, true, kNeedsNothing},
            {fieldDesign(Field::MicNoise_dBSPL).key, "noise dBSPL", Type::Number, false,
             kNeedsNothing},
            {fieldDesign(Field::MicMaxLevel_dBSPL).key, "max dBSPL", Type::Number, true,
             kNeedsNothing},
            {cli::kDynamicKey, cli::kDynamicHeader, Type::Number, true, kNeedsNothing},
            {cli::kSnrKey, cli::kSnrHeader, Type::Number, true, kNeedsNothing},
            {"mic_out_dbu", "mic out dBu", Type::Number, true, kNeedsNothing},
            {"mic_out_dbfs", "mic out dBFS", Type::Number, true, kNeedsNothing},
            {"amp_out_dbu", "amp out dBu", Type::Number, true, kNeedsNothing},
            {"amp_out_dbfs", "amp out dBFS", Type::Number, true, kNeedsNothing},
            // Each microphone's target: dBu for an analog one without a
            // converter, dBFS otherwise.
            {"target", "target", Type::Number, true, kNeedsAnyChainInput},
            {"target_unit", "unit", Type::Text, false, kNeedsAnyChainInput},
        };
        for (size_t i = 0; i < std::size(kMatchingFigureInfo); ++i) {
            const MatchingFigureInfo &f = kMatchingFigureInfo[i];
            if (!(f.needs & kNoColumn))
                v.push_back({f.key, f.header, Type::Number, f.higherIsBetter, f.needs, int(i)});
        }
        for (size_t i = 0; i < std::size(kNamedFigureInfo); ++i) {
            const NamedFigureInfo &f = kNamedFigureInfo[i];
            v.push_back({f.key, f.header, Type::Text, false, f.needs, int(i), true});
        }
        // A part clips below the source.
        v.push_back({"clip", "clip", Type::Flag, false, kNeedsAnyChainInput});
        v.push_back({cli::kErrorKey, cli::kErrorKey, Type::Flag, false, kNeedsNothing});
        return v;
    }();
    return all;
}

size_t columnOf(const char *key) {
    const std::vector<Column> &all = allColumns();
    for (size_t i = 0; i < all.size(); ++i)
        if (std::string_view(all[i].key) == key)
            return i;
    return 0;
}

bool inputOf(Field f, std::initializer_list<Field> fields) {
    return std::find(fields.begin(), fields.end(), f) != fields.end();
}

// Any of `fields` written by the load or entered after it.
bool givenAny(const PresetLoad *load, const std::vector<cli::InputStep> &inputs,
              std::initializer_list<Field> fields) {
    for (const Field f : fields)
        if (load && load->wrote(f))
            return true;
    for (const cli::InputStep &step : inputs)
        if (step.kind == cli::InputStep::Kind::Field && inputOf(step.field, fields))
            return true;
    return false;
}

// A figure with one decimal, as the status line's.
Cell oneDecimal(double v) {
    const double finite = conv::finiteLinear(v);
    return {true, numfmt::oneDecimal(finite), numfmt::roundHalfAway(finite, 1)};
}

Cell field(const LevelBudget &budget, Field f) {
    return {true, budget.text(f), budget.value(f)};
}

Cell flag(bool on) {
    return {true, QString(), on ? 1.0 : 0.0};
}

} // namespace

Given givenBy(const PresetLoad *load, const std::vector<cli::InputStep> &inputs,
              const LevelBudget &budget) {
    using F = Field;
    const MicKind kind = budget.kind();
    const auto any = [&](std::initializer_list<Field> fields) {
        return givenAny(load, inputs, fields);
    };
    Given g;
    if (kind == MicKind::Digital) {
        g.sens = any({F::MicSens_dBFS});
        g.noise = any({F::MicNoise_dBFS, F::MicNoise_dBSPL});
    } else {
        g.sens = any({F::MicSens_mV, F::MicSens_dBu, F::MicSens_dBV});
        g.noise = any({F::MicNoise_uV, F::MicNoise_dBu, F::MicNoise_dBV, F::MicNoise_dBSPL});
    }
    // The unit the noise was typed in last; a load's shows in its record.
    for (const cli::InputStep &step : inputs)
        if (step.kind == cli::InputStep::Kind::Field && inputOrder(step) == 2)
            g.noiseInSpl = step.field == F::MicNoise_dBSPL;
    // A section without a maximum level loads it as 0.
    g.maxLevel = any({F::MicMaxLevel_dBSPL}) && budget.state().MicParams.MicMaxLevel_dBSPL > 0;
    g.source = any({F::SourceLevel_dBSPL, F::SourceLevel_Pa});
    g.gain = any({F::AmpGain_dB});
    return g;
}

Matched matched(const LevelBudget &budget, const ChainInputs &chain, const Given &given) {
    Matched m;
    m.mic = micLevels(budget, given);
    m.figures = matchingFigures(m.mic, chain);
    m.findings = matchingFindings(m.figures, m.mic, chain);
    return m;
}

std::span<const Column> columns() {
    return allColumns();
}

std::optional<size_t> findColumn(const QString &key) {
    const std::vector<Column> &all = allColumns();
    for (size_t i = 0; i < all.size(); ++i)
        if (key == QLatin1String(all[i].key))
            return i;
    return std::nullopt;
}

QString columnNames() {
    QStringList names;
    for (const Column &c : allColumns())
        names << QLatin1String(c.key);
    return names.join(QStringLiteral(", "));
}

std::vector<size_t> shownColumns(const ChainInputs &chain, bool preset) {
    const unsigned given = chainNeedsMet(chain);
    std::vector<size_t> shown;
    const std::vector<Column> &all = allColumns();
    for (size_t i = 0; i < all.size(); ++i) {
        if (!preset && (i == kName || all[i].key == std::string_view(cli::kErrorKey)))
            continue;
        if (all[i].needs == kNeedsNothing || (all[i].needs & given))
            shown.push_back(i);
    }
    return shown;
}

QString whyHidden(size_t column) {
    const unsigned needs = allColumns()[column].needs;
    QStringList options;
    if (needs & kNeedsAnyChainInput)
        options << QStringLiteral("an option of the preamp, the converter or the target");
    if (needs & kNeedsEin)
        options << QStringLiteral("'--preamp-ein'");
    if (needs & kNeedsMaxInput)
        options << QStringLiteral("'--preamp-max-input'")
                << QStringLiteral("'--preamp-max-output'");
    if (needs & kNeedsMaxGain)
        options << QStringLiteral("'--preamp-max-gain'");
    if (needs & kNeedsConverterNoise)
        options << QStringLiteral("'--converter-ref' with '--converter-dynamic-range'");
    return QStringLiteral("it needs ") + options.join(QStringLiteral(" or "));
}

std::optional<size_t> figureColumn(size_t i, bool named) {
    const std::vector<Column> &all = allColumns();
    for (size_t c = 0; c < all.size(); ++c)
        if (all[c].figure == int(i) && all[c].named == named)
            return c;
    return std::nullopt;
}

std::vector<Cell> cellsOf(const LevelBudget &budget, const ChainInputs &chain, const Matched &m,
                          const Given &given, const PresetCells *preset) {
    const std::vector<Column> &all = allColumns();
    std::vector<Cell> c(all.size());
    const MicKind kind = budget.kind();
    const bool digital = kind == MicKind::Digital;
    const ProgramState &s = budget.state();
    const MicLevels &mic = m.mic;
    const MatchingFigures &f = m.figures;
    if (preset) {
        c[kName] = {true, preset->name, 0};
        c[columnOf(cli::kErrorKey)] = flag(preset->error);
    }
    c[kKind] = {true, cli::kindName(kind), 0};
    if (mic.sens) {
        c[digital ? kSensDbfs : kSensDbu] = field(budget, sensitivityField(kind));
        if (mic.sourceSpl) {
            c[digital ? kMicOutDbfs : kMicOutDbu] = oneDecimal(micOutLevel(s, kind));
            if (given.gain)
                c[digital ? kAmpOutDbfs : kAmpOutDbu] = oneDecimal(ampOutLevel(s, kind));
        }
    }
    if (mic.noiseSpl)
        c[kNoiseDbspl] = field(budget, Field::MicNoise_dBSPL);
    if (mic.maxSpl)
        c[kMaxSpl] = field(budget, Field::MicMaxLevel_dBSPL);
    // The microphone's own range, from the two figures it was given.
    if (f.dynamic_range_db)
        c[kDynamic] = oneDecimal(*f.dynamic_range_db);
    if (mic.noiseSpl)
        c[kSnr] = oneDecimal(94.0 - *mic.noiseSpl);

    if (kind != MicKind::None) {
        if (const std::optional<double> target = targetLevel(kind, chain)) {
            c[kTarget] = oneDecimal(*target);
            c[kTargetUnit] = {true,
                              targetUnit(kind, chain) == LevelUnit::dBFS ? QStringLiteral("dBFS")
                                                                         : QStringLiteral("dBu"),
                              0};
        }
    }
    for (size_t i = 0; i < std::size(kMatchingFigureInfo); ++i)
        if (const std::optional<size_t> col = figureColumn(i))
            if (const std::optional<double> &v = f.*kMatchingFigureInfo[i].figure)
                c[*col] = oneDecimal(*v);
    for (size_t i = 0; i < std::size(kNamedFigureInfo); ++i)
        if (const std::optional<QString> name = namedFigure(f, kNamedFigureInfo[i].figure))
            c[*figureColumn(i, true)] = {true, *name, 0};
    if (m.findings.checked && f.clip_spl && mic.sourceSpl)
        c[columnOf("clip")] = flag(!m.findings.problems.isEmpty());
    return c;
}

QString textCell(size_t column, const Cell &cell) {
    if (!cell.present)
        return QStringLiteral("-");
    if (allColumns()[column].type == Type::Flag)
        return cell.number != 0 ? QStringLiteral("yes") : QStringLiteral("no");
    return column == kName ? cliformat::printable(cell.text) : cell.text;
}

QString csvCell(size_t column, const Cell &cell) {
    if (!cell.present)
        return QString();
    switch (allColumns()[column].type) {
    case Type::Text:
        return cliformat::csvField(cell.text);
    case Type::Flag:
        return cell.number != 0 ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Number:
        break;
    }
    return cliformat::plainNumber(cell.number);
}

void jsonCell(cliformat::JsonWriter &json, size_t column, const Cell &cell) {
    if (!cell.present) {
        json.null();
        return;
    }
    switch (allColumns()[column].type) {
    case Type::Text:
        json.value(cell.text);
        return;
    case Type::Flag:
        json.value(cell.number != 0);
        return;
    case Type::Number:
        break;
    }
    json.value(cell.number);
}

bool sortsBefore(size_t column, bool reversed, const Cell &a, const Cell &b) {
    if (!a.present || !b.present)
        return a.present && !b.present;
    const Column &c = allColumns()[column];
    int order = 0;
    if (c.type == Type::Text)
        order = a.text.compare(b.text, Qt::CaseInsensitive);
    else if (a.number != b.number)
        order = (a.number < b.number) == c.higherFirst ? 1 : -1;
    return reversed ? order > 0 : order < 0;
}

} // namespace budgetcolumns
