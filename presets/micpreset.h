#pragma once
// Loading one preset: reading a section of a preset file into the preset
// record. Deriving the working record from it is ApplyMicPreset.
#include "calc/levelmodel.h"
#include "calc/presetderive.h"
#include "presets/profilefile.h"

#include <string_view>

// Reads section `name` into `preset`, every key with its default; other fields
// of `preset` are left alone. Sens_V and Noise_V use `decimalSeparator`.
void ReadMicPreset(const ProfileFile &file, std::string_view name,
                   std::string_view decimalSeparator, TMicParams &preset);
