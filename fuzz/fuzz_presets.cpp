// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a preset file: the reader, every typed read, the value
// parsers and preset loading must answer without crashing, hanging or leaking,
// and what they answer must keep their promises: valid UTF-8 text of bounded
// length, finite numbers in every field a load writes, and a check of the file
// whose findings stand in line order and count as its counts say.
#include "presets/micpreset.h"
#include "presets/presetcheck.h"
#include "presets/profilefile.h"
#include "presets/profilenumbers.h"
#include "presets/profilesyntax.h"
#include "presets/textdecode.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

std::size_t codePoints(const std::string &s) {
    std::size_t n = 0;
    for (const char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

constexpr const char *kKeys[] = {
    "Digital",     "Type",      "PolarPattern", "Zout",        "MaxLevel_dBSPL", "BandWidth_L",
    "BandWidth_H", "Sens_V",    "Sens_dBu",     "Sens_dBV",    "Sens_dBFS",      "Noise_V",
    "Noise_dBu",   "Noise_dBV", "Noise_dBFS",   "Noise_dBSPL", "SNR_dB",         "Dynamic_dB"};

void readEverything(const presets::ProfileFile &file) {
    std::vector<std::string> names{"stale"};
    file.readSections(names);
    // A bounded number of sections keeps one input fast; the rest of the
    // sections only differ in their names.
    std::size_t visited = 0;
    for (const std::string &name : names) {
        check(!name.empty() && presets::profile::isValidUtf8(name));
        check(file.hasSection(name));
        if (++visited > 32)
            break;
        for (const char *key : kKeys) {
            const std::string text = file.readString(name, key, "\x01");
            check(presets::profile::isValidUtf8(text));
            check(codePoints(text) <= presets::ProfileFile::kMaxValueChars);
            (void)file.readInteger(name, key, -200);
            (void)file.readBool(name, key, false);
            for (const char *sep : {".", ","})
                check(std::isfinite(file.readFloat(name, key, 0.0, sep)));
            (void)presets::profile::lowWord(file.readInteger(name, key, 0));
        }
        for (const char *sep : {".", ","}) {
            calc::TMicParams preset;
            presets::ReadMicPreset(file, name, sep, preset);
            calc::TMicParams params;
            calc::ClearMicParams(params);
            const calc::MicPresetView view = calc::ApplyMicPreset(preset, params);
            for (const double v : {params.MicMaxLevel_dBSPL, params.MicSens_V, params.MicSens_dBu,
                                   params.MicSens_dBV, params.MicSens_dBFS, params.MicNoise_V,
                                   params.MicNoise_dBu, params.MicNoise_dBV, params.MicNoise_dBFS,
                                   params.MicNoise_dBSPL, params.MicSNR_dB, params.MicDynamic_dB})
                check(std::isfinite(v));
            check(!view.description.isEmpty());
        }
    }
}

void checkEverything(const presets::ProfileFile &file) {
    for (const char *sep : {".", ","}) {
        std::size_t findings = 0, lastLine = 0;
        presets::checkPresetFile(file, sep, [&](const presets::PresetFinding &f) {
            check(f.line >= lastLine && f.line > 0 && !f.message.empty());
            check(presets::profile::isValidUtf8(f.section) &&
                  presets::profile::isValidUtf8(f.key) && presets::profile::isValidUtf8(f.value) &&
                  presets::profile::isValidUtf8(f.message));
            lastLine = f.line;
            ++findings;
        });
        const presets::PresetFindingCounts counts = presets::countPresetFindings(file, sep);
        check(counts.total() == findings);
        // Each finding touches one preset at most.
        std::vector<std::string> names;
        file.readSections(names);
        std::set<std::string> seen;
        std::size_t touching = 0;
        for (std::size_t i = 0; i < names.size() && i < 32; ++i) {
            std::string folded = names[i];
            for (char &c : folded)
                c = presets::profile::foldCase(c);
            if (seen.insert(folded).second)
                touching += counts.of(names[i]);
        }
        check(touching <= findings);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);

    check(presets::profile::isValidUtf8(presets::profile::decodeToUtf8(bytes)));
    readEverything(presets::ProfileFile::fromBytes(bytes));
    readEverything(presets::ProfileFile::fromBytes(bytes, true));
    checkEverything(presets::ProfileFile::fromBytes(bytes));
    checkEverything(presets::ProfileFile::fromBytes(bytes, true));

    // The value parsers on their own, on text no reader would hand them.
    int32_t whole = 0;
    (void)presets::profile::parseWholeNumber(bytes, whole);
    for (const char *sep : {".", ",", "", "\xC2\xB7"}) {
        double v = 0;
        if (presets::profile::parseDecimalNumber(bytes, sep, v))
            check(std::isfinite(v));
    }
    return 0;
}
