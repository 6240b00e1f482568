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
    kFirstMatching,
    kClip = kFirstMatching + std::size(kMatchingFigureInfo),
    kError,
    kColumnCount,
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
        for (const MatchingFigureInfo &f : kMatchingFigureInfo)
            v.push_back({QLatin1String(f.key), QLatin1String(f.header), K::Number, f.higherIsBetter,
                         f.needs, ColumnPart::Matching});
        v.push_back(column("clip", "clip", K::Flag, false));
        v.push_back(column(cli::kErrorKey, cli::kErrorKey, K::Flag, false, ColumnPart::Preset));
        return v;
    }();
    return all;
}

bool inputOf(Field f, std::initializer_list<Field> fields) {
    return std::find(fields.begin(), fields.end(), f) != fields.end();
}

// Any of `fields` written by the load or entered after it.
bool givenAny(const PresetLoad &load, const std::vector<cli::InputStep> &inputs,
              std::initializer_list<Field> fields) {
    for (const Field f : fields)
        if (load.wrote(f))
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

} // namespace

Given givenBy(const PresetLoad &load, const std::vector<cli::InputStep> &inputs,
              const LevelBudget &budget) {
    using F = Field;
    const MicKind kind = budget.kind();
    Given g;
    if (kind == MicKind::Digital) {
        g.sens = givenAny(load, inputs, {F::MicSens_dBFS});
        g.noise = givenAny(load, inputs, {F::MicNoise_dBFS, F::MicNoise_dBSPL});
    } else {
        g.sens = givenAny(load, inputs, {F::MicSens_mV, F::MicSens_dBu, F::MicSens_dBV});
        g.noise = givenAny(load, inputs,
                           {F::MicNoise_uV, F::MicNoise_dBu, F::MicNoise_dBV, F::MicNoise_dBSPL});
    }
    // A section without a maximum level loads it as 0.
    g.maxLevel = givenAny(load, inputs, {F::MicMaxLevel_dBSPL}) &&
                 budget.state().MicParams.MicMaxLevel_dBSPL > 0;
    return g;
}

MatchingFigures matching(const LevelBudget &budget, const ChainInputs &chain, const Given &given) {
    MicLevels mic = micLevels(budget);
    if (!given.sens)
        mic.out.reset();
    if (!given.sens || !given.maxLevel)
        mic.outMax.reset();
    if (!given.noise)
        mic.noise.reset();
    return matchingFigures(mic, chain);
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
        if ((all[i].needs & met) == all[i].needs)
            shown.push_back(i);
    }
    return shown;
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

std::vector<Cell> cellsOf(const LevelBudget &budget, const ChainInputs &chain, const Given &given,
                          const PresetCells *preset) {
    std::vector<Cell> c(kColumnCount);
    const MicKind kind = budget.kind();
    const bool digital = kind == MicKind::Digital;
    const ProgramState &s = budget.state();
    if (preset) {
        c[kName] = cli::textCell(preset->name);
        c[kError] = cli::flagCell(preset->error);
    }
    c[kKind] = cli::textCell(cli::kindName(kind));
    if (given.sens && kind != MicKind::None) {
        c[digital ? kSensDbfs : kSensDbu] = field(budget, sensitivityField(kind));
        c[digital ? kMicOutDbfs : kMicOutDbu] = oneDecimal(micOutLevel(s, kind));
        c[digital ? kAmpOutDbfs : kAmpOutDbu] = oneDecimal(ampOutLevel(s, kind));
    }
    if (given.noise)
        c[kNoiseDbspl] = field(budget, Field::MicNoise_dBSPL);
    if (given.maxLevel)
        c[kMaxSpl] = field(budget, Field::MicMaxLevel_dBSPL);
    // The dynamic range of an analog microphone rests on its maximum level;
    // a digital one's may come from its noise in dBFS alone.
    if (given.noise && (digital || given.maxLevel))
        c[kDynamic] = oneDecimal(s.MicParams.MicDynamic_dB);
    if (given.noise && (!digital || given.sens))
        c[kSnr] = oneDecimal(s.MicParams.MicSNR_dB);

    const MatchingFigures f = matching(budget, chain, given);
    for (size_t i = 0; i < std::size(kMatchingFigureInfo); ++i)
        if (const std::optional<double> &v = f.*kMatchingFigureInfo[i].figure)
            c[kFirstMatching + i] = oneDecimal(*v);
    // The source clips the converter; the headroom at the maximum level has a
    // column of its own.
    if (f.converter_headroom_db)
        c[kClip] = cli::flagCell(f.clipsAtSource());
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
