// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One budget as the command line reports it: the inputs applied, a preset
// picked first, and the report in text or JSON. The budget command and the
// comparison of a file's presets both write it.
//
// The inputs start from the window's start-up state and are applied in one
// fixed order (cli::inputOrder), each as a person types a number: the field's
// handler runs with it even where the field already shows that text, then the
// field is left and its text rewritten in the field's format. --analog and
// --digital check that radio button.
#include "cli/budgetcolumns.h"
#include "cli/invocation.h"

#include <QString>
#include <string>
#include <vector>

namespace calc {
class LevelBudget;
} // namespace calc

namespace presets {
class ProfileFile;
} // namespace presets

namespace cli {

// Applies `inputs` to `budget`, which start() has already run.
void applyInputs(calc::LevelBudget &budget, const std::vector<InputStep> &inputs);

// The preset a budget was loaded with, as its report names it.
struct PresetShown {
    QString name;        // the section's name as the file writes it
    QString description; // two lines, as the window's label holds it
    bool error = false;
    // What the preset and the inputs gave; the rest is the start-up's.
    calc::Given given;
};

// `budget`, started, as the window shows it after a user picks preset `name`
// of `file` and enters `inputs`. A started budget is the same for every
// preset, so a caller comparing many starts one and hands each a copy.
PresetShown budgetWithPreset(calc::LevelBudget &budget, const presets::ProfileFile &file,
                             const std::string &name, const std::vector<InputStep> &inputs);

// The budget's report: every field as the window shows it, the kind, the
// electric range, the meter position, the status line's figures and the
// status line, the preset when one was loaded, and the matching figures for
// `chain`; as aligned text or as one JSON object (numbers as numbers, the
// shown texts beside them, and the comparison's `columns`), `depth` levels
// deep in a larger document; as CSV, the comparison's header and one row.
// `given` says which of the microphone's figures the user or the preset gave.
QString budgetReport(const calc::LevelBudget &budget, OutputFormat format,
                     const calc::ChainInputs &chain, const calc::Given &given,
                     const PresetShown *preset = nullptr, int depth = 0);

// The gain used in words: "at the gain needed, 23.8 dB".
QString gainUsedText(const calc::MatchingFigures &f);

} // namespace cli
