// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/budgetcolumns.h"

#include "calc/levelbudget.h"
#include "calc/numfmt.h"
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

using cli::Cell;
using cli::CellKind;
using cli::Column;
using cli::ColumnPart;

// A level field's column is keyed and headed as the catalogue says.
Column fieldColumn(Field f, bool higherFirst) {
    const FieldDesign &d = fieldDesign(f);
    return {QLatin1String(d.key), columnHeader(d), CellKind::Number, higherFirst};
}

Column column(const char *key, const char *header, CellKind kind, bool higherFirst,
              ColumnPart part = ColumnPart::Microphone) {
    return {QLatin1String(key), QLatin1String(header), kind, higherFirst, kNeedsNothing, part};
}

const std::vector<Column> &allColumns() {
    static const std::vector<Column> all = [] {
        using K = CellKind;
        std::vector<Column> v = {
            column(cli::kNameKey, cli::kNameKey, K::Text, false, ColumnPart::Preset),
            column(cli::kKindKey, cli::kKindKey, K::Text, false),
            fieldColumn(Field::MicSens_dBu, true),
            fieldColumn(Field::MicSens_dBFS, true),
            fieldColumn(Field::MicNoise_dBSPL, false),
            fieldColumn(Field::MicMaxLevel_dBSPL, true),
            column(cli::kDynamicKey, cli::kDynamicHeader, K::Number, true),
            column(cli::kSnrKey, cli::kSnrHeader, K::Number, true),
            column("mic_out_dbu", "mic out dBu", K::Number, true),
            column("mic_out_dbfs", "mic out dBFS", K::Number, true),
            column("amp_out_dbu", "amp out dBu", K::Number, true),
            column("amp_out_dbfs", "amp out dBFS", K::Number, true),
        };
        // Each microphone's target: dBu for an analog one without a
        // converter, dBFS otherwise.
        v.push_back({QStringLiteral("target"), QStringLiteral("target"), K::Number, true,
                     kNeedsAnyChainInput, ColumnPart::Matching});
        v.push_back({QStringLiteral("target_unit"), QStringLiteral("unit"), K::Text, false,
                     kNeedsAnyChainInput, ColumnPart::Matching});
        for (const MatchingFigureInfo &f : kMatchingFigureInfo)
            if (!(f.needs & kNoColumn))
                v.push_back({QLatin1String(f.key), QLatin1String(f.header), K::Number,
                             f.higherIsBetter, f.needs, ColumnPart::Matching});
        for (const NamedFigureInfo &f : kNamedFigureInfo)
            v.push_back({QLatin1String(f.key), QLatin1String(f.header), K::Text, false, f.needs,
                         ColumnPart::Matching});
        // A part clips below the source; JSON keeps it among the `columns`.
        v.push_back({QStringLiteral("clip"), QStringLiteral("clip"), K::Flag, false,
                     kNeedsAnyChainInput, ColumnPart::Microphone});
        v.push_back(column(cli::kErrorKey, cli::kErrorKey, K::Flag, false, ColumnPart::Preset));
        return v;
    }();
    return all;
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

Cell field(const LevelBudget &budget, Field f) {
    return {true, budget.text(f), budget.value(f)};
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
        if (step.kind == cli::InputStep::Kind::Field && cli::inputOrder(step) == 2)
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
        if (key == all[i].key)
            return i;
    return std::nullopt;
}

QString columnNames() {
    QStringList names;
    for (const Column &c : allColumns())
        names << c.key;
    return names.join(QStringLiteral(", "));
}

std::vector<size_t> shownColumns(const ChainInputs &chain, bool preset) {
    const unsigned met = chainNeedsMet(chain);
    std::vector<size_t> shown;
    const std::vector<Column> &all = allColumns();
    for (size_t i = 0; i < all.size(); ++i) {
        if (!preset && all[i].part == ColumnPart::Preset)
            continue;
        if (all[i].needs == kNeedsNothing || (all[i].needs & met))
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

cli::Table shownTable(const std::vector<size_t> &shown) {
    cli::Table table;
    for (const size_t c : shown)
        table.columns.push_back(allColumns()[c]);
    return table;
}

cli::TableRow shownRow(const std::vector<Cell> &cells, const std::vector<size_t> &shown) {
    cli::TableRow row;
    row.cells.reserve(shown.size());
    for (const size_t c : shown)
        row.cells.push_back(cells[c]);
    return row;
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
        c[kName] = cli::textCell(preset->name);
        c[all.size() - 1] = cli::flagCell(preset->error);
    }
    c[kKind] = cli::textCell(cli::kindName(kind));
    if (mic.sens) {
        c[digital ? kSensDbfs : kSensDbu] = field(budget, sensitivityField(kind));
        if (mic.sourceSpl) {
            c[digital ? kMicOutDbfs : kMicOutDbu] = cli::figureCell(micOutLevel(s, kind));
            if (given.gain)
                c[digital ? kAmpOutDbfs : kAmpOutDbu] = cli::figureCell(ampOutLevel(s, kind));
        }
    }
    if (mic.noiseSpl)
        c[kNoiseDbspl] = field(budget, Field::MicNoise_dBSPL);
    if (mic.maxSpl)
        c[kMaxSpl] = field(budget, Field::MicMaxLevel_dBSPL);
    // The microphone's own range and SNR, from the figures it was given.
    if (f.dynamic_range_db)
        c[kDynamic] = cli::figureCell(*f.dynamic_range_db);
    if (mic.noiseSpl)
        c[kSnr] = cli::figureCell(94.0 - *mic.noiseSpl);

    if (kind != MicKind::None)
        if (const std::optional<double> target = targetLevel(kind, chain)) {
            c[kTarget] = cli::figureCell(*target);
            c[kTargetUnit] = cli::textCell(unitName(targetUnit(kind, chain)));
        }
    size_t col = kFirstMatching;
    for (const MatchingFigureInfo &info : kMatchingFigureInfo) {
        if (info.needs & kNoColumn)
            continue;
        if (const std::optional<double> &v = f.*info.figure)
            c[col] = cli::figureCell(*v);
        ++col;
    }
    for (const NamedFigureInfo &info : kNamedFigureInfo) {
        if (const std::optional<QString> name = namedFigure(f, info.figure))
            c[col] = cli::textCell(*name);
        ++col;
    }
    if (m.findings.checked && f.clip_spl && mic.sourceSpl)
        c[col] = cli::flagCell(!m.findings.problems.isEmpty());
    return c;
}

bool sortsBefore(size_t column, bool reversed, const Cell &a, const Cell &b) {
    if (!a.present || !b.present)
        return a.present && !b.present;
    const Column &c = allColumns()[column];
    int order = 0;
    if (c.kind == CellKind::Text)
        order = a.text.compare(b.text, Qt::CaseInsensitive);
    else if (a.number != b.number)
        order = (a.number < b.number) == c.higherFirst ? 1 : -1;
    return reversed ? order > 0 : order < 0;
}

} // namespace budgetcolumns
