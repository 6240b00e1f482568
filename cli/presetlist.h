// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `decibrix presets FILE.dat`: for every section of a preset file, in file
// order, what loading it would put into the window, through the window's own
// reader (presets/micpreset.h) and the level budget's preset loading, so the
// texts are the ones the fields get.
//
// A field that loading leaves as it was (the other kind's fields, or a
// quantity the section does not give) is shown as "-" in text, null in JSON
// and empty in CSV. SNR and dynamic range are not fields: they are the
// record's figures with one decimal, as the level fields show theirs. Two
// sections of the same name both load the first, as in the window.
#include "cli/invocation.h"
#include "cli/table.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace presets {
class ProfileFile;
} // namespace presets

namespace cli {

// The listing's columns: the name, the kind, the microphone's level fields
// (calc/fieldcatalogue.h), SNR and dynamic range, the description, the
// preset's error flag.
const Table &listingTable();

// Section `name` of `file` as the window would load it: a cell for each
// column of the listing.
std::vector<Cell> listingRow(const presets::ProfileFile &file, const std::string &name);

// The whole listing in `format`, handed to `write` piece by piece (a file of
// a million sections is not held in memory as text). False when `write` says
// the output failed.
bool listPresets(const presets::ProfileFile &file, OutputFormat format,
                 const std::function<bool(const QString &text)> &write);

// Reads a preset file a command was given. A file that cannot be read is
// reported, and gives false; one read in part, or not text, is read all the
// same, each with a warning line.
bool openForCommand(const QString &path, presets::ProfileFile &file);

// The command: reads the file given and prints the listing; returns the exit
// status.
int runPresets(const Invocation &invocation);

} // namespace cli
