// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keys of a preset section: what ReadMicPreset reads into the record, and
// what the check tells a user a line of a preset file gives.
#include "calc/levelmodel.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

namespace presets {

enum class PresetKeyType {
    Boolean, // a whole number, 0 is false
    Text,    // cut at ProfileFile::kMaxValueChars
    Whole,   // a 32-bit whole number
    Band,    // a whole number of which the low 16 bits are kept
    Decimal, // a number with a fraction, see profile::parsePresetDecimal
};

// The record's member a key is read into; its type follows the key's.
using PresetTarget =
    std::variant<bool calc::TMicParams::*, QString calc::TMicParams::*, int32_t calc::TMicParams::*,
                 double calc::TMicParams::*, uint16_t calc::TMicParams::*>;

struct PresetKey {
    std::string_view name;
    PresetKeyType type;
    PresetTarget target;
    int32_t absent;           // the value read when the key is absent or unreadable
    std::string_view unit;    // what the value gives: "volts", "whole dBu", "free text"
    std::string_view unread;  // what an unreadable value reads as: "-200 (not given)"
    std::string_view whole;   // a whole number of the unit: "a whole dB"
    std::string_view inVolts; // the key that states the quantity in volts, if any
};

inline constexpr std::size_t kPresetKeyCount = 18;
// Every key, in the order ReadMicPreset reads them.
std::span<const PresetKey> presetKeys();
// The key that a read of `name` finds (blanks around it and ASCII letter case
// do not count), or nullptr when no key of the format is called so.
const PresetKey *findPresetKey(std::string_view name);
// For a name that is not a key: the key a user most likely meant, or nullptr
// when none is near. Nearest by edit distance without letter case, among the
// keys and a few names data sheets use ("MaxSPL", "Noise_dBA").
const PresetKey *nearestPresetKey(std::string_view name);

} // namespace presets
