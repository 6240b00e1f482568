// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names a script reads in the command line's JSON and CSV, written by the
// budget report, the comparison and the presets listing alike, so all spell
// them the same. A level field's name is its catalogue key.
#include "calc/fieldcatalogue.h"
#include "calc/readouts.h"

#include <QString>

namespace cli {

inline constexpr char kNameKey[] = "name";
inline constexpr char kDescriptionKey[] = "description";
inline constexpr char kErrorKey[] = "error"; // the preset's error flag
// The member that holds the microphone's kind, and its values.
inline constexpr char kKindKey[] = "kind";
QString kindName(calc::MicKind kind); // "analog", "digital", "none"

// The status line's figures and the unit of the kind's levels.
inline constexpr char kDynamicKey[] = "dynamic_db";
inline constexpr char kSnrKey[] = "snr_db";
inline constexpr char kMicOutKey[] = "mic_out";
inline constexpr char kAmpOutKey[] = "amp_out";
inline constexpr char kUnitKey[] = "unit";
// Their headers in a text table.
inline constexpr char kDynamicHeader[] = "dyn dB";
inline constexpr char kSnrHeader[] = "SNR dB";

// A level field's member (JSON) and column (CSV): "sens_mv" for --sens-mv.
QString fieldKey(calc::Field field);

} // namespace cli
