// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The noise of a microphone chain in the terms data sheets give it: thermal
// noise of a resistance, the A-weighting's effect on white noise, and a
// preamp's own noise from its equivalent input noise (EIN). Every level is in
// dBu over the audio band, 20 Hz to 20 kHz.
#include <optional>

namespace calc::chainnoise {

inline constexpr double kBandLow = 20.0;
inline constexpr double kBandHigh = 20000.0;
inline constexpr double kRoomKelvin = 290.0;
// The source resistor EIN figures are measured with, unless a sheet says otherwise.
inline constexpr double kEinSourceOhms = 150.0;

// The thermal noise of `ohms` at 290 K over 20 Hz-20 kHz, flat, in dBu;
// empty for 0 ohms (no noise).
std::optional<double> thermalNoiseDbu(double ohms);

// What A-weighting does to white noise over 20 Hz-20 kHz, in dB (about -2.05).
double aWeightingOnWhiteNoise();

enum class Weighting { A, Flat };

// A preamp's EIN as a sheet gives it: the level, its weighting and the source
// resistor it was measured with (0 for a shorted input).
struct Ein {
    double dbu = 0;
    Weighting weighting = Weighting::A;
    double sourceOhms = kEinSourceOhms;
};

// The source resistor's thermal noise in the EIN's weighting; empty for 0 ohms.
std::optional<double> einSourceNoise(const Ein &ein);

// The least an EIN stands above its source resistor's thermal noise: closer,
// the preamp's own noise taken from it is lost in the figure's rounding.
inline constexpr double kEinMarginDb = 0.01;

// Whether a preamp's noise can come from the EIN: its source has no noise, or
// the EIN stands at least kEinMarginDb above that noise.
bool einUsable(const Ein &ein);

// The preamp's own noise, A-weighted: the EIN less its source resistor's
// thermal noise as a power difference. Empty where the EIN is not usable.
std::optional<double> preampOwnNoise(const Ein &ein);

// The power sum of two levels in dB.
double powerSum(double a, double b);

} // namespace calc::chainnoise
