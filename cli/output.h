// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a command writes on the terminal: its answer on standard output and
// its errors on standard error.
#include <QString>

namespace cli {

// Writes UTF-8 text to standard output, buffered; finishOutput() flushes it.
// Both return false once the output could not be written (a full disk, say),
// which is then reported, once.
bool writeOutput(const QString &text);
// The same for bytes as they stand (a picture).
bool writeOutputBytes(const QByteArray &bytes);
// To be called before anything opens a file: when standard output is closed,
// its descriptor is taken by /dev/null, so that no file opened later is
// written as the output, and writing the output fails saying it is closed.
void holdClosedOutput();
// Whether standard output is a terminal, where a picture would be noise.
bool outputIsTerminal();
bool finishOutput();
// "decibrix: " + message, one line on standard error; control characters
// in it (a name read from a file) become U+FFFD here, so no caller can let
// one through.
void reportError(const QString &message);

} // namespace cli
