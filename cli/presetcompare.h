// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `decibrix budget --preset-file FILE.dat` without --preset: every preset of
// the file, in file order, each loaded into a fresh budget as a pick in the
// window loads it, with the same inputs entered after it. The comparison a
// user makes when choosing a microphone for a source and an amplifier.
//
// Each row is what that budget reports: as CSV, one line per microphone in
// the columns of cli/budgetcolumns.h (the matching figures among them when
// their inputs are given); as text, the columns that answer the question
// asked, or those --columns names; as JSON, an array of the objects
// `budget --preset NAME --json` prints. --sort orders the rows by a column.
// No row is held: a file of any size is compared in the memory of one
// number per preset.
#include "cli/invocation.h"

namespace cli {

int runCompare(const Invocation &invocation);

} // namespace cli
