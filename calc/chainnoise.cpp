// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/chainnoise.h"

#include <algorithm>
#include <cmath>

namespace calc::chainnoise {
namespace {

constexpr double kBoltzmann = 1.380649e-23; // J/K, exact since the 2019 SI
constexpr double kDbuVolts = 0.775;         // 0 dBu, as the level model takes it

// The A-weighting in dB at `f` Hz, from the pole frequencies of IEC 61672-1
// (annex E): 20.6, 107.7, 737.9 and 12194 Hz, normalised with A1000 = +2.00 dB.
double aWeightingDb(double f) {
    const double f2 = f * f;
    const double p1 = 20.6 * 20.6, p2 = 107.7 * 107.7, p3 = 737.9 * 737.9, p4 = 12194.0 * 12194.0;
    const double ra = p4 * f2 * f2 / ((f2 + p1) * std::sqrt((f2 + p2) * (f2 + p3)) * (f2 + p4));
    return 20.0 * std::log10(ra) + 2.0;
}

double computeAWeightingOnWhiteNoise() {
    // White noise has equal power per hertz: the weighted power is the mean of
    // the weighting's power gain over the band (Simpson's rule).
    constexpr int kSteps = 20000;
    const double h = (kBandHigh - kBandLow) / kSteps;
    double sum = 0;
    for (int i = 0; i <= kSteps; ++i) {
        const double w = i == 0 || i == kSteps ? 1 : (i % 2 ? 4 : 2);
        sum += w * std::pow(10.0, aWeightingDb(kBandLow + i * h) / 10.0);
    }
    return 10.0 * std::log10(sum * h / 3.0 / (kBandHigh - kBandLow));
}

} // namespace

// Johnson-Nyquist noise: v = sqrt(4 k T R B) (H. Nyquist, Phys. Rev. 32, 110, 1928).
std::optional<double> thermalNoiseDbu(double ohms) {
    if (!(ohms > 0) || !std::isfinite(ohms))
        return std::nullopt;
    const double volts = std::sqrt(4.0 * kBoltzmann * kRoomKelvin * ohms * (kBandHigh - kBandLow));
    return 20.0 * std::log10(volts / kDbuVolts);
}

double aWeightingOnWhiteNoise() {
    static const double effect = computeAWeightingOnWhiteNoise();
    return effect;
}

std::optional<double> einSourceNoise(const Ein &ein) {
    const std::optional<double> flat = thermalNoiseDbu(ein.sourceOhms);
    if (!flat)
        return std::nullopt;
    return ein.weighting == Weighting::A ? *flat + aWeightingOnWhiteNoise() : *flat;
}

bool einUsable(const Ein &ein) {
    const std::optional<double> source = einSourceNoise(ein);
    return !source || ein.dbu - *source >= kEinMarginDb;
}

std::optional<double> preampOwnNoise(const Ein &ein) {
    // A preamp's own noise is close to white, so weighting it is the same
    // shift whether taken before or after removing the source's share.
    const double shift = ein.weighting == Weighting::Flat ? aWeightingOnWhiteNoise() : 0.0;
    const std::optional<double> source = einSourceNoise(ein);
    if (!source)
        return ein.dbu + shift;
    if (!einUsable(ein))
        return std::nullopt;
    // 10 log10(10^(E/10) - 10^(S/10)), kept exact for E just above S.
    const double own =
        ein.dbu + 10.0 * std::log10(-std::expm1((*source - ein.dbu) * std::log(10.0) / 10.0));
    return std::isfinite(own) ? std::optional<double>(own + shift) : std::nullopt;
}

double powerSum(double a, double b) {
    const double hi = std::max(a, b), lo = std::min(a, b);
    return hi + 10.0 * std::log10(1.0 + std::pow(10.0, (lo - hi) / 10.0));
}

} // namespace calc::chainnoise
