// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The microphone record and the program's module-level values: the level
// budget's record, whose figures stand in the units of calc/units.h.
#include "calc/units.h"

#include <QString>
#include <cstdint>

namespace calc {

struct TMicParams {
    bool MicDigital = false;
    double MicMaxLevel_dBSPL = 0;
    double MicNoise_V = 0;
    double MicNoise_dBu = 0;
    double MicNoise_dBV = 0;
    double MicNoise_dBFS = 0;
    double MicNoise_dBSPL = 0;
    double MicDynamic_dB = 0;
    double MicSNR_dB = 0;
    double MicSplMax = 0;
    double MicSens_V = 0;
    double MicSens_dBu = 0;
    double MicSens_dBV = 0;
    double MicSens_dBFS = 0;
    QString MicType;
    QString MicPolarPattern;
    int32_t MicZout = 0;
    double MicOut_V = 0;
    double MicOut_dBu = 0;
    double MicOut_dBV = 0;
    double MicOut_dBFS = 0;
    uint16_t MicBandWidth_L = 0;
    uint16_t MicBandWidth_H = 0;
};

// Everything the level budget keeps besides its fields; one instance per
// budget, so every test starts from a fresh state. The window keeps its file
// paths itself.
struct ProgramState {
    TMicParams MicParams;
    TMicParams MicPreset;
    double SourceLevel_dBSPL = 0;
    double SourceLevel_Pa = 0;
    double AmpGain_dB = 0;
    double AmpOut_V = 0;
    double AmpOut_dBu = 0;
    double AmpOut_dBV = 0;
    double AmpOut_dBFS = 0;
    QString PresetName;
};

// Resets the microphone figures to "missing"; leaves the outputs and MicSplMax.
void ClearMicParams(TMicParams &p);

} // namespace calc
