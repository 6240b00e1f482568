// The switch between an analog and a digital microphone.
#include "app/frmMain.h"
#include "chart/levelchart.h"
#include "widgets/actionbinding.h"
#include "widgets/spinfield.h"

// Each field is enabled for its own kind, with the dB SPL noise enabled for both. The right axis's
// first two sub-axes are shown for analog and the third for digital. The electric range follows
// the dBu or dBFS sensitivity; with neither button checked it is left unchanged.
void TfmMain::rbMicAnalogClick(QObject *) {
    const bool analog = rbMicAnalog->isChecked();
    const bool digital = rbMicDigital->isChecked();

    seMicSens_mV->setEnabled(analog);
    seMicSens_dBu->setEnabled(analog);
    seMicSens_dBV->setEnabled(analog);
    seMicSens_dBFS->setEnabled(digital);
    seMicNoise_uV->setEnabled(analog);
    seMicNoise_dBu->setEnabled(analog);
    seMicNoise_dBV->setEnabled(analog);
    seMicNoise_dBFS->setEnabled(digital);
    seMicNoise_dBSPL->setEnabled(true);

    ChartAxis &right = Chart1->RightAxis;
    right.labelsVisible = analog;
    right.SubAxes[0]->visible = analog;
    right.SubAxes[1]->visible = analog;
    right.SubAxes[2]->visible = digital;

    if (analog)
        SetElectricRange(state.MicParams.MicSens_dBu);
    else if (digital)
        SetElectricRange(state.MicParams.MicSens_dBFS);

    // Runs the max-level handler again so the display reflects the kind just chosen.
    seMicMaxLevel_dBSPLChange(nullptr);
}
