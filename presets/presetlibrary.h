// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The microphone library that ships with the program: a preset file installed
// under <prefix>/share/decibrix/, or the source tree's data/ for a program run
// from its build tree.
#include <QString>

namespace presets {

struct MicrophoneLibrary {
    QString path;    // the library file; empty when it was not found
    QString problem; // why not, naming where it was looked for
};

// Where a program looks for the library.
struct LibraryPlaces {
    QString dataFromBin; // the data directory relative to the executable's: "../share/decibrix"
    QString buildDir;    // the build tree's executable directory
    QString sourceDir;   // the source tree it was built from
};

// The places this program was built with.
LibraryPlaces compiledLibraryPlaces();

// The library for an executable in `executableDir`: the installed one beside
// its prefix; failing that, when the executable runs from its build tree, the
// source tree's. An installed program never looks into a source tree.
MicrophoneLibrary findMicrophoneLibrary(const QString &executableDir, const LibraryPlaces &places);
// The same for the running program (needs a QCoreApplication).
MicrophoneLibrary findMicrophoneLibrary();

} // namespace presets
