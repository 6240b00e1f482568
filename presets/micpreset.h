// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Loading one preset: reading a section of a preset file into the preset
// record. Deriving the working record from it is ApplyMicPreset.
#include "calc/levelbudget.h"
#include "calc/levelmodel.h"
#include "calc/presetderive.h"
#include "presets/profilefile.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace presets {

// The user's decimal separator as UTF-8, the one preset files are read with.
std::string userDecimalSeparator();

// Reads section `name` into `preset`, every key with its default; other fields
// of `preset` are left alone. Sens_V and Noise_V are read with the user's
// `decimalSeparator` (see profile::parsePresetDecimal).
void ReadMicPreset(const ProfileFile &file, std::string_view name,
                   std::string_view decimalSeparator, calc::TMicParams &preset);

// The first section of `file` that `name` names (names compare as the file's
// lookups do: trimmed, without case), as the file writes it; where it stands
// in the file's list is ProfileFile::listedIndex().
std::optional<std::string> FindMicPreset(const ProfileFile &file, std::string_view name);

// Loads section `name` of `file` into `budget` as a pick in the preset list
// loads it: PresetName, the section read with the user's decimal separator,
// the budget's preset load. The kind switch that follows a pick is the
// caller's.
calc::PresetLoad LoadMicPresetInto(calc::LevelBudget &budget, const ProfileFile &file,
                                   std::string_view name);
// The whole pick: loaded as above, then the kind switch (LevelBudget::pickPreset).
calc::PresetLoad PickMicPresetInto(calc::LevelBudget &budget, const ProfileFile &file,
                                   std::string_view name);

} // namespace presets
