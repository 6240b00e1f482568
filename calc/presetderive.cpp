// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/presetderive.h"

namespace calc {

namespace {

// Preset values count as present above these; the defaults sit on them.
bool levelPresent(double dB) {
    return dB > kMissingLevel;
}
bool positive(double v) {
    return v > 0;
}

// The noise rows share the tail of their arithmetic.
void deriveFromNoiseDbu(TMicParams &m) {
    m.MicNoise_dBV = conv::dbuToDbv(m.MicNoise_dBu);
    m.MicSNR_dB = conv::snrOf(m.MicSens_dBu, m.MicNoise_dBu);
    m.MicNoise_dBSPL = conv::noiseSplOfSnr(m.MicSNR_dB);
    m.MicDynamic_dB = m.MicMaxLevel_dBSPL - m.MicNoise_dBSPL;
    m.MicNoise_V = conv::dbuToVolts(m.MicNoise_dBu);
}

void deriveFromSnr(TMicParams &m) {
    m.MicNoise_dBu = conv::noiseOfSnr(m.MicSens_dBu, m.MicSNR_dB);
    m.MicNoise_dBV = conv::dbuToDbv(m.MicNoise_dBu);
    m.MicNoise_V = conv::dbuToVolts(m.MicNoise_dBu);
    m.MicNoise_dBSPL = conv::noiseSplOfSnr(m.MicSNR_dB);
    m.MicDynamic_dB = m.MicMaxLevel_dBSPL - m.MicNoise_dBSPL;
}

void applyDigital(const TMicParams &p, TMicParams &m, MicPresetView &view) {
    m.MicDigital = true;
    m.MicSens_dBFS = p.MicSens_dBFS;
    if (levelPresent(p.MicNoise_dBFS)) {
        // Noise in dBFS: the dynamic range reaches up to full scale.
        m.MicNoise_dBFS = p.MicNoise_dBFS;
        m.MicDynamic_dB = 0 - m.MicNoise_dBFS;
        m.MicSNR_dB = conv::snrOf(m.MicSens_dBFS, m.MicNoise_dBFS);
        m.MicNoise_dBSPL = conv::noiseSplOfSnr(m.MicSNR_dB);
        view.noiseWritten = true;
    } else if (positive(p.MicNoise_dBSPL)) {
        // Noise in dBSPL: the dynamic range reaches up to the maximum level.
        m.MicNoise_dBSPL = p.MicNoise_dBSPL;
        m.MicDynamic_dB = m.MicMaxLevel_dBSPL - m.MicNoise_dBSPL;
        m.MicSNR_dB = conv::snrOfNoiseSpl(m.MicNoise_dBSPL);
        m.MicNoise_dBFS = conv::noiseOfSnr(m.MicSens_dBFS, m.MicSNR_dB);
        view.noiseWritten = true;
        view.noiseInSpl = true;
    }
}

void applyAnalog(const TMicParams &p, TMicParams &m, MicPresetView &view) {
    m.MicDigital = false;

    view.sensitivityWritten = true;
    if (positive(p.MicSens_V)) {
        m.MicSens_V = p.MicSens_V;
        m.MicSens_dBu = conv::voltsToDbu(m.MicSens_V);
        m.MicSens_dBV = conv::dbuToDbv(m.MicSens_dBu);
    } else if (levelPresent(p.MicSens_dBu)) {
        m.MicSens_dBu = p.MicSens_dBu;
        m.MicSens_dBV = conv::dbuToDbv(m.MicSens_dBu);
        m.MicSens_V = conv::dbuToVolts(m.MicSens_dBu);
    } else if (levelPresent(p.MicSens_dBV)) {
        m.MicSens_dBV = p.MicSens_dBV;
        m.MicSens_dBu = conv::dbvToDbu(m.MicSens_dBV);
        m.MicSens_V = conv::dbuToVolts(m.MicSens_dBu);
    } else {
        view.sensitivityWritten = false;
    }

    // Every row works from the sensitivity as it now stands, the missing-level
    // sentinel included.
    view.noiseWritten = true;
    if (levelPresent(p.MicNoise_dBu)) {
        m.MicNoise_dBu = p.MicNoise_dBu;
        deriveFromNoiseDbu(m);
    } else if (levelPresent(p.MicNoise_dBV)) {
        m.MicNoise_dBu = conv::dbvToDbu(p.MicNoise_dBV);
        deriveFromNoiseDbu(m);
        m.MicNoise_dBV = p.MicNoise_dBV;
    } else if (positive(p.MicNoise_V)) {
        m.MicNoise_dBu = conv::voltsToDbu(p.MicNoise_V);
        deriveFromNoiseDbu(m);
        m.MicNoise_V = p.MicNoise_V;
    } else if (positive(p.MicNoise_dBSPL)) {
        m.MicSNR_dB = conv::snrOfNoiseSpl(p.MicNoise_dBSPL);
        deriveFromSnr(m);
        m.MicNoise_dBSPL = p.MicNoise_dBSPL;
        view.noiseInSpl = true;
    } else if (positive(p.MicSNR_dB)) {
        m.MicSNR_dB = p.MicSNR_dB;
        deriveFromSnr(m);
        view.noiseInSpl = true;
    } else {
        view.noiseWritten = false;
    }
}

} // namespace

MicPresetView ApplyMicPreset(const TMicParams &preset, TMicParams &params) {
    MicPresetView view;
    params.MicMaxLevel_dBSPL = preset.MicMaxLevel_dBSPL;
    view.digital = preset.MicDigital;
    if (preset.MicDigital)
        applyDigital(preset, params, view);
    else
        applyAnalog(preset, params, view);

    params.MicType = preset.MicType;
    params.MicPolarPattern = preset.MicPolarPattern;
    params.MicBandWidth_L = preset.MicBandWidth_L;
    params.MicBandWidth_H = preset.MicBandWidth_H;

    // A line feed, not a carriage return: a plain-text label shows a CR as a
    // blank. Joined, not formatted, so a "%1" in a preset's text stays as it is.
    view.description = params.MicType + QStringLiteral("  -  ") + params.MicPolarPattern +
                       QLatin1Char('\n') + QString::number(params.MicBandWidth_L) +
                       QLatin1Char('-') + QString::number(params.MicBandWidth_H) +
                       QStringLiteral(" Hz");

    const TMicParams &m = params;
    view.error = m.MicDynamic_dB == 0 || m.MicSNR_dB == 0 ||
                 (m.MicSens_dBFS == kMissingLevel && m.MicSens_dBu == kMissingLevel) ||
                 (m.MicNoise_dBFS == kMissingLevel && m.MicNoise_dBu == kMissingLevel);
    return view;
}

} // namespace calc
