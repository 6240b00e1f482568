// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A preset file that a user names outside the file dialog (on the command
// line, by a drop): read as the dialog's file is read, but a path that gives
// no presets because it cannot be read is told apart from an empty file.
#include "presets/profilefile.h"

#include <QString>

namespace presets {

struct NamedPresetFile {
    ProfileFile file;
    // Empty when the file was read; otherwise why not, in a few words:
    // "is a directory", "not a regular file", "No such file or directory".
    QString problem;
};

NamedPresetFile openNamedPresetFile(const QString &path);

// A text as the user gave it (a path, a name, an option), quoted for a
// one-line message: 'mics.dat'. Control characters are written as escapes
// ('1\n', '\x1b[31m'), so no text breaks the line or drives the terminal.
QString quoted(const QString &text);

// A text read from a file, for showing on one line: control characters become
// U+FFFD, so that no name drives a terminal or puts a control into a window.
QString printableText(const QString &text);

// The lines a user reads about a named file, without the program's name:
// "'mics.dat': is a directory", "no preset 'Ribbon' in 'mics.dat'".
QString problemLine(const QString &path, const QString &problem);
// A file read only up to the cut says so: "no preset 'Ribbon' in the first
// 16 MiB of 'big.dat'; reading stops there, and a preset past it is not read".
// Either ends with the names the user may have meant: those that hold every
// word given ("AT4040": "; did you mean 'Audio-Technica AT4040'?"), else the
// nearest by spelling.
QString missingPresetLine(const QString &name, const QString &path, const ProfileFile &file);
// A warning for a file longer than what is read, empty for one read whole:
// "'big.dat' is longer than 16 MiB; only its first 16 MiB are read, up to the
// last whole line".
QString cutLine(const QString &path, const ProfileFile &file);
// A warning for a file that was read but is not text, empty for text:
// "'logo.png': not a text file (NUL bytes); its presets may be garbage".
QString notTextLine(const QString &path, const ProfileFile &file);

} // namespace presets
