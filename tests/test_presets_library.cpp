// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the microphone library from where the program runs, and the
// library's own check.
#include "calc/levelbudget.h"
#include "presets/micpreset.h"
#include "presets/presetcheck.h"
#include "presets/presetlibrary.h"

#include "locale_guard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace calc;
using namespace presets;

namespace {

class LibraryLookup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        places = {QStringLiteral("../share/decibrix"), path("build"), path("src")};
    }
    QString path(const QString &relative) const { return tmp.filePath(relative); }
    QString makeDir(const QString &relative) const {
        EXPECT_TRUE(QDir().mkpath(path(relative)));
        return path(relative);
    }
    QString makeFile(const QString &relative) const {
        makeDir(QFileInfo(relative).path());
        QFile f(path(relative));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Mic]\nSens_dBV=-40\n");
        return QFileInfo(path(relative)).absoluteFilePath();
    }

    QTemporaryDir tmp;
    LibraryPlaces places;
};

TEST_F(LibraryLookup, AnInstalledProgramTakesItsPrefixsLibrary) {
    const QString library = makeFile(QStringLiteral("usr/share/decibrix/microphones.dat"));
    makeFile(QStringLiteral("src/data/microphones.dat"));
    const MicrophoneLibrary found =
        findMicrophoneLibrary(makeDir(QStringLiteral("usr/bin")), places);
    EXPECT_EQ(found.path, library);
    EXPECT_TRUE(found.problem.isEmpty());
}

TEST_F(LibraryLookup, AProgramInItsBuildTreeTakesTheSourceTreesLibrary) {
    const QString library = makeFile(QStringLiteral("src/data/microphones.dat"));
    EXPECT_EQ(findMicrophoneLibrary(makeDir(QStringLiteral("build")), places).path, library);
    // Named by another path to the same directory.
    EXPECT_EQ(findMicrophoneLibrary(path(QStringLiteral("build/../build/")), places).path, library);
}

TEST_F(LibraryLookup, WithoutALibraryTheProblemNamesWhereItWasLookedFor) {
    makeFile(QStringLiteral("src/data/microphones.dat"));
    makeDir(QStringLiteral("usr/share/decibrix/microphones.dat")); // a directory is no library
    // An installed program never looks into the source tree.
    const MicrophoneLibrary installed =
        findMicrophoneLibrary(makeDir(QStringLiteral("usr/bin")), places);
    EXPECT_TRUE(installed.path.isEmpty());
    EXPECT_EQ(installed.problem, QStringLiteral("no microphone library at ") +
                                     path(QStringLiteral("usr/share/decibrix/microphones.dat")));

    QFile::remove(path(QStringLiteral("src/data/microphones.dat")));
    const MicrophoneLibrary built = findMicrophoneLibrary(makeDir(QStringLiteral("build")), places);
    EXPECT_TRUE(built.path.isEmpty());
    EXPECT_EQ(built.problem, QStringLiteral("no microphone library at ") +
                                 path(QStringLiteral("src/data/microphones.dat")));
}

// The places compiled in are this checkout's, so `./dev run --library` finds
// the source tree's library.
TEST(MicrophoneLibrary, ThisBuildLooksInItsOwnSourceTree) {
    const LibraryPlaces places = compiledLibraryPlaces();
    EXPECT_EQ(QFileInfo(places.sourceDir).canonicalFilePath(),
              QFileInfo(qEnvironmentVariable("DECIBRIX_SOURCE_DIR")).canonicalFilePath());
    EXPECT_EQ(places.dataFromBin, QStringLiteral("../share/decibrix"));
    const MicrophoneLibrary found = findMicrophoneLibrary(places.buildDir, places);
    const QString inSource = QDir::cleanPath(places.sourceDir + "/data/microphones.dat");
    EXPECT_EQ(found.path, inSource) << found.problem.toStdString();
}

// The library ships with the program: a missing one is a fault, not a reason
// to skip.
ProfileFile openLibrary() {
    const QString library =
        qEnvironmentVariable("DECIBRIX_SOURCE_DIR") + QStringLiteral("/data/microphones.dat");
    EXPECT_TRUE(QFileInfo(library).isFile()) << "no " << library.toStdString();
    return ProfileFile::open(QFile::encodeName(library).toStdString());
}

TEST(MicrophoneLibrary, ItsOwnCheckFindsNothingInAPointAndACommaLocale) {
    const ProfileFile file = openLibrary();
    std::vector<std::string> names;
    file.readSections(names);
    EXPECT_FALSE(names.empty());
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        LocaleGuard scope(locale);
        checkPresetFile(file, userDecimalSeparator(), [&](const PresetFinding &f) {
            ADD_FAILURE() << locale.name().toStdString() << " line " << f.line << " [" << f.section
                          << "] " << f.key << ": " << f.message;
        });
    }
}

// Makers of dynamic and passive ribbon microphones state no self-noise (they
// have no electronics to make any) and mostly no maximum level; every other
// kind has both on its sheet.
bool statesNoiseAndMaximum(const QString &type) {
    const QString t = type.toLower();
    if (t.startsWith(QLatin1String("dynamic")))
        return false;
    return !(t.contains(QLatin1String("ribbon")) && !t.contains(QLatin1String("active")));
}

enum Gap : unsigned { kBand = 1, kMaximum = 2, kNoise = 4 };

// What the part of a maker's document that data/sources.md cites does not
// state ("not stated ... (key left out)" there): the library leaves the key
// out rather than guess. A value found later takes its entry off this list.
const std::map<std::string, unsigned> &unstated() {
    static const std::map<std::string, unsigned> gaps = {
        {"LEWITT LCT 240 PRO", kBand | kNoise},
        {"LEWITT LCT 440 PURE", kBand},
        {"LEWITT LCT 540 S", kBand},
        {"Knowles MB3015USB-4", kMaximum},
        {"Analog Devices ADMP401", kMaximum},
        {"Analog Devices ADMP404", kMaximum},
        {"Analog Devices ADMP421", kMaximum},
        {"Analog Devices ADMP441", kMaximum},
        {"Akustica AKU143", kBand},
        {"Akustica AKU241", kBand | kMaximum},
        {"Akustica AKU340", kMaximum},
        {"Akustica AKU342", kMaximum},
        {"Akustica AKU344", kMaximum},
        {"Akustica AKU441", kBand | kMaximum},
        {"InvenSense ICS-40310", kBand | kMaximum},
        {"InvenSense INMP404", kMaximum},
        {"InvenSense INMP521", kMaximum},
        {"Knowles SPA2410LR5H-B", kBand},
        {"Knowles SPM0204LE5H-QB", kBand},
        {"Knowles SPM0408LE5H-TB", kBand},
        {"Knowles SPM0410HR5H-PB", kBand},
        {"Knowles SPU0410LR5H-1", kBand | kMaximum},
        {"Knowles SPV0842LR5H-1", kBand | kMaximum},
        {"Knowles SPW2430HR5H-B", kBand},
        {"STMicroelectronics MP23ABS1", kBand},
        {"STMicroelectronics MP34DT05-A", kBand},
    };
    return gaps;
}

// Every section, loaded as a pick loads it, gives what its kind needs: a
// sensitivity, in dBFS for a digital microphone (and only a microphone whose
// type says digital loads as one); the band; self-noise and maximum level
// where its kind states them. A gap the sources list names is a gap in the
// library (tracked there), and it must still be one.
TEST(MicrophoneLibrary, EverySectionLoadsCompleteForItsKind) {
    const ProfileFile file = openLibrary();
    std::vector<std::string> names;
    file.readSections(names);
    ASSERT_GE(names.size(), 60u);
    for (const auto &[name, gap] : unstated())
        EXPECT_TRUE(FindMicPreset(file, name)) << "no [" << name << "] in the library";
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        LocaleGuard scope(locale);
        for (const std::string &name : names) {
            const std::string where = locale.name().toStdString() + " [" + name + "]";
            LevelBudget budget;
            budget.start();
            const PresetLoad load = LoadMicPresetInto(budget, file, name);
            const TMicParams &m = budget.state().MicParams;
            const bool digital = m.MicType.contains(QLatin1String("digital"), Qt::CaseInsensitive);
            EXPECT_EQ(load.view.digital, digital) << where << " " << m.MicType.toStdString();
            EXPECT_TRUE(load.wrote(digital ? Field::MicSens_dBFS : Field::MicSens_dBu)) << where;

            const auto listed = unstated().find(name);
            const unsigned gap = listed == unstated().end() ? 0 : listed->second;
            const bool band = m.MicBandWidth_L > 0 && m.MicBandWidth_H > m.MicBandWidth_L;
            EXPECT_EQ(band, !(gap & kBand)) << where << " band";
            if (!statesNoiseAndMaximum(m.MicType)) {
                EXPECT_EQ(gap & (kNoise | kMaximum), 0u) << where;
                continue;
            }
            const bool noise = load.wrote(digital ? Field::MicNoise_dBFS : Field::MicNoise_dBSPL);
            EXPECT_EQ(noise, !(gap & kNoise)) << where << " self-noise";
            EXPECT_EQ(m.MicMaxLevel_dBSPL > 0, !(gap & kMaximum)) << where << " maximum level";
            if (gap == 0) {
                EXPECT_FALSE(load.view.error) << where;
            }
        }
    }
}

} // namespace
