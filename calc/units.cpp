// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/units.h"

#include <cmath>

namespace calc {

QString unitName(LevelUnit unit) {
    return unit == LevelUnit::dBFS ? QStringLiteral("dBFS") : QStringLiteral("dBu");
}

namespace conv {

double snrOfNoiseSpl(double noiseSpl) {
    return kSensRefSpl - noiseSpl;
}
double noiseSplOfSnr(double snr) {
    return kSensRefSpl - snr;
}
double snrOf(double sensLevel, double noiseLevel) {
    return sensLevel - noiseLevel;
}
double noiseOfSnr(double sensLevel, double snr) {
    return sensLevel - snr;
}

// Negative voltages are below 0.001, so they take the uV branch. Examples: 0.0005 V gives 500 uV
// and 0.25 V gives 250 mV.
ScaledVoltage scaledVoltage(double volts) {
    if (volts < 0.001)
        return {volts * 1000000, "uV"};
    if (volts < 1)
        return {volts * 1000, "mV"};
    return {volts, "V"};
}

double finiteLevel(double v) {
    return std::isfinite(v) ? v : kMissingLevel;
}
double finiteLinear(double v) {
    return std::isfinite(v) ? v : 0.0;
}

// The negated comparison rejects NaN as well as zero and negatives. For example, 0.775 V gives 0
// dBu and 1 V gives about 2.2 dBu.
double voltsToDbu(double volts) {
    if (!(volts > 0))
        return kMissingLevel;
    return finiteLevel(20.0 * std::log10(volts / kDbuRefVolts));
}

// A very large dbu makes pow overflow to infinity, which finiteLinear turns into 0.
double dbuToVolts(double dbu) {
    return finiteLinear(std::pow(10.0, dbu / 20.0) * kDbuRefVolts);
}

double dbuToDbv(double dbu) {
    return finiteLevel(dbu - kDbvOffset);
}
double dbvToDbu(double dbv) {
    return finiteLevel(dbv + kDbvOffset);
}

// Zero, negative and NaN pressures give 0. For example, 1 Pa gives about 94 dBSPL.
double paToDbspl(double pa) {
    if (!(pa > 0))
        return 0.0;
    return finiteLinear(20.0 * std::log10(pa / kSplRefPa));
}

double dbsplToPa(double dbspl) {
    return finiteLinear(std::pow(10.0, dbspl / 20.0) * kSplRefPa);
}

// The output falls as far below the sensitivity as the source lies below 94 dBSPL. For example, a
// sensitivity of -40 dBu at 114 dBSPL gives -20 dBu.
double outputLevel(double sensLevel, double spl) {
    return finiteLevel(sensLevel - (kSensRefSpl - spl));
}

double scaleVolts(double volts, double db) {
    return finiteLinear(std::pow(10.0, db / 20.0) * volts);
}

} // namespace conv

} // namespace calc
