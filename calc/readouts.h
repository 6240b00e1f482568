// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts of the bottom strip: the status line and voltages in a unit that suits them.
#include "calc/levelmodel.h"

#include <QString>

namespace calc {

// "%.3f" in the voltage's unit (conv::scaledVoltage): "12.345 mV".
QString FormatVoltage(double volts);

enum class MicKind { None, Analog, Digital };

// The status line's one line of markup; empty when no kind is chosen.
QString BuildStatusLine(const ProgramState &s, MicKind kind);

// The bar meter's position: the output level in dBu rounded halves to even.
// (The meter itself holds it inside its range.)
int LevelMeterPosition(double micOut_dBu);

// The bar meter's range; it shows a position outside at the nearer end.
inline constexpr int kMeterMinimum = -80;
inline constexpr int kMeterMaximum = 20;

} // namespace calc
