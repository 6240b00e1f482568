// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The units of the levels and the conversions that tie them together: what
// the chart may know of levels, without the level budget's record.
#include <QString>

namespace calc {

// Marks a missing dBu, dBV or dBFS level.
inline constexpr double kMissingLevel = -200.0;

// The unit of the electric levels: dBu for an analog microphone's, dBFS for a
// digital one's.
enum class LevelUnit { dBu, dBFS };
inline LevelUnit levelUnitOf(bool digital) {
    return digital ? LevelUnit::dBFS : LevelUnit::dBu;
}
QString unitName(LevelUnit unit); // "dBu", "dBFS"

// Unit conversions. A result that leaves the range of a double gives the
// sentinel of its kind: kMissingLevel for a dBu/dBV/dBFS level, 0 for a
// voltage, a pressure or a dBSPL level.
namespace conv {
inline constexpr double kDbuRefVolts = 0.775;
inline constexpr double kDbvOffset = 2.2;
inline constexpr double kSplRefPa = 0.00002;
inline constexpr double kSensRefSpl = 94.0;

double voltsToDbu(double volts); // volts <= 0 gives kMissingLevel
double dbuToVolts(double dbu);
double dbuToDbv(double dbu);
double dbvToDbu(double dbv);
double paToDbspl(double pa); // pa <= 0 gives 0
double dbsplToPa(double dbspl);
// Output level at source level `spl` for a sensitivity level (dBu, dBV or dBFS).
double outputLevel(double sensLevel, double spl);
// 10^(dB/20) * volts, for the output and amplifier voltages.
double scaleVolts(double volts, double db);
// Self-noise and SNR: the SNR is how far the self-noise lies below the
// output at the sensitivity's 94 dBSPL, in dBSPL and in any electric unit
// alike (dBu, dBV, dBFS). No sentinel handling: callers keep theirs.
double snrOfNoiseSpl(double noiseSpl);
double noiseSplOfSnr(double snr);
double snrOf(double sensLevel, double noiseLevel);
double noiseOfSnr(double sensLevel, double snr);
// A voltage in the unit it reads best in: uV below 1 mV, mV below 1 V,
// else V; `number` is the voltage in that unit.
struct ScaledVoltage {
    double number;
    const char *unit;
};
ScaledVoltage scaledVoltage(double volts);
// Replaces a non-finite level by kMissingLevel, a non-finite linear value by 0.
double finiteLevel(double v);
double finiteLinear(double v);
} // namespace conv

} // namespace calc
