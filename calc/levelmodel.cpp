// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/levelmodel.h"

namespace calc {

// Levels in dB become kMissingLevel, which micLevels takes as absent because it accepts only
// levels above it; the rest become 0, and a maximum level of 0 is likewise not given.
void ClearMicParams(TMicParams &p) {
    p.MicDigital = false;
    p.MicType.clear();
    p.MicPolarPattern.clear();
    p.MicZout = 0;
    p.MicMaxLevel_dBSPL = 0;
    p.MicBandWidth_L = 0;
    p.MicBandWidth_H = 0;
    p.MicSens_V = 0;
    p.MicSens_dBu = kMissingLevel;
    p.MicSens_dBV = kMissingLevel;
    p.MicSens_dBFS = kMissingLevel;
    p.MicNoise_V = 0;
    p.MicNoise_dBu = kMissingLevel;
    p.MicNoise_dBV = kMissingLevel;
    p.MicNoise_dBFS = kMissingLevel;
    p.MicNoise_dBSPL = 0;
    p.MicSNR_dB = 0;
    p.MicDynamic_dB = 0;
}

} // namespace calc
