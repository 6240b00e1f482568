// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a preset file loses: the lines the reader skips, the values it cannot
// read or reads other than they stand, and the sections and keys that a name
// written twice hides. The check walks the file with the reader's own line
// rules and reads each value as a load reads it, so it finds what a load
// does; it changes nothing a load gives.
#include "presets/profilefile.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace presets {

struct PresetFinding {
    // The views point into the checked ProfileFile's text().
    std::string_view section; // the name of the section the line stands in; empty before the first
    std::size_t line = 0;     // 1-based; CR LF, CR and LF each end one line
    std::string_view key;     // the key as written; empty for a section line or a stray line
    std::string_view value;   // the value as written; a stray line's whole text
    std::string message;      // one sentence, e.g. "'Sens_mV' is not a key; Sens_V takes volts"
};

// Calls `report` for each finding, in line order. Sens_V and Noise_V are read
// with the user's `decimalSeparator`, as a load reads them (see
// userDecimalSeparator()). Takes time in proportion to the file's size.
void checkPresetFile(const ProfileFile &file, std::string_view decimalSeparator,
                     const std::function<void(const PresetFinding &)> &report);
// The same, collected; the findings point into `file`.
std::vector<PresetFinding> checkPresetFile(const ProfileFile &file,
                                           std::string_view decimalSeparator);

// How many findings concern each preset, for one line when a preset loads.
class PresetFindingCounts {
public:
    // The findings that touch the load of `preset`: those in the section a
    // load of that name reads, a later section of the same name, and the
    // 16 MiB cut when it takes a line of that section. 0 for a name the file lacks.
    std::size_t of(std::string_view preset) const;
    std::size_t total() const { return m_total; }

private:
    friend PresetFindingCounts countPresetFindings(const ProfileFile &, std::string_view);
    std::unordered_map<std::string, std::size_t>
        m_bySection; // by the name folded as the reader folds it
    std::size_t m_total = 0;
};

PresetFindingCounts countPresetFindings(const ProfileFile &file, std::string_view decimalSeparator);

// The line to show when a loaded preset has findings; empty when `count` is 0.
// `file` is the preset file as the user named it:
// "'Lav': 2 values not read; decibrix presets mics.dat --check lists them".
// A file name that a shell would split or expand is put in single quotes.
QString presetFindingsLine(const QString &preset, std::size_t count, const QString &file);
// The same for the microphone library:
// "'Lav': 1 value not read; decibrix presets --library --check lists them".
QString libraryFindingsLine(const QString &preset, std::size_t count);

} // namespace presets
