// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/presetlibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace presets {

namespace {

// Only the library's file name; the directory it is looked for in comes from the LibraryPlaces
// passed in.
const QString kLibraryFile = QStringLiteral("microphones.dat");

// canonicalFilePath() resolves symbolic links but gives an empty string for a path that does not
// exist, so the cleaned path stands in and the comparison still works on the text.
QString canonicalDir(const QString &dir) {
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(dir) : canonical;
}

} // namespace

LibraryPlaces compiledLibraryPlaces() {
    return {QStringLiteral(DECIBRIX_DATA_FROM_BIN), QStringLiteral(DECIBRIX_BUILD_DIR),
            QStringLiteral(DECIBRIX_SOURCE_DIR)};
}

MicrophoneLibrary findMicrophoneLibrary(const QString &executableDir, const LibraryPlaces &places) {
    const QString installed = QDir::cleanPath(executableDir + QLatin1Char('/') +
                                              places.dataFromBin + QLatin1Char('/') + kLibraryFile);
    if (QFileInfo(installed).isFile())
        return {installed, {}};
    QString looked = installed;
    // Both sides are made canonical, so a build directory reached through a symbolic link still
    // counts as the build tree. An empty buildDir never matches.
    if (!places.buildDir.isEmpty() &&
        canonicalDir(executableDir) == canonicalDir(places.buildDir)) {
        const QString source =
            QDir::cleanPath(places.sourceDir + QStringLiteral("/data/") + kLibraryFile);
        if (QFileInfo(source).isFile())
            return {source, {}};
        looked = source;
    }
    // The problem names the last place looked: the source tree's file when the build tree matched,
    // else the installed one.
    return {{}, QStringLiteral("no microphone library at %1").arg(looked)};
}

MicrophoneLibrary findMicrophoneLibrary() {
    return findMicrophoneLibrary(QCoreApplication::applicationDirPath(), compiledLibraryPlaces());
}

} // namespace presets
