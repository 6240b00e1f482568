// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/presetkeys.h"

#include "calc/editdistance.h"

#include "presets/profilesyntax.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace presets {

namespace {

using T = PresetKeyType;

using M = calc::TMicParams;
constexpr auto kMissing = static_cast<int32_t>(calc::kMissingLevel);

constexpr std::array<PresetKey, kPresetKeyCount> kKeys = {{
    {"Digital", T::Boolean, &M::MicDigital, 0, "1 (digital) or 0 (analog)", "0 (analog)", "", ""},
    {"Type", T::Text, &M::MicType, 0, "free text", "", "", ""},
    {"PolarPattern", T::Text, &M::MicPolarPattern, 0, "free text", "", "", ""},
    {"Zout", T::Whole, &M::MicZout, 0, "whole ohms", "0", "whole ohms", ""},
    {"MaxLevel_dBSPL", T::Whole, &M::MicMaxLevel_dBSPL, 0, "whole dBSPL", "0", "a whole dB", ""},
    {"BandWidth_L", T::Band, &M::MicBandWidth_L, 0, "whole Hz from 0 to 65535", "0", "a whole Hz",
     ""},
    {"BandWidth_H", T::Band, &M::MicBandWidth_H, 0, "whole Hz from 0 to 65535", "0", "a whole Hz",
     ""},
    {"Sens_V", T::Decimal, &M::MicSens_V, 0, "volts", "0 (not given)", "", ""},
    {"Sens_dBu", T::Whole, &M::MicSens_dBu, kMissing, "whole dBu", "-200 (not given)", "a whole dB",
     "Sens_V"},
    {"Sens_dBV", T::Whole, &M::MicSens_dBV, kMissing, "whole dBV", "-200 (not given)", "a whole dB",
     "Sens_V"},
    {"Sens_dBFS", T::Whole, &M::MicSens_dBFS, kMissing, "whole dBFS", "-200 (not given)",
     "a whole dB", ""},
    {"Noise_V", T::Decimal, &M::MicNoise_V, 0, "volts", "0 (not given)", "", ""},
    {"Noise_dBu", T::Whole, &M::MicNoise_dBu, kMissing, "whole dBu", "-200 (not given)",
     "a whole dB", "Noise_V"},
    {"Noise_dBV", T::Whole, &M::MicNoise_dBV, kMissing, "whole dBV", "-200 (not given)",
     "a whole dB", "Noise_V"},
    {"Noise_dBFS", T::Whole, &M::MicNoise_dBFS, kMissing, "whole dBFS", "-200 (not given)",
     "a whole dB", ""},
    {"Noise_dBSPL", T::Whole, &M::MicNoise_dBSPL, 0, "whole dBSPL", "0 (not given)", "a whole dB",
     "Noise_V"},
    {"SNR_dB", T::Whole, &M::MicSNR_dB, 0, "whole dB", "0 (not given)", "a whole dB", ""},
    {"Dynamic_dB", T::Whole, &M::MicDynamic_dB, 0, "whole dB", "0", "a whole dB", ""},
}};

// Names from data sheets and other programs, and the key that holds that
// quantity here; plain edit distance would send "Noise_dBA" to Noise_dBu and
// "MaxSPL" to Sens_V.
struct Alias {
    std::string_view name;
    std::string_view key;
};
constexpr Alias kAliases[] = {
    {"Sens_mV", "Sens_V"},          {"Sensitivity", "Sens_V"},     {"Noise_uV", "Noise_V"},
    {"Noise_mV", "Noise_V"},        {"Noise_dBA", "Noise_dBSPL"},  {"SelfNoise", "Noise_dBSPL"},
    {"MaxSPL", "MaxLevel_dBSPL"},   {"SPL_max", "MaxLevel_dBSPL"}, {"SNR", "SNR_dB"},
    {"DynamicRange", "Dynamic_dB"}, {"Impedance", "Zout"},         {"Pattern", "PolarPattern"},
    {"Freq_L", "BandWidth_L"},      {"Freq_H", "BandWidth_H"},
};

// Longer names are no key misspelt; they are not compared.
constexpr std::size_t kLongestGuess = 64;

bool startsWithFolded(std::string_view text, std::string_view prefix) {
    return prefix.size() >= 3 && text.size() >= prefix.size() &&
           profile::equalFolded(text.substr(0, prefix.size()), prefix);
}

// How far `name` is from `candidate`, or SIZE_MAX when more than `limit`. A
// name that begins the other, or that the other begins, is as near as one
// typing slip.
std::size_t distance(std::string_view name, std::string_view candidate, std::size_t limit) {
    if (startsWithFolded(candidate, name) || startsWithFolded(name, candidate))
        return profile::equalFolded(name, candidate) ? 0 : 1;
    const std::size_t apart = name.size() > candidate.size() ? name.size() - candidate.size()
                                                             : candidate.size() - name.size();
    if (apart > limit) // the distance is at least the difference in length
        return SIZE_MAX;
    const std::size_t d = calc::editDistance(name, candidate, [](char x, char y) {
        return profile::foldCase(x) == profile::foldCase(y);
    });
    return d <= limit ? d : SIZE_MAX;
}

} // namespace

std::span<const PresetKey> presetKeys() {
    return kKeys;
}

const PresetKey *findPresetKey(std::string_view name) {
    name = profile::trimmed(name);
    for (const PresetKey &key : kKeys)
        if (profile::equalFolded(key.name, name))
            return &key;
    return nullptr;
}

const PresetKey *nearestPresetKey(std::string_view name) {
    name = profile::trimmed(name);
    if (name.empty() || name.size() > kLongestGuess)
        return nullptr;
    const PresetKey *best = nullptr;
    std::size_t bestDistance = SIZE_MAX;
    const auto consider = [&](std::string_view candidate, std::string_view key) {
        // At most half of the shorter name may differ.
        const std::size_t limit = std::min(name.size(), candidate.size()) / 2;
        const std::size_t d = distance(name, candidate, limit);
        if (d != SIZE_MAX && d < bestDistance) {
            bestDistance = d;
            best = findPresetKey(key);
        }
    };
    for (const PresetKey &key : kKeys)
        consider(key.name, key.name);
    for (const Alias &alias : kAliases)
        consider(alias.name, alias.key);
    return best;
}

} // namespace presets
