#pragma once
// The names a script reads in the command line's JSON and CSV, written by the
// budget report and the presets listing alike, so both spell them the same.
#include "calc/levelbudget.h"

#include <QString>

namespace cli {

// The member that holds the microphone's kind, and its values.
inline constexpr char kKindKey[] = "kind";
QString kindName(MicKind kind); // "analog", "digital", "none"

// A level field's member (JSON) and column (CSV): its option's name as an
// identifier, "sens_mv" for --sens-mv.
QString fieldKey(Field field);

} // namespace cli
