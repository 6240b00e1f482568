#pragma once
// Loading one preset, without the window: reading a section into the preset
// record, and deriving the working record from it with the fixed priority
// among keys that state the same quantity in different units. The window's
// LoadMicPreset only moves these results into its controls.
//
// Inline, so that the reader library needs nothing but the standard library:
// only code that already links calc (the window, tests, the fuzzer) uses this.
#include "calc/levelmodel.h"
#include "presets/profilefile.h"
#include "presets/profilenumbers.h"

#include <QString>
#include <string_view>

// What a load writes into the window besides the working record.
struct MicPresetView {
    bool digital = false;
    // The analog sensitivity fields (mV, dBu, dBV) take the record's values.
    bool sensitivityWritten = false;
    // The noise fields take the record's values: dBu, dBV, uV and dBSPL for an
    // analog microphone, dBFS and dBSPL for a digital one.
    bool noiseWritten = false;
    // Type and pattern on the first line, the frequency band on the second.
    QString description;
    bool error = false;
};

namespace micpreset_detail {

// Preset values count as present above these; the defaults sit on them.
inline bool levelPresent(double dB) {
    return dB > kMissingLevel;
}
inline bool positive(double v) {
    return v > 0;
}

// The noise rows share the tail of their arithmetic.
inline void deriveFromNoiseDbu(TMicParams &m) {
    m.MicNoise_dBV = conv::dbuToDbv(m.MicNoise_dBu);
    m.MicSNR_dB = m.MicSens_dBu - m.MicNoise_dBu;
    m.MicNoise_dBSPL = conv::kSensRefSpl - m.MicSNR_dB;
    m.MicDynamic_dB = m.MicMaxLevel_dBSPL - m.MicNoise_dBSPL;
    m.MicNoise_V = conv::dbuToVolts(m.MicNoise_dBu);
}

inline void deriveFromSnr(TMicParams &m) {
    m.MicNoise_dBu = m.MicSens_dBu - m.MicSNR_dB;
    m.MicNoise_dBV = conv::dbuToDbv(m.MicNoise_dBu);
    m.MicNoise_V = conv::dbuToVolts(m.MicNoise_dBu);
    m.MicNoise_dBSPL = conv::kSensRefSpl - m.MicSNR_dB;
    m.MicDynamic_dB = m.MicMaxLevel_dBSPL - m.MicNoise_dBSPL;
}

inline void applyDigital(const TMicParams &p, TMicParams &m, MicPresetView &view) {
    m.MicDigital = true;
    m.MicSens_dBFS = p.MicSens_dBFS;
    if (levelPresent(p.MicNoise_dBFS)) {
        // Noise in dBFS: the dynamic range reaches up to full scale.
        m.MicNoise_dBFS = p.MicNoise_dBFS;
        m.MicDynamic_dB = 0 - m.MicNoise_dBFS;
        m.MicSNR_dB = m.MicSens_dBFS - m.MicNoise_dBFS;
        m.MicNoise_dBSPL = conv::kSensRefSpl - m.MicSNR_dB;
        view.noiseWritten = true;
    } else if (positive(p.MicNoise_dBSPL)) {
        // Noise in dBSPL: the dynamic range reaches up to the maximum level.
        m.MicNoise_dBSPL = p.MicNoise_dBSPL;
        m.MicDynamic_dB = m.MicMaxLevel_dBSPL - m.MicNoise_dBSPL;
        m.MicSNR_dB = conv::kSensRefSpl - m.MicNoise_dBSPL;
        m.MicNoise_dBFS = m.MicSens_dBFS - m.MicSNR_dB;
        view.noiseWritten = true;
    }
}

inline void applyAnalog(const TMicParams &p, TMicParams &m, MicPresetView &view) {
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
        m.MicSNR_dB = conv::kSensRefSpl - p.MicNoise_dBSPL;
        deriveFromSnr(m);
        m.MicNoise_dBSPL = p.MicNoise_dBSPL;
    } else if (positive(p.MicSNR_dB)) {
        m.MicSNR_dB = p.MicSNR_dB;
        deriveFromSnr(m);
    } else {
        view.noiseWritten = false;
    }
}

} // namespace micpreset_detail

// Reads section `name` into `preset`, every key with its default; other fields
// of `preset` are left alone. Sens_V and Noise_V use `decimalSeparator`.
inline void ReadMicPreset(const ProfileFile &file, std::string_view name,
                          std::string_view decimalSeparator, TMicParams &preset) {
    const auto whole = [&](const char *key, int32_t def) {
        return static_cast<double>(file.readInteger(name, key, def));
    };
    const auto text = [&](const char *key) {
        return QString::fromStdString(file.readString(name, key, std::string()));
    };
    const auto low16 = [&](const char *key) {
        return profile::lowWord(file.readInteger(name, key, 0));
    };
    const auto decimal = [&](const char *key) {
        return file.readFloat(name, key, 0.0, decimalSeparator);
    };
    constexpr auto missing = static_cast<int32_t>(kMissingLevel);

    preset.MicDigital = file.readBool(name, "Digital", false);
    preset.MicType = text("Type");
    preset.MicPolarPattern = text("PolarPattern");
    preset.MicZout = file.readInteger(name, "Zout", 0);
    preset.MicMaxLevel_dBSPL = whole("MaxLevel_dBSPL", 0);
    preset.MicBandWidth_L = low16("BandWidth_L");
    preset.MicBandWidth_H = low16("BandWidth_H");
    preset.MicSens_V = decimal("Sens_V");
    preset.MicSens_dBu = whole("Sens_dBu", missing);
    preset.MicSens_dBV = whole("Sens_dBV", missing);
    preset.MicSens_dBFS = whole("Sens_dBFS", missing);
    preset.MicNoise_V = decimal("Noise_V");
    preset.MicNoise_dBu = whole("Noise_dBu", missing);
    preset.MicNoise_dBV = whole("Noise_dBV", missing);
    preset.MicNoise_dBFS = whole("Noise_dBFS", missing);
    preset.MicNoise_dBSPL = whole("Noise_dBSPL", 0);
    preset.MicSNR_dB = whole("SNR_dB", 0);
    preset.MicDynamic_dB = whole("Dynamic_dB", 0);
}

// Derives `params`, as ClearMicParams left it, from `preset`; every value it
// writes is finite.
inline MicPresetView ApplyMicPreset(const TMicParams &preset, TMicParams &params) {
    MicPresetView view;
    params.MicMaxLevel_dBSPL = preset.MicMaxLevel_dBSPL;
    view.digital = preset.MicDigital;
    if (preset.MicDigital)
        micpreset_detail::applyDigital(preset, params, view);
    else
        micpreset_detail::applyAnalog(preset, params, view);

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
