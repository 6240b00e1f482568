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
#include "cli/cliformat.h"
#include "cli/invocation.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

class ProfileFile;

namespace presetlist {

// One level field as a load leaves it.
struct Shown {
    bool written = false;
    QString text;     // the field's text, with the user's decimal separator
    double value = 0; // the number that text shows
    // A field the load wrote with a mark for "none" (a maximum level of 0, a
    // level made from -200): listed as absent, as budget lists it.
    bool absent = false;
    bool listed() const { return written && !absent; }
};

struct Row {
    QString name;
    bool digital = false;
    Shown sensMv, sensDbu, sensDbv, sensDbfs;
    Shown noiseUv, noiseDbu, noiseDbv, noiseDbfs, noiseDbspl;
    Shown maxSpl;
    Shown snr, dynamic;
    QString description; // two lines, as the window's label holds it
    bool error = false;
};

// Section `name` of `file` as the window would load it.
Row rowOf(const ProfileFile &file, const std::string &name);

// How one kind of row is written in each format. A row is made from its
// section name each time it is written (text is measured in a first pass),
// so no more than one row is held.
struct RowFormats {
    std::function<cliformat::TextTable()> table;
    std::function<QStringList(const std::string &name)> textCells;
    std::function<QString(const std::string &name)> json; // an object one level deep
    QString csvHeader;
    std::function<QString(const std::string &name)> csv;
};
// One row per name, in `format`, handed to `write` piece by piece; false when
// `write` says the output failed.
bool writeRows(const std::vector<std::string> &names, cli::OutputFormat format,
               const RowFormats &rows, const std::function<bool(const QString &text)> &write);

// The whole listing in `format`, handed to `write` piece by piece (a file of
// a million sections is not held in memory as text). False when `write` says
// the output failed.
bool list(const ProfileFile &file, cli::OutputFormat format,
          const std::function<bool(const QString &text)> &write);

// Reads a preset file a command was given. A file that cannot be read is
// reported, and gives false; one read in part, or not text, is read all the
// same, each with a warning line.
bool openForCommand(const QString &path, ProfileFile &file);

// The command: reads the file given and prints the listing; returns the exit
// status.
int run(const cli::Invocation &invocation);

} // namespace presetlist
