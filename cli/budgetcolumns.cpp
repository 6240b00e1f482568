// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/budgetcolumns.h"

#include "calc/levelbudget.h"
#include "calc/numfmt.h"
#include "cli/outputnames.h"

#include <algorithm>

namespace cli {

namespace {

// Positions of the fixed columns in allColumns(); they hold only while that vector is built in the
// same order. There are twelve entries first (0..11), then target (12) and unit (13), so the
// matching figures begin at 14.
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

// A level field's column is keyed and headed as the catalogue says.
Column fieldColumn(calc::Field f, bool higherFirst) {
    const calc::FieldDesign &d = calc::fieldDesign(f);
    return {QLatin1String(d.key), calc::columnHeader(d), CellKind::Number, higherFirst};
}

// A column built here needs no chain input, so shownColumns always keeps it. The one exception is
// a Preset part, which is dropped when there is no preset.
Column column(const char *key, const char *header, CellKind kind, bool higherFirst,
              ColumnPart part = ColumnPart::Microphone) {
    return {QLatin1String(key), QLatin1String(header), kind,
            higherFirst,        calc::kNeedsNothing,   part};
}

const std::vector<Column> &allColumns() {
    // Built once, on the first call, by the function-local static. The order of pushes fixes every
    // column's index, and cellsOf fills its cells by the same order.
    static const std::vector<Column> all = [] {
        using K = CellKind;
        std::vector<Column> v = {
            column(kNameKey, kNameKey, K::Text, false, ColumnPart::Preset),
            column(kKindKey, kKindKey, K::Text, false),
            fieldColumn(calc::Field::MicSens_dBu, true),
            fieldColumn(calc::Field::MicSens_dBFS, true),
            fieldColumn(calc::Field::MicNoise_dBSPL, false),
            fieldColumn(calc::Field::MicMaxLevel_dBSPL, true),
            column(kDynamicKey, kDynamicHeader, K::Number, true),
            column(kSnrKey, kSnrHeader, K::Number, true),
            column("mic_out_dbu", "mic out dBu", K::Number, true),
            column("mic_out_dbfs", "mic out dBFS", K::Number, true),
            column("amp_out_dbu", "amp out dBu", K::Number, true),
            column("amp_out_dbfs", "amp out dBFS", K::Number, true),
        };
        // Each microphone's target: dBu for an analog one without a
        // converter, dBFS otherwise.
        v.push_back({QStringLiteral("target"), QStringLiteral("target"), K::Number, true,
                     calc::kNeedsAnyChainInput, ColumnPart::Matching});
        // Index 13 (kTargetUnit). This is a text column holding the unit's name, so it is never
        // compared as a number.
        v.push_back({QStringLiteral("target_unit"), QStringLiteral("unit"), K::Text, false,
                     calc::kNeedsAnyChainInput, ColumnPart::Matching});
        // A figure flagged kNoColumn gets no column here. cellsOf skips it with the same test, so
        // its running index stays aligned with this vector.
        for (const calc::MatchingFigureInfo &f : calc::kMatchingFigureInfo)
            if (!(f.needs & calc::kNoColumn))
                v.push_back({QLatin1String(f.key), QLatin1String(f.header), K::Number,
                             f.higherIsBetter, f.needs, ColumnPart::Matching});
        // Every named figure becomes a text column, whatever its flags. cellsOf walks the same
        // table without skipping any.
        for (const calc::NamedFigureInfo &f : calc::kNamedFigureInfo)
            v.push_back({QLatin1String(f.key), QLatin1String(f.header), K::Text, false, f.needs,
                         ColumnPart::Matching});
        // A part clips below the source; JSON keeps it among the `columns`.
        v.push_back({QStringLiteral("clip"), QStringLiteral("clip"), K::Flag, false,
                     calc::kNeedsAnyChainInput, ColumnPart::Microphone});
        // The error flag must stay last, because cellsOf writes it at all.size() - 1 rather than
        // by key.
        v.push_back(column(kErrorKey, kErrorKey, K::Flag, false, ColumnPart::Preset));
        return v;
    }();
    return all;
}

// What a person comparing microphones asks, and the columns that answer it,
// in the order they stand in the text table: how the microphones compare
// among themselves, and how each meets the chain given.
constexpr const char *kMicrophoneAnswers[] = {kNameKey,      kKindKey,  "sens_dbu", "sens_dbfs",
                                              "noise_dbspl", "max_spl", kSnrKey,    kDynamicKey};
// Used by textColumns when the chain has any input given; kMicrophoneAnswers is used otherwise.
constexpr const char *kChainAnswers[] = {kNameKey,          "gain_used_db", "clip_spl",
                                         "clips_first",     "headroom_db",  "noise_floor_spl",
                                         "usable_range_db", "chain_snr_db", "clip"};

// Whether a field of `quantity` that serves `kind` was written by the load or
// entered after it.
bool givenAny(const calc::PresetLoad *load, const std::vector<InputStep> &inputs,
              calc::Quantity quantity, calc::MicKind kind) {
    // A field counts when its quantity is the one asked for and it serves the budget's kind. For
    // example, a dBFS sensitivity does not count for an analog microphone.
    const auto counts = [&](calc::Field f) {
        const calc::FieldDesign &d = calc::fieldDesign(f);
        return d.quantity == quantity && calc::servesKind(d.kind, kind);
    };
    // With a null load this loop finds nothing, and only the typed inputs can count.
    for (const calc::Field f : calc::allFields())
        if (load && load->wrote(f) && counts(f))
            return true;
    // Only Field steps count; the Analog and Digital steps change the kind but give no figure.
    for (const InputStep &step : inputs)
        if (step.kind == InputStep::Kind::Field && counts(step.field))
            return true;
    return false;
}

// The cell is always present, with the text the budget shows and its numeric value.
Cell field(const calc::LevelBudget &budget, calc::Field f) {
    return {true, budget.text(f), budget.value(f)};
}

} // namespace

calc::Given givenBy(const calc::PresetLoad *load, const std::vector<InputStep> &inputs,
                    const calc::LevelBudget &budget) {
    using Q = calc::Quantity;
    // A budget with neither kind checked reads as an analog one.
    const calc::MicKind kind =
        budget.kind() == calc::MicKind::Digital ? calc::MicKind::Digital : calc::MicKind::Analog;
    // Every quantity is judged for one kind, so a None budget is read as analog.
    const auto any = [&](Q quantity) { return givenAny(load, inputs, quantity, kind); };
    calc::Given g;
    g.sens = any(Q::Sensitivity);
    g.noise = any(Q::SelfNoise);
    // True whenever a preset was loaded, even one that wrote no field.
    g.preset = load != nullptr;
    // A section without a maximum level loads it as 0.
    g.maxLevel = any(Q::MaxLevel) && budget.state().MicParams.MicMaxLevel_dBSPL > 0;
    g.source = any(Q::Source);
    g.gain = any(Q::Gain);
    return g;
}

Matched matched(const calc::LevelBudget &budget, const calc::ChainInputs &chain,
                const calc::Given &given, calc::Numbers numbers) {
    // Each step feeds the next: the figures are made from the levels, and the findings from both.
    Matched m;
    m.mic = calc::micLevels(budget, given);
    m.figures = calc::matchingFigures(m.mic, chain);
    m.findings = calc::matchingFindings(m.figures, m.mic, chain, numbers);
    return m;
}

std::span<const Column> budgetColumns() {
    return allColumns();
}

// A linear search returning the first column whose key equals `key` exactly, case included.
std::optional<size_t> findBudgetColumn(const QString &key) {
    const std::vector<Column> &all = allColumns();
    for (size_t i = 0; i < all.size(); ++i)
        if (key == all[i].key)
            return i;
    return std::nullopt;
}

QStringList budgetColumnKeys() {
    QStringList keys;
    for (const Column &c : allColumns())
        keys << c.key;
    return keys;
}

QString budgetColumnNames() {
    return budgetColumnKeys().join(QStringLiteral(", "));
}

std::vector<size_t> shownColumns(const calc::ChainInputs &chain, bool preset) {
    // `met` is a bit mask of the needs the chain satisfies. A column shows when it needs nothing
    // or when any one of its bits is met. For example, a column needing EIN or max input shows
    // with EIN alone.
    const unsigned met = calc::chainNeedsMet(chain);
    std::vector<size_t> shown;
    const std::vector<Column> &all = allColumns();
    for (size_t i = 0; i < all.size(); ++i) {
        if (!preset && all[i].part == ColumnPart::Preset)
            continue;
        if (all[i].needs == calc::kNeedsNothing || (all[i].needs & met))
            shown.push_back(i);
    }
    return shown;
}

// Lists one option per need bit, joined by " or ", matching shownColumns' rule that any one need
// is enough.
QString whyHidden(size_t column) {
    const unsigned needs = allColumns()[column].needs;
    QStringList options;
    if (needs & calc::kNeedsAnyChainInput)
        options << QStringLiteral("an option of the preamp, the converter or the target");
    if (needs & calc::kNeedsEin)
        options << QStringLiteral("'--preamp-ein'");
    if (needs & calc::kNeedsMaxInput)
        options << QStringLiteral("'--preamp-max-input'")
                << QStringLiteral("'--preamp-max-output'");
    if (needs & calc::kNeedsMaxGain)
        options << QStringLiteral("'--preamp-max-gain'");
    if (needs & calc::kNeedsConverterNoise)
        options << QStringLiteral("'--converter-ref' with '--converter-dynamic-range'");
    return QStringLiteral("it needs ") + options.join(QStringLiteral(" or "));
}

std::vector<size_t> textColumns(const Invocation &inv) {
    // Shown is computed as if a preset were present, so the name and error columns are candidates
    // for the text table.
    const std::vector<size_t> shown = shownColumns(inv.chain, true);
    // "all" keeps every shown column in catalogue order, so any --sort column is already among
    // them.
    if (inv.columns && inv.columns->all)
        return shown;
    const auto isShown = [&](size_t c) {
        return std::find(shown.begin(), shown.end(), c) != shown.end();
    };
    std::vector<size_t> chosen;
    // Adds a column at most once. Unknown keys and hidden columns are dropped without a message.
    const auto add = [&](const QString &key) {
        const std::optional<size_t> c = findBudgetColumn(key);
        if (c && isShown(*c) && std::find(chosen.begin(), chosen.end(), *c) == chosen.end())
            chosen.push_back(*c);
    };
    // The order follows --columns: "snr_db" alone gives name, then SNR, while "snr_db,name" gives
    // SNR, then name.
    if (inv.columns) {
        // A row without its name says nothing.
        if (!inv.columns->keys.contains(QLatin1String(kNameKey)))
            add(QLatin1String(kNameKey));
        for (const QString &key : inv.columns->keys)
            add(key);
    } else if (inv.chain.anyGiven()) {
        for (const char *key : kChainAnswers)
            add(QLatin1String(key));
    } else {
        for (const char *key : kMicrophoneAnswers)
            add(QLatin1String(key));
    }
    // The sort column comes last, and only if it is not already chosen.
    if (inv.sort)
        add(inv.sort->column);
    return chosen;
}

Table shownTable(const std::vector<size_t> &shown) {
    Table table;
    for (const size_t c : shown)
        table.columns.push_back(allColumns()[c]);
    return table;
}

// `cells` must be the full vector from cellsOf, because the lookup is by catalogue index, not by
// position in `shown`.
TableRow shownRow(const std::vector<Cell> &cells, const std::vector<size_t> &shown) {
    TableRow row;
    row.cells.reserve(shown.size());
    for (const size_t c : shown)
        row.cells.push_back(cells[c]);
    return row;
}

std::vector<Cell> cellsOf(const calc::LevelBudget &budget, const calc::ChainInputs &chain,
                          const Matched &m, const calc::Given &given, const PresetCells *preset) {
    const std::vector<Column> &all = allColumns();
    // Every cell starts empty; only the figures known below are filled in, so nothing stale shows.
    std::vector<Cell> c(all.size());
    const calc::MicKind kind = budget.kind();
    const bool digital = kind == calc::MicKind::Digital;
    const calc::ProgramState &s = budget.state();
    const calc::MicLevels &mic = m.mic;
    const calc::MatchingFigures &f = m.figures;
    // Without a preset, the name and error cells stay empty.
    if (preset) {
        c[kName] = textCell(preset->name);
        c[all.size() - 1] = flagCell(preset->error);
    }
    c[kKind] = textCell(kindName(kind));
    if (mic.sens) {
        // The sensitivity and outputs go in the kind's unit column; the other unit's column stays
        // empty.
        c[digital ? kSensDbfs : kSensDbu] = field(budget, calc::sensitivityField(kind));
        if (mic.sourceSpl) {
            c[digital ? kMicOutDbfs : kMicOutDbu] = figureCell(calc::micOutLevel(s, kind));
            // The amplifier's output needs a gain, either typed in or worked out from the chain.
            if (given.gain || given.gainWorkedOut)
                c[digital ? kAmpOutDbfs : kAmpOutDbu] = figureCell(calc::ampOutLevel(s, kind));
        }
    }
    if (mic.maxSpl)
        c[kMaxSpl] = field(budget, calc::Field::MicMaxLevel_dBSPL);
    // The microphone's own noise, range and SNR, from the one self-noise.
    if (f.noise_spl)
        c[kNoiseDbspl] = figureCell(*f.noise_spl);
    if (f.dynamic_range_db)
        c[kDynamic] = figureCell(*f.dynamic_range_db);
    if (f.snr_db)
        c[kSnr] = figureCell(*f.snr_db);

    // A budget with no kind has no target unit, so both target cells stay empty.
    if (kind != calc::MicKind::None)
        if (const std::optional<double> target = calc::targetLevel(kind, chain)) {
            c[kTarget] = figureCell(*target);
            c[kTargetUnit] = textCell(calc::unitName(calc::targetUnit(kind, chain)));
        }
    // `col` advances once for each column allColumns made, filled or not. After both loops it
    // stands on the clip column.
    size_t col = kFirstMatching;
    for (const calc::MatchingFigureInfo &info : calc::kMatchingFigureInfo) {
        if (info.needs & calc::kNoColumn)
            continue;
        // Reads the figure through the pointer to member that the info table holds.
        if (const std::optional<double> &v = f.*info.figure)
            c[col] = figureCell(*v, info.decimals);
        ++col;
    }
    for (const calc::NamedFigureInfo &info : calc::kNamedFigureInfo) {
        if (const std::optional<QString> name = calc::namedFigure(f, info.figure))
            c[col] = textCell(*name);
        ++col;
    }
    // The clip flag is set only when the findings were checked and both the clip level and the
    // source level are known.
    if (m.findings.checked && f.clip_spl && mic.sourceSpl)
        c[col] = flagCell(m.findings.clips);
    return c;
}

SortKey sortKeyOf(size_t column, const std::vector<Cell> &cells) {
    // Looked up once; "clip" is always one of allColumns' keys.
    static const size_t clip = *findBudgetColumn(QStringLiteral("clip"));
    // A row clips when its clip cell is present and nonzero.
    SortKey key{cells[column], cells[clip].present && cells[clip].number != 0};
    // Numbers and flags order by their value alone.
    if (allColumns()[column].kind != CellKind::Text)
        key.cell.text = QString();
    return key;
}

bool sortsBefore(size_t column, bool reversed, const SortKey &keyA, const SortKey &keyB) {
    const Cell &a = keyA.cell;
    const Cell &b = keyB.cell;
    const Column &c = allColumns()[column];
    // For a matching number column, sortGroup orders rows before anything else, and `reversed`
    // does not change that grouping.
    if (c.part == ColumnPart::Matching && c.kind == CellKind::Number) {
        const int groupA = calc::sortGroup(a.present, keyA.clips);
        const int groupB = calc::sortGroup(b.present, keyB.clips);
        if (groupA != groupB)
            return groupA < groupB;
    }
    // Empty cells go after filled ones in either direction; two empty cells compare equal.
    if (!a.present || !b.present)
        return a.present && !b.present;
    int order = 0;
    if (c.kind == CellKind::Text)
        order = a.text.compare(b.text, Qt::CaseInsensitive);
    else if (a.number != b.number)
        order = (a.number < b.number) == c.higherFirst ? 1 : -1;
    // An order of 0 returns false both ways, so equal rows keep a strict weak ordering when
    // reversed.
    return reversed ? order > 0 : order < 0;
}

} // namespace cli
