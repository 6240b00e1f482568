// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The level budget without a window: what the thirteen level fields show, the
// microphone record and the program's other values, which kind of microphone
// is checked, and whether the change handlers are attached.
//
// One edit in, every change out: setText(field, T) is "this field's text is
// now T". It runs what a field's change event runs (the guard, the sender's
// branch, the sister writes in their order, the outputs, the electric range,
// the meter and the status line) and reports each change to the listener, in
// the order it happens, so a view (the window, the command line) can mirror it.
#include "calc/fieldcatalogue.h"
#include "calc/levelmodel.h"
#include "calc/presetderive.h"
#include "calc/readouts.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <utility>

namespace calc {

// What a field shows.
struct FieldState {
    QString text;
    int decimals = 0;
    bool isSigned = false;
    bool enabled = true;
};

// The electric (right) scale of the chart: its range and which of its label
// columns show.
struct ElectricScale {
    double minimum = 0;
    double maximum = 160;
    bool dbuLabels = true;
    bool milliVolts = true;
    bool dbv = true;
    bool dbfs = false;
    bool operator==(const ElectricScale &) const = default;
};

struct BudgetChange {
    enum What {
        FieldText,      // field's text
        FieldEnabled,   // field's enabled state
        Kind,           // which kind button is checked
        ElectricRange,  // the electric scale's range
        ElectricScales, // which electric label columns show
        ChartRefresh,   // the chart is to be repainted
        Meter,          // the bar meter's position
        StatusLine,     // the status line's text
    };
    What what;
    Field field = Field::SourceLevel_dBSPL; // for FieldText and FieldEnabled
    bool operator==(const BudgetChange &) const = default;
};

// What loading a preset did: what it derived, and which level fields it wrote
// (a field it did not write keeps its text).
struct PresetLoad {
    MicPresetView view;
    std::array<bool, kFieldCount> written{};
    bool wrote(Field f) const { return written[static_cast<size_t>(f)]; }
};

class LevelBudget {
public:
    using Listener = std::function<void(const BudgetChange &)>;

    // Every field at its design value, the record and values zero, "Analog
    // mic" checked, handlers attached. start() then runs the start-up.
    LevelBudget();

    // Receives every change as it happens; one listener.
    void setListener(Listener listener) { m_listener = std::move(listener); }

    // Fields.
    const FieldState &field(Field f) const { return m_fields[index(f)]; }
    const QString &text(Field f) const { return field(f).text; }
    // The shown text read as a number; empty or unreadable text reads 0.
    double value(Field f) const;
    // This field's text is now `text`. A different text is a change event:
    // it runs the recalculation with the field as sender, unless detached.
    void setText(Field f, const QString &text);
    // Writes `v` in the field's format (a change event as above).
    void setValue(Field f, double v);
    // The field loses the keyboard focus: a non-empty text is rewritten in
    // the field's format.
    void leaveField(Field f);
    // The text `v` shows as in field `f`.
    QString format(Field f, double v) const;

    // The kind buttons. checkKind is a button becoming checked (the other
    // clears); it runs the kind switch unless detached. None clears both and
    // runs nothing.
    MicKind kind() const { return m_kind; }
    void checkKind(MicKind kind);

    // The change handlers of twelve fields (all but the gain) and the two
    // kind buttons.
    bool handlersAttached() const { return m_attached; }
    void detachHandlers();
    void attachHandlers();

    // The start-up: the record from the fields, eight recalculations, then
    // the kind switch.
    void start();
    void loadRecordFromFields();
    // The recalculation; `sender` is the field just edited, or none.
    void recalculate(std::optional<Field> sender);
    // The kind switch: enabled fields, electric scales and range, then the
    // recalculation with no sender.
    void switchKind();
    // The name of the preset about to be loaded (PresetName).
    void setPresetName(const QString &name) { m_state.PresetName = name; }
    // Keeps `preset` as MicPreset and loads it into the record and the
    // fields, handlers detached; recalculates nothing.
    PresetLoad applyPreset(const TMicParams &preset);
    // A pick in the preset list: PresetName, the preset loaded, then the kind
    // switch, whose recalculation carries the preset's dynamic range and SNR
    // to the readouts.
    PresetLoad pickPreset(const QString &name, const TMicParams &preset);

    // The noise field last typed into, or the one holding the noise a preset
    // gave: the unit the self-noise was given in. The others only follow it.
    std::optional<Field> noiseGivenIn() const { return m_noiseGivenIn; }

    // Read only: every value changes through the operations above.
    const ProgramState &state() const { return m_state; }
    const ElectricScale &electricScale() const { return m_scale; }
    int meterPosition() const { return m_meter; }
    // Built when first read after the readouts changed, from the values they
    // changed with: a budget nobody shows does not write it out.
    const QString &statusLine() const;

private:
    static int index(Field f) { return static_cast<int>(f); }
    void notify(BudgetChange::What what, Field f = Field::SourceLevel_dBSPL);
    void setEnabled(Field f, bool enabled);
    void setElectricRange(double sensitivity);
    void runBranch(Field sender, double value);
    void updateReadouts();

    std::array<FieldState, kFieldCount> m_fields;
    ProgramState m_state;
    MicKind m_kind = MicKind::Analog;
    bool m_attached = true;
    std::optional<Field> m_noiseGivenIn;
    ElectricScale m_scale;
    int m_meter = -20;
    mutable QString m_statusLine;
    // What the status line is to show, until it is built.
    mutable std::optional<std::pair<ProgramState, MicKind>> m_statusFrom;
    Listener m_listener;
};

// Whether a field of `fieldKind` serves a microphone of `kind`: the kind
// switch enables it with that kind checked (with neither checked, only the
// fields of both kinds).
bool servesKind(FieldKind fieldKind, MicKind kind);

// The electric side of a kind: dBu for an analog microphone, dBFS for a
// digital one (and dBu while neither is checked).
QString levelUnit(MicKind kind);
Field sensitivityField(MicKind kind);
Field noiseField(MicKind kind);
// The microphone's and the amplifier's output at the source level in that unit.
double micOutLevel(const ProgramState &s, MicKind kind);
double ampOutLevel(const ProgramState &s, MicKind kind);

// Detaches the handlers for its lifetime and re-attaches them however the
// scope ends.
class DetachedHandlers {
public:
    explicit DetachedHandlers(LevelBudget &budget) : m_budget(budget) { m_budget.detachHandlers(); }
    ~DetachedHandlers() { m_budget.attachHandlers(); }
    DetachedHandlers(const DetachedHandlers &) = delete;
    DetachedHandlers &operator=(const DetachedHandlers &) = delete;

private:
    LevelBudget &m_budget;
};

} // namespace calc
