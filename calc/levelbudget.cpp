// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/levelbudget.h"

#include "calc/numfmt.h"

#include <cmath>

namespace calc {

// Gives each field its catalogue design: decimals, sign, and the design value written as text in
// those decimals. Nothing is recalculated and no change is reported here.
LevelBudget::LevelBudget() {
    for (Field f : allFields()) {
        const FieldDesign &d = fieldDesign(f);
        FieldState &s = m_fields[index(f)];
        s.decimals = d.decimals;
        s.isSigned = d.isSigned;
        s.text = numfmt::fieldText(d.value, d.decimals);
    }
}

// Reports one change to the single listener, if one is set; the field defaults to
// SourceLevel_dBSPL for the kinds of change that carry none.
void LevelBudget::notify(BudgetChange::What what, Field f) {
    if (m_listener)
        m_listener(BudgetChange{what, f});
}

double LevelBudget::value(Field f) const {
    return numfmt::valueOf(text(f));
}

QString LevelBudget::format(Field f, double v) const {
    return numfmt::fieldText(v, field(f).decimals);
}

// An equal text is no change: it neither notifies nor recalculates. A changed text is reported
// before the recalculation it starts, so the listener sees the field's text first.
void LevelBudget::setText(Field f, const QString &text) {
    FieldState &s = m_fields[index(f)];
    if (s.text == text)
        return;
    s.text = text;
    notify(BudgetChange::FieldText, f);
    // The gain keeps its handler while the others are detached.
    if (m_attached || f == Field::AmpGain_dB)
        recalculate(f);
}

// Goes through the field's format, so a value whose formatted text equals the shown text changes
// nothing.
void LevelBudget::setValue(Field f, double v) {
    setText(f, format(f, v));
}

// An empty field is left empty; otherwise the text is rewritten in the field's format, which is a
// change event only when that differs from what was typed.
void LevelBudget::leaveField(Field f) {
    if (!text(f).isEmpty())
        setValue(f, value(f));
}

// Reports only real changes, so the kind switch can set every field on each run without repeating
// reports.
void LevelBudget::setEnabled(Field f, bool enabled) {
    FieldState &s = m_fields[index(f)];
    if (s.enabled == enabled)
        return;
    s.enabled = enabled;
    notify(BudgetChange::FieldEnabled, f);
}

// Checking the kind already checked does nothing. The Kind change is reported even while detached;
// only the kind switch waits on the handlers.
void LevelBudget::checkKind(MicKind kind) {
    if (kind == m_kind)
        return;
    m_kind = kind;
    notify(BudgetChange::Kind);
    // Clearing a button fires nothing.
    if (kind != MicKind::None && m_attached)
        switchKind();
}

// A single flag, not a count, read by setText and checkKind: whichever DetachedHandlers ends first
// attaches again.
void LevelBudget::detachHandlers() {
    m_attached = false;
}

void LevelBudget::attachHandlers() {
    m_attached = true;
}

// Worked example: a sensitivity of -40 gives top 26 and bottom -134. The change is reported only
// when either end moves.
void LevelBudget::setElectricRange(double sensitivity) {
    // Both ends are set together, so no sensitivity leaves the axis inverted.
    const double top = conv::finiteLevel(sensitivity + 66);
    const double bottom = top - 160;
    if (bottom == m_scale.minimum && top == m_scale.maximum)
        return;
    m_scale.minimum = bottom;
    m_scale.maximum = top;
    notify(BudgetChange::ElectricRange);
}

// Reads each sensitivity and noise unit from its own field, without deriving one from another; the
// mV and µV fields are scaled to volts, so 12.5 mV gives 0.0125 V.
void LevelBudget::loadRecordFromFields() {
    TMicParams &p = m_state.MicParams;
    p.MicSens_V = value(Field::MicSens_mV) / 1000;
    p.MicSens_dBu = value(Field::MicSens_dBu);
    p.MicSens_dBV = value(Field::MicSens_dBV);
    p.MicSens_dBFS = value(Field::MicSens_dBFS);
    p.MicNoise_V = value(Field::MicNoise_uV) / 1000000;
    p.MicNoise_dBu = value(Field::MicNoise_dBu);
    p.MicNoise_dBV = value(Field::MicNoise_dBV);
    p.MicNoise_dBFS = value(Field::MicNoise_dBFS);
    p.MicNoise_dBSPL = value(Field::MicNoise_dBSPL);
}

// The record is loaded first, so branches that read other record figures, such as the SPL noise's
// use of the sensitivities, see the fields. A sender with an empty text is skipped by recalculate.
// The millivolt, microvolt, pascal, SPL noise and gain fields are never senders here and change
// only as sisters. The kind switch ends with one more recalculation without a sender.
void LevelBudget::start() {
    loadRecordFromFields();
    for (Field sender : {Field::MicMaxLevel_dBSPL, Field::SourceLevel_dBSPL, Field::MicSens_dBV,
                         Field::MicSens_dBu, Field::MicSens_dBFS, Field::MicNoise_dBV,
                         Field::MicNoise_dBu, Field::MicNoise_dBFS})
        recalculate(sender);
    switchKind();
}

// Sets the record from the sender's value and writes its sister fields. It is called from
// recalculate inside the detached scope, so those writes report FieldText but start no
// recalculation; the gain, which would, is never written here. A self-noise sender becomes
// noiseGivenIn.
void LevelBudget::runBranch(Field sender, double value) {
    TMicParams &m = m_state.MicParams;
    ProgramState &s = m_state;
    if (fieldDesign(sender).quantity == Quantity::SelfNoise)
        m_noiseGivenIn = sender;
    switch (sender) {
    case Field::MicSens_mV:
        m.MicSens_V = value / 1000;
        m.MicSens_dBu = conv::voltsToDbu(m.MicSens_V);
        // A sensitivity of no voltage has no level in either unit.
        m.MicSens_dBV = m.MicSens_V > 0 ? conv::dbuToDbv(m.MicSens_dBu) : kMissingLevel;
        setValue(Field::MicSens_dBu, m.MicSens_dBu);
        setValue(Field::MicSens_dBV, m.MicSens_dBV);
        break;
    case Field::MicSens_dBu:
        m.MicSens_dBu = value;
        m.MicSens_dBV = conv::dbuToDbv(m.MicSens_dBu);
        m.MicSens_V = conv::dbuToVolts(m.MicSens_dBu);
        setValue(Field::MicSens_mV, conv::finiteLinear(m.MicSens_V * 1000));
        setValue(Field::MicSens_dBV, m.MicSens_dBV);
        break;
    case Field::MicSens_dBV:
        m.MicSens_dBV = value;
        m.MicSens_dBu = conv::dbvToDbu(m.MicSens_dBV);
        m.MicSens_V = conv::dbuToVolts(m.MicSens_dBu);
        // As in the window's handler, only the millivolt figure derived from dBV is rounded half
        // to even.
        setValue(Field::MicSens_mV, numfmt::roundHalfEven(conv::finiteLinear(m.MicSens_V * 1000)));
        setValue(Field::MicSens_dBu, m.MicSens_dBu);
        break;
    case Field::MicSens_dBFS:
        m.MicSens_dBFS = value;
        break;
    case Field::MicNoise_uV:
        m.MicNoise_V = value / 1000000;
        m.MicNoise_dBu = conv::voltsToDbu(m.MicNoise_V);
        m.MicNoise_dBV = m.MicNoise_V > 0 ? conv::dbuToDbv(m.MicNoise_dBu) : kMissingLevel;
        // The SPL noise comes from the maximum level less MicDynamic_dB, not from the voltage just
        // typed.
        m.MicNoise_dBSPL = conv::finiteLinear(m.MicMaxLevel_dBSPL - m.MicDynamic_dB);
        setValue(Field::MicNoise_dBu, m.MicNoise_dBu);
        setValue(Field::MicNoise_dBV, m.MicNoise_dBV);
        setValue(Field::MicNoise_dBSPL, m.MicNoise_dBSPL);
        break;
    case Field::MicNoise_dBu:
    case Field::MicNoise_dBV: {
        const bool dbu = sender == Field::MicNoise_dBu;
        if (dbu) {
            m.MicNoise_dBu = value;
            m.MicNoise_dBV = conv::dbuToDbv(m.MicNoise_dBu);
        } else {
            m.MicNoise_dBV = value;
            m.MicNoise_dBu = conv::dbvToDbu(m.MicNoise_dBV);
        }
        m.MicNoise_V = conv::dbuToVolts(m.MicNoise_dBu);
        m.MicNoise_dBSPL = conv::finiteLinear(m.MicMaxLevel_dBSPL - m.MicDynamic_dB);
        setValue(Field::MicNoise_uV, conv::finiteLinear(m.MicNoise_V * 1000000));
        if (dbu)
            setValue(Field::MicNoise_dBV, m.MicNoise_dBV);
        else
            setValue(Field::MicNoise_dBu, m.MicNoise_dBu);
        setValue(Field::MicNoise_dBSPL, m.MicNoise_dBSPL);
        break;
    }
    case Field::MicNoise_dBFS:
        m.MicNoise_dBFS = value;
        m.MicNoise_dBSPL = conv::finiteLinear(m.MicMaxLevel_dBSPL - m.MicDynamic_dB);
        setValue(Field::MicNoise_dBSPL, m.MicNoise_dBSPL);
        break;
    case Field::MicNoise_dBSPL:
        m.MicNoise_dBSPL = value;
        // The SPL noise sets the SNR, and the SNR sets the dBu and dBFS noise from whatever
        // sensitivities the record holds at this point.
        m.MicSNR_dB = conv::finiteLinear(conv::snrOfNoiseSpl(m.MicNoise_dBSPL));
        m.MicNoise_dBu = conv::finiteLevel(conv::noiseOfSnr(m.MicSens_dBu, m.MicSNR_dB));
        m.MicNoise_dBV = conv::dbuToDbv(m.MicNoise_dBu);
        m.MicNoise_dBFS = conv::finiteLevel(conv::noiseOfSnr(m.MicSens_dBFS, m.MicSNR_dB));
        m.MicNoise_V = conv::dbuToVolts(m.MicNoise_dBu);
        setValue(Field::MicNoise_uV, conv::finiteLinear(m.MicNoise_V * 1000000));
        setValue(Field::MicNoise_dBu, m.MicNoise_dBu);
        setValue(Field::MicNoise_dBV, m.MicNoise_dBV);
        setValue(Field::MicNoise_dBFS, m.MicNoise_dBFS);
        break;
    case Field::SourceLevel_dBSPL:
        s.SourceLevel_dBSPL = value;
        s.SourceLevel_Pa = conv::dbsplToPa(s.SourceLevel_dBSPL);
        setValue(Field::SourceLevel_Pa, s.SourceLevel_Pa);
        break;
    case Field::SourceLevel_Pa:
        s.SourceLevel_Pa = value;
        s.SourceLevel_dBSPL = conv::paToDbspl(s.SourceLevel_Pa);
        setValue(Field::SourceLevel_dBSPL, s.SourceLevel_dBSPL);
        break;
    case Field::MicMaxLevel_dBSPL:
    case Field::AmpGain_dB:
        // No sister units.
        break;
    }
}

// An emptied sender is an edit in progress: nothing is recomputed, not even the readouts. With no
// sender, only the outputs, the range and the readouts are redone.
void LevelBudget::recalculate(std::optional<Field> sender) {
    if (sender && text(*sender).isEmpty())
        return;

    TMicParams &m = m_state.MicParams;
    ProgramState &s = m_state;
    // Read before the branch, because the noise branches derive the SPL noise from it.
    m.MicMaxLevel_dBSPL = value(Field::MicMaxLevel_dBSPL);
    {
        // Detached for the branch and the outputs, so the sister writes stay inside this run;
        // attached again before the chart refresh and readouts are reported.
        DetachedHandlers detached(*this);
        if (sender)
            runBranch(*sender, value(*sender));

        // Outputs read the fields as they now show, not the record.
        const double spl = s.SourceLevel_dBSPL;
        m.MicOut_dBu = conv::outputLevel(value(Field::MicSens_dBu), spl);
        m.MicOut_dBV = conv::outputLevel(value(Field::MicSens_dBV), spl);
        m.MicOut_dBFS = conv::outputLevel(value(Field::MicSens_dBFS), spl);
        m.MicOut_V = conv::scaleVolts(m.MicSens_V, m.MicOut_dBu - m.MicSens_dBu);
        s.AmpGain_dB = value(Field::AmpGain_dB);
        // Worked example: a microphone output of -34 dBu with 40 dB of gain gives 6 dBu at the
        // amplifier.
        s.AmpOut_dBu = conv::finiteLevel(m.MicOut_dBu + s.AmpGain_dB);
        s.AmpOut_dBV = conv::finiteLevel(m.MicOut_dBV + s.AmpGain_dB);
        s.AmpOut_dBFS = conv::finiteLevel(m.MicOut_dBFS + s.AmpGain_dB);
        s.AmpOut_V = conv::scaleVolts(m.MicSens_V, m.MicOut_dBu - m.MicSens_dBu + s.AmpGain_dB);

        // With MicKind::None the range and the record's sensitivities are left as they are.
        if (m_kind == MicKind::Analog) {
            m.MicSens_dBu = value(Field::MicSens_dBu);
            setElectricRange(m.MicSens_dBu);
        } else if (m_kind == MicKind::Digital) {
            m.MicSens_dBFS = value(Field::MicSens_dBFS);
            setElectricRange(m.MicSens_dBFS);
        }
    }
    // Reported once the handlers are attached again, followed by Meter and StatusLine, in that
    // order.
    notify(BudgetChange::ChartRefresh);
    updateReadouts();
}

// The status line is not built here: a copy of the state and kind is kept, and a later
// recalculation replaces a copy nobody read, so only the last one is built.
void LevelBudget::updateReadouts() {
    m_meter = LevelMeterPosition(m_state.MicParams.MicOut_dBu);
    notify(BudgetChange::Meter);
    m_statusFrom.emplace(m_state, m_kind);
    notify(BudgetChange::StatusLine);
}

// Const, but fills the mutable cache: the first read after updateReadouts builds the text and
// drops the pending copy. Later reads return the cached text; before any recalculation it is
// empty.
const QString &LevelBudget::statusLine() const {
    if (m_statusFrom) {
        m_statusLine = BuildStatusLine(m_statusFrom->first, m_statusFrom->second);
        m_statusFrom.reset();
    }
    return m_statusLine;
}

// Each catalogue field is enabled or disabled for the checked kind. The label columns are dBu, mV
// and dBV for analog and dBFS for digital, and none with neither kind checked.
void LevelBudget::switchKind() {
    const bool analog = m_kind == MicKind::Analog;
    const bool digital = m_kind == MicKind::Digital;
    for (const FieldDesign &d : fieldCatalogue())
        setEnabled(d.field, servesKind(d.kind, m_kind));

    // Compared on a copy, so ElectricScales is reported only when a column changes; the range is
    // carried over unchanged.
    ElectricScale scales = m_scale;
    scales.dbuLabels = analog;
    scales.milliVolts = analog;
    scales.dbv = analog;
    scales.dbfs = digital;
    if (!(scales == m_scale)) {
        m_scale = scales;
        notify(BudgetChange::ElectricScales);
    }

    // The record's sensitivity here; the recalculation then takes the field's.
    if (analog)
        setElectricRange(m_state.MicParams.MicSens_dBu);
    else if (digital)
        setElectricRange(m_state.MicParams.MicSens_dBFS);

    // Ends with a recalculation without a sender, which reads the sensitivity from the field and
    // reports the readouts.
    recalculate(std::nullopt);
}

// The guard keeps every write below from recalculating and makes checkKind skip the kind switch;
// pickPreset runs that switch afterwards. The record is cleared first, so figures the preset lacks
// read as missing rather than as the previous microphone's.
PresetLoad LevelBudget::applyPreset(const TMicParams &preset) {
    DetachedHandlers detached(*this);
    m_state.MicPreset = preset;
    TMicParams &m = m_state.MicParams;
    ClearMicParams(m);
    PresetLoad load;
    load.view = ApplyMicPreset(m_state.MicPreset, m);
    const MicPresetView &view = load.view;
    const auto write = [&](Field f, double v) {
        load.written[static_cast<size_t>(f)] = true;
        setValue(f, v);
    };
    // Truncated toward zero: 135.7 is written as 135. The digital sensitivity is truncated the
    // same way; the other figures are written as derived.
    write(Field::MicMaxLevel_dBSPL, std::trunc(m.MicMaxLevel_dBSPL));
    // Reset, so a preset without noise leaves no unit; with noise, it is the SPL field or the
    // kind's own noise field (dBFS or dBu).
    m_noiseGivenIn.reset();
    if (view.noiseWritten)
        m_noiseGivenIn = view.noiseInSpl
                             ? Field::MicNoise_dBSPL
                             : noiseField(view.digital ? MicKind::Digital : MicKind::Analog);
    // Only the fields the kind uses are written; the others keep their old text, as
    // PresetLoad.written records.
    if (view.digital) {
        checkKind(MicKind::Digital);
        write(Field::MicSens_dBFS, std::trunc(m.MicSens_dBFS));
        if (view.noiseWritten) {
            write(Field::MicNoise_dBFS, m.MicNoise_dBFS);
            write(Field::MicNoise_dBSPL, m.MicNoise_dBSPL);
        }
    } else {
        checkKind(MicKind::Analog);
        if (view.sensitivityWritten) {
            write(Field::MicSens_mV, conv::finiteLinear(m.MicSens_V * 1000));
            write(Field::MicSens_dBu, m.MicSens_dBu);
            write(Field::MicSens_dBV, m.MicSens_dBV);
        }
        if (view.noiseWritten) {
            write(Field::MicNoise_dBu, m.MicNoise_dBu);
            write(Field::MicNoise_dBV, m.MicNoise_dBV);
            write(Field::MicNoise_uV, conv::finiteLinear(m.MicNoise_V * 1000000));
            write(Field::MicNoise_dBSPL, m.MicNoise_dBSPL);
        }
    }
    return load;
}

// Order: the name, then the load with its recalculation suppressed, then the kind switch, which
// runs the one recalculation.
PresetLoad LevelBudget::pickPreset(const QString &name, const TMicParams &preset) {
    setPresetName(name);
    const PresetLoad load = applyPreset(preset);
    switchKind();
    return load;
}

// Fields of both kinds serve any kind, None included; analog and digital fields serve only their
// own kind.
bool servesKind(FieldKind fieldKind, MicKind kind) {
    switch (fieldKind) {
    case FieldKind::Analog:
        return kind == MicKind::Analog;
    case FieldKind::Digital:
        return kind == MicKind::Digital;
    case FieldKind::Both:
        break;
    }
    return true;
}

// MicKind::None is read as not digital, so it gets the same unit as Analog.
QString levelUnit(MicKind kind) {
    return unitName(levelUnitOf(kind == MicKind::Digital));
}

// MicKind::None gets the analog dBu field.
Field sensitivityField(MicKind kind) {
    return kind == MicKind::Digital ? Field::MicSens_dBFS : Field::MicSens_dBu;
}

Field noiseField(MicKind kind) {
    return kind == MicKind::Digital ? Field::MicNoise_dBFS : Field::MicNoise_dBu;
}

// MicKind::None gets the analog dBu output.
double micOutLevel(const ProgramState &s, MicKind kind) {
    return kind == MicKind::Digital ? s.MicParams.MicOut_dBFS : s.MicParams.MicOut_dBu;
}

double ampOutLevel(const ProgramState &s, MicKind kind) {
    return kind == MicKind::Digital ? s.AmpOut_dBFS : s.AmpOut_dBu;
}

} // namespace calc
