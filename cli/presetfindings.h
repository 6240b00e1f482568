// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a preset file loses, on the command line: `presets FILE.dat --check`
// lists it, and budget and chart say in one line on standard error when a
// preset they load has findings. The findings themselves come from
// presets/presetcheck.h; what a load gives does not change.
#include "cli/invocation.h"

#include <QString>
#include <string>
#include <vector>

namespace presets {
class ProfileFile;
} // namespace presets

namespace cli {

// The check's listing of `file`, which the user named `path`, in the
// invocation's format; returns the exit status: 0 with no findings, 1 with
// findings or when the output could not be written.
int runCheck(const presets::ProfileFile &file, const QString &path, const Invocation &invocation);

// One line on standard error for each of `presets` (distinct names, in the
// order given) whose load has findings; `path` is the file as the user named
// it, or the library's.
void reportLoads(const presets::ProfileFile &file, const QString &path,
                 const Invocation &invocation, const std::vector<std::string> &presets);

} // namespace cli
