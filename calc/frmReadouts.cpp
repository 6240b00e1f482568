// The bar meter and the status line, rewritten at the end of every recalculation.
#include "app/frmMain.h"
#include "calc/readouts.h"
#include "widgets/actionbinding.h"
#include "widgets/levelmeter.h"
#include "widgets/richlabel.h"

void TfmMain::UpdateLevelMeter() {
    pbLevelMeter->setPosition(LevelMeterPosition(state.MicParams.MicOut_dBu));
}

void TfmMain::UpdateStatusLine() {
    const MicKind kind = rbMicAnalog->isChecked()    ? MicKind::Analog
                         : rbMicDigital->isChecked() ? MicKind::Digital
                                                     : MicKind::None;
    const QString line = BuildStatusLine(state, kind);
    lblCalcMain->clearLines();
    if (!line.isEmpty())
        lblCalcMain->addLine(line);
}
