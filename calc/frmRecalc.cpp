// The recalculation that runs on every edit of a level field.
#include "app/frmMain.h"
#include "calc/numfmt.h"
#include "chart/levelchart.h"
#include "widgets/actionbinding.h"
#include "widgets/spinfield.h"

namespace {

// Re-attaches the handlers however the run ends.
struct ReattachOnExit {
    // The form whose AttachEditHandlers runs when the guard dies; the guard lives only inside one
    // block of seMicMaxLevel_dBSPLChange, so the form outlives it.
    TfmMain *form;
    // Runs however the guarded block is left, by its end or by an exception, so the level fields
    // are not left without their change handlers.
    ~ReattachOnExit() { form->AttachEditHandlers(); }
};

} // namespace

// Clears the change handler of every level field except the gain, and the click handlers of both
// kind buttons; the gain field keeps its handler throughout a recalculation.
void TfmMain::DetachEditHandlers() {
    for (SpinField *f : levelFields())
        if (f != seAmpGain_dB)
            f->setOnChange(nullptr);
    rbMicAnalog->setOnClick(nullptr);
    rbMicDigital->setOnClick(nullptr);
}

// Puts back the same set DetachEditHandlers cleared: the recalculation handler on every level
// field but the gain, and the kind handler on both buttons.
void TfmMain::AttachEditHandlers() {
    for (SpinField *f : levelFields())
        if (f != seAmpGain_dB)
            f->setOnChange(recalcHandler());
    rbMicAnalog->setOnClick(kindHandler());
    rbMicDigital->setOnClick(kindHandler());
}

// Worked example: a sensitivity of -40 gives a top of 26 and a bottom of -134, so the axis always
// spans 160 and moves with the sensitivity.
void TfmMain::SetElectricRange(double sensitivity) {
    // Both ends are set together, so no sensitivity can make the axis refuse.
    const double top = conv::finiteLevel(sensitivity + 66);
    Chart1->RightAxis.setMinMax(top - 160, top);
}

// Change handler shared by the level fields: Sender picks the branch that rewrites the edited
// field's sister units. A Sender that is not a SpinField matches no branch and still recomputes
// the outputs, the range and the readouts.
void TfmMain::seMicMaxLevel_dBSPLChange(QObject *Sender) {
    auto *senderField = qobject_cast<SpinField *>(Sender);
    // An emptied field is an edit in progress: nothing is recomputed until it holds text again.
    if (senderField && senderField->text().isEmpty())
        return;

    // The maximum level is read on every run, whichever field sent, because the noise branches
    // derive MicNoise_dBSPL from it.
    TMicParams &m = state.MicParams;
    m.MicMaxLevel_dBSPL = seMicMaxLevel_dBSPL->value();

    // Detached before the sister writes below, so those writes run with no change handler on the
    // fields they write.
    DetachEditHandlers();
    {
        // Attaches again at the end of this block, before the chart and readouts are refreshed.
        ReattachOnExit reattach{this};
        // Read once from the sender; 0 when Sender is not a SpinField, and then no branch uses it.
        const double value = senderField ? senderField->value() : 0.0;

        if (Sender == seMicSens_mV) {
            // Worked example: 12.5 mV gives MicSens_V 0.0125 before the dB conversions.
            m.MicSens_V = value / 1000;
            m.MicSens_dBu = conv::voltsToDbu(m.MicSens_V);
            // A sensitivity of no voltage has no level in either unit.
            m.MicSens_dBV = m.MicSens_V > 0 ? conv::dbuToDbv(m.MicSens_dBu) : kMissingLevel;
            seMicSens_dBu->setValue(m.MicSens_dBu);
            seMicSens_dBV->setValue(m.MicSens_dBV);
        } else if (Sender == seMicSens_dBu) {
            m.MicSens_dBu = value;
            m.MicSens_dBV = conv::dbuToDbv(m.MicSens_dBu);
            m.MicSens_V = conv::dbuToVolts(m.MicSens_dBu);
            seMicSens_mV->setValue(conv::finiteLinear(m.MicSens_V * 1000));
            seMicSens_dBV->setValue(m.MicSens_dBV);
        } else if (Sender == seMicSens_dBV) {
            m.MicSens_dBV = value;
            m.MicSens_dBu = conv::dbvToDbu(m.MicSens_dBV);
            m.MicSens_V = conv::dbuToVolts(m.MicSens_dBu);
            // Unlike the dBu branch, the millivolt figure derived from dBV passes through
            // roundHalfEven before it is written.
            seMicSens_mV->setValue(numfmt::roundHalfEven(conv::finiteLinear(m.MicSens_V * 1000)));
            seMicSens_dBu->setValue(m.MicSens_dBu);
        } else if (Sender == seMicSens_dBFS) {
            // A dBFS sensitivity has no sister field: only the record changes here.
            m.MicSens_dBFS = value;
        } else if (Sender == seMicNoise_uV) {
            m.MicNoise_V = value / 1000000;
            m.MicNoise_dBu = conv::voltsToDbu(m.MicNoise_V);
            m.MicNoise_dBV = m.MicNoise_V > 0 ? conv::dbuToDbv(m.MicNoise_dBu) : kMissingLevel;
            // The dB SPL noise comes from the maximum level less MicDynamic_dB, not from the
            // voltage just typed.
            m.MicNoise_dBSPL = conv::finiteLinear(m.MicMaxLevel_dBSPL - m.MicDynamic_dB);
            seMicNoise_dBu->setValue(m.MicNoise_dBu);
            seMicNoise_dBV->setValue(m.MicNoise_dBV);
            seMicNoise_dBSPL->setValue(m.MicNoise_dBSPL);
        } else if (Sender == seMicNoise_dBu || Sender == seMicNoise_dBV) {
            if (Sender == seMicNoise_dBu) {
                m.MicNoise_dBu = value;
                m.MicNoise_dBV = conv::dbuToDbv(m.MicNoise_dBu);
            } else {
                m.MicNoise_dBV = value;
                m.MicNoise_dBu = conv::dbvToDbu(m.MicNoise_dBV);
            }
            m.MicNoise_V = conv::dbuToVolts(m.MicNoise_dBu);
            m.MicNoise_dBSPL = conv::finiteLinear(m.MicMaxLevel_dBSPL - m.MicDynamic_dB);
            seMicNoise_uV->setValue(conv::finiteLinear(m.MicNoise_V * 1000000));
            if (Sender == seMicNoise_dBu)
                seMicNoise_dBV->setValue(m.MicNoise_dBV);
            else
                seMicNoise_dBu->setValue(m.MicNoise_dBu);
            seMicNoise_dBSPL->setValue(m.MicNoise_dBSPL);
        } else if (Sender == seMicNoise_dBFS) {
            // Only the record's dBFS noise and the SPL figure change; the other noise units keep
            // their values.
            m.MicNoise_dBFS = value;
            m.MicNoise_dBSPL = conv::finiteLinear(m.MicMaxLevel_dBSPL - m.MicDynamic_dB);
            seMicNoise_dBSPL->setValue(m.MicNoise_dBSPL);
        } else if (Sender == seMicNoise_dBSPL) {
            m.MicNoise_dBSPL = value;
            // Worked example: a noise of 14 dB SPL gives an SNR of 94 - 14 = 80 dB, so a -40 dBu
            // sensitivity gives a noise of -120 dBu; the dBFS noise follows the same way from the
            // dBFS sensitivity.
            m.MicSNR_dB = conv::finiteLinear(94 - m.MicNoise_dBSPL);
            m.MicNoise_dBu = conv::finiteLevel(m.MicSens_dBu - m.MicSNR_dB);
            m.MicNoise_dBV = conv::dbuToDbv(m.MicNoise_dBu);
            m.MicNoise_dBFS = conv::finiteLevel(m.MicSens_dBFS - m.MicSNR_dB);
            m.MicNoise_V = conv::dbuToVolts(m.MicNoise_dBu);
            seMicNoise_uV->setValue(conv::finiteLinear(m.MicNoise_V * 1000000));
            seMicNoise_dBu->setValue(m.MicNoise_dBu);
            seMicNoise_dBV->setValue(m.MicNoise_dBV);
            seMicNoise_dBFS->setValue(m.MicNoise_dBFS);
        } else if (Sender == seSourceLevel_dBSPL) {
            // A source edit moves only the SPL and pascal pair; the outputs below read the new SPL
            // from the record.
            state.SourceLevel_dBSPL = value;
            state.SourceLevel_Pa = conv::dbsplToPa(state.SourceLevel_dBSPL);
            seSourceLevel_Pa->setValue(state.SourceLevel_Pa);
        } else if (Sender == seSourceLevel_Pa) {
            state.SourceLevel_Pa = value;
            state.SourceLevel_dBSPL = conv::paToDbspl(state.SourceLevel_Pa);
            seSourceLevel_dBSPL->setValue(state.SourceLevel_dBSPL);
        }

        // Outputs read the edits as they now show, not the record.
        const double spl = state.SourceLevel_dBSPL;
        m.MicOut_dBu = conv::outputLevel(seMicSens_dBu->value(), spl);
        m.MicOut_dBV = conv::outputLevel(seMicSens_dBV->value(), spl);
        m.MicOut_dBFS = conv::outputLevel(seMicSens_dBFS->value(), spl);
        // The output voltage is the sensitivity voltage scaled by the same dB step the dBu output
        // took from the dBu sensitivity.
        m.MicOut_V = conv::scaleVolts(m.MicSens_V, m.MicOut_dBu - m.MicSens_dBu);
        // The gain is read from its field on every run; that field is never detached here.
        state.AmpGain_dB = seAmpGain_dB->value();
        // Worked example: a microphone output of -34 dBu with 40 dB of gain gives an amplifier
        // output of 6 dBu.
        state.AmpOut_dBu = conv::finiteLevel(m.MicOut_dBu + state.AmpGain_dB);
        state.AmpOut_dBV = conv::finiteLevel(m.MicOut_dBV + state.AmpGain_dB);
        state.AmpOut_dBFS = conv::finiteLevel(m.MicOut_dBFS + state.AmpGain_dB);
        state.AmpOut_V =
            conv::scaleVolts(m.MicSens_V, m.MicOut_dBu - m.MicSens_dBu + state.AmpGain_dB);

        // The axis follows the kind checked, from the field's sensitivity; with neither button
        // checked the range and the record's sensitivities stay as they are.
        if (rbMicAnalog->isChecked()) {
            m.MicSens_dBu = seMicSens_dBu->value();
            SetElectricRange(m.MicSens_dBu);
        } else if (rbMicDigital->isChecked()) {
            m.MicSens_dBFS = seMicSens_dBFS->value();
            SetElectricRange(m.MicSens_dBFS);
        }
    }

    // Runs after the guard's block, so the handlers are attached again when the chart and readouts
    // redraw; Sender is passed on to RefreshChart.
    RefreshChart(Sender);
    UpdateLevelMeter();
    UpdateStatusLine();
}
