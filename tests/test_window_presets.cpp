// Presets: what a section loads to (without a window), and the window's side
// of it: opening, saving, browsing and loading, as the controls show it.
#include "presets/micpreset.h"
#include "presets/profilefile.h"
#include "widgets/actionbinding.h"
#include "widgets/levelmeter.h"
#include "widgets/richlabel.h"
#include "widgets/spinfield.h"
#include "window_controls.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// Decibel figures to 4 decimals; voltages to 4 significant digits.
bool near(double actual, double expected) {
    if (expected == 0 || std::fabs(expected) >= 1)
        return std::fabs(actual - expected) <= 5e-5;
    return std::fabs(actual - expected) <= 1e-4 * std::fabs(expected);
}

using Field = double TMicParams::*;

struct LoadCase {
    const char *what;
    std::string section; // the lines under the section header
    const char *separator;
    bool digital;
    bool sensitivityWritten;
    bool noiseWritten;
    bool error;
    std::vector<std::pair<Field, double>> expected;
    std::optional<QString> description = std::nullopt;
};

MicPresetView load(const std::string &lines, const char *separator, TMicParams &params) {
    const ProfileFile file = ProfileFile::fromBytes("[Mic]\n" + lines);
    TMicParams preset;
    ReadMicPreset(file, "Mic", separator, preset);
    ClearMicParams(params);
    return ApplyMicPreset(preset, params);
}

TEST(MicPresetLoading, DerivesTheWorkingRecordByKeyPriority) {
    using M = TMicParams;
    const std::vector<LoadCase> cases = {
        {"data-sheet example: dBV sensitivity, dBSPL noise",
         "Digital=0\nType=Condenser\nPolarPattern=Cardioid\nMaxLevel_dBSPL=132\nBandWidth_L=20\n"
         "BandWidth_H=20000\nSens_dBV=-38\nNoise_dBSPL=14\n",
         ".",
         false,
         true,
         true,
         false,
         {{&M::MicSens_dBV, -38},
          {&M::MicSens_dBu, -35.8},
          {&M::MicSens_V, 0.012569},
          {&M::MicSNR_dB, 80},
          {&M::MicDynamic_dB, 118},
          {&M::MicNoise_dBSPL, 14},
          {&M::MicNoise_dBu, -115.8},
          {&M::MicNoise_dBV, -118},
          {&M::MicNoise_V, 1.2569e-6},
          {&M::MicSens_dBFS, -200},
          {&M::MicNoise_dBFS, -200}},
         QStringLiteral("Condenser  -  Cardioid\n20-20000 Hz")},
        {"volts win over dBu",
         "Sens_V=0.0126\nSens_dBu=-30\n",
         ".",
         false,
         true,
         false,
         true,
         {{&M::MicSens_V, 0.0126}, {&M::MicSens_dBu, -35.7786}, {&M::MicSens_dBV, -37.9786}}},
        {"volts with a comma separator",
         "Sens_V=0,0126\nSens_dBu=-30\n",
         ",",
         false,
         true,
         false,
         true,
         {{&M::MicSens_V, 0.0126}, {&M::MicSens_dBu, -35.7786}}},
        {"a point where the comma is expected leaves volts unread",
         "Sens_V=0.0126\nSens_dBu=-30\n",
         ",",
         false,
         true,
         false,
         true,
         {{&M::MicSens_V, 0.024508}, {&M::MicSens_dBu, -30}, {&M::MicSens_dBV, -32.2}}},
        {"a fraction in dBu is unreadable, so dBV is used",
         "Sens_dBu=-38.5\nSens_dBV=-40\n",
         ".",
         false,
         true,
         false,
         true,
         {{&M::MicSens_dBV, -40}, {&M::MicSens_dBu, -37.8}}},
        {"-200 dBu counts as absent",
         "Sens_dBu=-200\nSens_dBV=-40\n",
         ".",
         false,
         true,
         false,
         true,
         {{&M::MicSens_dBV, -40}, {&M::MicSens_dBu, -37.8}}},
        {"noise: dBu first",
         "MaxLevel_dBSPL=130\nSens_dBu=-40\nNoise_dBu=-120\nNoise_dBV=-100\nNoise_V=0.001\n"
         "Noise_dBSPL=10\nSNR_dB=50\n",
         ".",
         false,
         true,
         true,
         false,
         {{&M::MicNoise_dBu, -120},
          {&M::MicNoise_dBV, -122.2},
          {&M::MicSNR_dB, 80},
          {&M::MicNoise_dBSPL, 14},
          {&M::MicDynamic_dB, 116},
          {&M::MicNoise_V, 7.75e-7}}},
        {"noise: then dBV",
         "MaxLevel_dBSPL=130\nSens_dBu=-40\nNoise_dBV=-100\nNoise_V=0.001\nNoise_dBSPL=10\n"
         "SNR_dB=50\n",
         ".",
         false,
         true,
         true,
         false,
         {{&M::MicNoise_dBV, -100},
          {&M::MicNoise_dBu, -97.8},
          {&M::MicSNR_dB, 57.8},
          {&M::MicNoise_dBSPL, 36.2},
          {&M::MicDynamic_dB, 93.8}}},
        {"noise: then volts",
         "MaxLevel_dBSPL=130\nSens_dBu=-40\nNoise_V=0.000001\nNoise_dBSPL=10\nSNR_dB=50\n",
         ".",
         false,
         true,
         true,
         false,
         {{&M::MicNoise_V, 1e-6},
          {&M::MicNoise_dBu, -117.7860},
          {&M::MicNoise_dBV, -119.9860},
          {&M::MicSNR_dB, 77.7860},
          {&M::MicNoise_dBSPL, 16.2140}}},
        {"noise: then dBSPL",
         "MaxLevel_dBSPL=130\nSens_dBu=-40\nNoise_dBSPL=10\nSNR_dB=50\n",
         ".",
         false,
         true,
         true,
         false,
         {{&M::MicNoise_dBSPL, 10},
          {&M::MicSNR_dB, 84},
          {&M::MicDynamic_dB, 120},
          {&M::MicNoise_dBu, -124},
          {&M::MicNoise_dBV, -126.2}}},
        {"noise: then the signal-to-noise ratio",
         "MaxLevel_dBSPL=130\nSens_dBu=-40\nSNR_dB=50\n",
         ".",
         false,
         true,
         true,
         false,
         {{&M::MicSNR_dB, 50},
          {&M::MicNoise_dBu, -90},
          {&M::MicNoise_dBSPL, 44},
          {&M::MicDynamic_dB, 86},
          {&M::MicNoise_V, 0.024508e-3}}},
        {"noise without a sensitivity is measured from -200 dBu",
         "Noise_dBSPL=14\n",
         ".",
         false,
         false,
         true,
         true,
         {{&M::MicNoise_dBu, -280},
          {&M::MicSNR_dB, 80},
          {&M::MicSens_dBu, -200},
          {&M::MicSens_V, 0}}},
        {"noise equal to the maximum level leaves no dynamic range",
         "MaxLevel_dBSPL=120\nSens_dBV=-38\nNoise_dBSPL=120\n",
         ".",
         false,
         true,
         true,
         true,
         {{&M::MicDynamic_dB, 0}}},
        {"preset dynamic range and impedance are not used",
         "Sens_dBV=-38\nDynamic_dB=50\nZout=200\n",
         ".",
         false,
         true,
         false,
         true,
         {{&M::MicDynamic_dB, 0}, {&M::MicNoise_dBu, -200}}},
        {"the word true is not digital",
         "Digital=true\nSens_dBFS=-26\nNoise_dBFS=-90\n",
         ".",
         false,
         false,
         false,
         true,
         {{&M::MicSens_dBFS, -200}}},
        {"digital, noise in dBFS: range up to full scale",
         "Digital=1\nMaxLevel_dBSPL=120\nSens_dBFS=-26\nNoise_dBFS=-90\n",
         ".",
         true,
         false,
         true,
         false,
         {{&M::MicDynamic_dB, 90},
          {&M::MicSNR_dB, 64},
          {&M::MicNoise_dBSPL, 30},
          {&M::MicSens_dBFS, -26},
          {&M::MicNoise_dBFS, -90}}},
        {"digital, noise in dBFS: whatever the maximum level",
         "Digital=2\nMaxLevel_dBSPL=0\nSens_dBFS=-26\nNoise_dBFS=-90\n",
         ".",
         true,
         false,
         true,
         false,
         {{&M::MicDynamic_dB, 90}, {&M::MicSNR_dB, 64}, {&M::MicNoise_dBSPL, 30}}},
        {"digital, noise in dBSPL: range up to the maximum level",
         "Digital=1\nMaxLevel_dBSPL=120\nSens_dBFS=-26\nNoise_dBSPL=29\n",
         ".",
         true,
         false,
         true,
         false,
         {{&M::MicSNR_dB, 65}, {&M::MicDynamic_dB, 91}, {&M::MicNoise_dBFS, -91}}},
        {"digital without a sensitivity",
         "Digital=1\nNoise_dBFS=-90\n",
         ".",
         true,
         false,
         true,
         true,
         {{&M::MicSens_dBFS, -200}, {&M::MicSNR_dB, -110}}},
        {"digital ignores the analog keys",
         "Digital=1\nSens_dBFS=-26\nSens_dBu=-40\nNoise_dBu=-120\nSNR_dB=70\n",
         ".",
         true,
         false,
         false,
         true,
         {{&M::MicSens_dBu, -200}, {&M::MicNoise_dBu, -200}, {&M::MicSNR_dB, 0}}},
        {"an empty section",
         "",
         ".",
         false,
         false,
         false,
         true,
         {{&M::MicMaxLevel_dBSPL, 0}, {&M::MicSens_dBu, -200}, {&M::MicNoise_dBu, -200}},
         QStringLiteral("  -  \n0-0 Hz")},
        {"levels too large for volts stay finite",
         "Sens_dBu=2147483647\nNoise_V=1e300\n",
         ".",
         false,
         true,
         true,
         false,
         {{&M::MicSens_V, 0}, {&M::MicNoise_V, 1e300}}},
        {"preset text is taken literally",
         "Type=%1 50%\nPolarPattern=%2\nBandWidth_L=-1\nBandWidth_H=70000\n",
         ".",
         false,
         false,
         false,
         true,
         {},
         QStringLiteral("%1 50%  -  %2\n65535-4464 Hz")},
    };
    for (const LoadCase &c : cases) {
        SCOPED_TRACE(c.what);
        TMicParams m;
        const MicPresetView view = load(c.section, c.separator, m);
        EXPECT_EQ(view.digital, c.digital);
        EXPECT_EQ(m.MicDigital, c.digital);
        EXPECT_EQ(view.sensitivityWritten, c.sensitivityWritten);
        EXPECT_EQ(view.noiseWritten, c.noiseWritten);
        EXPECT_EQ(view.error, c.error);
        for (const auto &[field, value] : c.expected)
            EXPECT_PRED2(near, m.*field, value);
        if (c.description) {
            EXPECT_EQ(view.description, *c.description);
        }
        for (const double v : {m.MicMaxLevel_dBSPL, m.MicSens_V, m.MicSens_dBu, m.MicSens_dBV,
                               m.MicSens_dBFS, m.MicNoise_V, m.MicNoise_dBu, m.MicNoise_dBV,
                               m.MicNoise_dBFS, m.MicNoise_dBSPL, m.MicSNR_dB, m.MicDynamic_dB})
            EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(MicPresetLoading, ReadsEveryKeyIntoThePresetRecordAndNothingElse) {
    const ProfileFile file = ProfileFile::fromBytes(
        "[Mic]\nDigital=1\nType=Ribbon\nPolarPattern=Figure 8\nZout=300\nMaxLevel_dBSPL=135\n"
        "BandWidth_L=30\nBandWidth_H=70000\nSens_V=0,5\nSens_dBu=-50\nSens_dBV=-52\n"
        "Sens_dBFS=-20\nNoise_V=0,25\nNoise_dBu=-120\nNoise_dBV=-122\nNoise_dBFS=-95\n"
        "Noise_dBSPL=18\nSNR_dB=76\nDynamic_dB=117\n");
    TMicParams p;
    p.MicSplMax = 7;
    p.MicOut_dBu = 8;
    ReadMicPreset(file, "mic", ",", p);
    EXPECT_TRUE(p.MicDigital);
    EXPECT_EQ(p.MicType, QStringLiteral("Ribbon"));
    EXPECT_EQ(p.MicPolarPattern, QStringLiteral("Figure 8"));
    EXPECT_EQ(p.MicZout, 300);
    EXPECT_EQ(p.MicMaxLevel_dBSPL, 135);
    EXPECT_EQ(p.MicBandWidth_L, 30);
    EXPECT_EQ(p.MicBandWidth_H, 4464);
    EXPECT_EQ(p.MicSens_V, 0.5);
    EXPECT_EQ(p.MicSens_dBu, -50);
    EXPECT_EQ(p.MicSens_dBV, -52);
    EXPECT_EQ(p.MicSens_dBFS, -20);
    EXPECT_EQ(p.MicNoise_V, 0.25);
    EXPECT_EQ(p.MicNoise_dBu, -120);
    EXPECT_EQ(p.MicNoise_dBV, -122);
    EXPECT_EQ(p.MicNoise_dBFS, -95);
    EXPECT_EQ(p.MicNoise_dBSPL, 18);
    EXPECT_EQ(p.MicSNR_dB, 76);
    EXPECT_EQ(p.MicDynamic_dB, 117);
    EXPECT_EQ(p.MicSplMax, 7);
    EXPECT_EQ(p.MicOut_dBu, 8);

    ReadMicPreset(file, "Other", ",", p);
    EXPECT_FALSE(p.MicDigital);
    EXPECT_TRUE(p.MicType.isEmpty());
    EXPECT_EQ(p.MicSens_dBu, -200);
    EXPECT_EQ(p.MicNoise_dBSPL, 0);
}

// ---------------------------------------------------------------------------
// The window.

const char *const kLevelFields[] = {
    "seMicMaxLevel_dBSPL", "seMicSens_mV",     "seMicSens_dBu",       "seMicSens_dBV",
    "seMicSens_dBFS",      "seMicNoise_uV",    "seMicNoise_dBu",      "seMicNoise_dBV",
    "seMicNoise_dBFS",     "seMicNoise_dBSPL", "seSourceLevel_dBSPL", "seSourceLevel_Pa",
    "seAmpGain_dB"};

const char kPresets[] = "; three microphones\r\n"
                        "[Studio condenser]\r\n"
                        "Digital=0\r\nType=Condenser\r\nPolarPattern=Cardioid\r\n"
                        "MaxLevel_dBSPL=132\r\nBandWidth_L=20\r\nBandWidth_H=20000\r\n"
                        "Sens_dBV=-38\r\nNoise_dBSPL=14\r\n"
                        "[MEMS]\r\n"
                        "Digital=1\r\nType=MEMS\r\nPolarPattern=Omni\r\nMaxLevel_dBSPL=120\r\n"
                        "Sens_dBFS=-26\r\nNoise_dBFS=-90\r\n"
                        "[Dynamic]\r\n"
                        "Sens_V=0,0126\r\nSens_dBu=-30\r\nSNR_dB=70\r\n";

class PresetWindow : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    QString write(const QString &name, const QByteArray &bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static QByteArray contents(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QStringList fieldTexts() const {
        QStringList out;
        for (const char *name : kLevelFields)
            out << field(name)->text();
        return out;
    }
    QStringList listItems() const {
        QStringList out;
        for (int i = 0; i < control<QComboBox>(*w, "cbMicPresets")->count(); ++i)
            out << control<QComboBox>(*w, "cbMicPresets")->itemText(i);
        return out;
    }
    // Everything a load may change, and nothing a browse or file action may.
    struct Shown {
        QString caption, description, presetName, fileName, status;
        bool errorShown;
        QStringList fields;
        int meter;
        bool prev, next;
        bool operator==(const Shown &) const = default;
    };
    Shown shown() const {
        return {w->windowTitle(),
                control<QLabel>(*w, "lblMicDesc")->text(),
                w->budget().state().PresetName,
                w->budget().state().PresetFileName,
                control<RichLabel>(*w, "lblCalcMain")->plainText(),
                presetErrorShown(*w),
                fieldTexts(),
                control<LevelMeter>(*w, "pbLevelMeter")->position(),
                control<QPushButton>(*w, "btnMicPresetPrev")->isEnabled(),
                control<QPushButton>(*w, "btnMicPresetNext")->isEnabled()};
    }

    void openPresets() { w->OpenPresetFile(write(QStringLiteral("mics.dat"), kPresets)); }

    QTemporaryDir dir;
};

TEST_F(PresetWindow, StartsWithPathsDialogsAndAnEmptyList) {
    EXPECT_TRUE(w->budget().state().AppDir.endsWith(QDir::separator()));
    EXPECT_TRUE(QDir(w->budget().state().AppDir).exists());
    EXPECT_TRUE(w->budget().state().PresetFileName.isEmpty());
    EXPECT_TRUE(w->budget().state().PresetName.isEmpty());
    for (const TFileDialog *d : {&w->OpenDialog1, &w->SaveDialog1}) {
        EXPECT_EQ(d->InitialDir, w->budget().state().AppDir);
        EXPECT_EQ(d->DefaultExt, QStringLiteral(".dat"));
        EXPECT_EQ(d->Filter, QStringLiteral("Mic Set|*.dat"));
    }
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Decibrix - \"\""));
    EXPECT_EQ(control<QComboBox>(*w, "cbMicPresets")->count(), 0);
    EXPECT_TRUE(control<QPushButton>(*w, "btnMicPresetPrev")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(*w, "btnMicPresetNext")->isEnabled());
}

TEST_F(PresetWindow, OpenListsSectionsInFileOrderAndLoadsNone) {
    const QString path = write(QStringLiteral("order.dat"), "[Zeta]\nType=z\n[Alpha]\n[Mid]\n");
    w->OpenDialog1.executeHook = [&](TFileDialog &d) {
        EXPECT_FALSE(d.save);
        d.FileName = path;
        return true;
    };
    const Shown before = shown();
    w->ActMicPresetFileOpenExecute(nullptr);

    EXPECT_EQ(listItems(), (QStringList{"Zeta", "Alpha", "Mid"}));
    EXPECT_EQ(control<QComboBox>(*w, "cbMicPresets")->currentIndex(), 0);
    EXPECT_EQ(w->budget().state().PresetFileName, path);
    Shown expected = before;
    expected.fileName = path;
    EXPECT_EQ(shown(), expected);
}

TEST_F(PresetWindow, OpenKeepsTheListWhenNothingIsOpened) {
    openPresets();
    const QString opened = w->budget().state().PresetFileName;
    const QStringList items = listItems();

    w->OpenDialog1.executeHook = [](TFileDialog &) { return false; };
    w->ActMicPresetFileOpenExecute(nullptr);
    w->OpenPresetFile(dir.filePath(QStringLiteral("missing.dat")));
    w->OpenPresetFile(dir.path());
    w->OpenPresetFile(QString());
    EXPECT_EQ(listItems(), items);
    EXPECT_EQ(w->budget().state().PresetFileName, opened);

    // A file without sections still becomes the open file.
    const QString bare = write(QStringLiteral("bare.dat"), "Type=x\n");
    w->OpenPresetFile(bare);
    EXPECT_EQ(control<QComboBox>(*w, "cbMicPresets")->count(), 0);
    EXPECT_EQ(control<QComboBox>(*w, "cbMicPresets")->currentIndex(), -1);
    EXPECT_EQ(w->budget().state().PresetFileName, bare);
}

TEST_F(PresetWindow, SaveAndSaveAsWriteNothing) {
    const QString preset = write(QStringLiteral("mics.dat"), kPresets);
    const QString newPath = dir.filePath(QStringLiteral("new.dat"));
    int shownDialogs = 0;
    QString answer;
    w->SaveDialog1.executeHook = [&](TFileDialog &d) {
        EXPECT_TRUE(d.save);
        ++shownDialogs;
        if (answer.isEmpty())
            return false; // cancelled
        d.FileName = answer;
        return true;
    };
    const auto entries = [&] {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden);
    };
    const QStringList before = entries();

    // Save as, on a new name and on the existing file.
    answer = newPath;
    w->ActMicPresetFileSaveAsExecute(nullptr);
    answer = preset;
    w->ActMicPresetFileSaveAsExecute(nullptr);
    answer.clear(); // cancelled
    w->ActMicPresetFileSaveAsExecute(nullptr);
    EXPECT_EQ(shownDialogs, 3);

    // Save with no file open shows the dialog.
    answer = newPath;
    w->ActMicPresetFileSaveExecute(nullptr);
    EXPECT_EQ(shownDialogs, 4);

    // Save with a file open uses the dialog's last name without showing it.
    w->OpenPresetFile(preset);
    w->ActMicPresetFileSaveExecute(nullptr);
    EXPECT_EQ(shownDialogs, 4);

    EXPECT_EQ(entries(), before);
    EXPECT_FALSE(QFile::exists(newPath));
    EXPECT_EQ(contents(preset), QByteArray(kPresets));
}

TEST_F(PresetWindow, SaveWithTheDialogNeverShownTouchesNothing) {
    const QString preset = write(QStringLiteral("mics.dat"), kPresets);
    w->SaveDialog1.executeHook = [](TFileDialog &) -> bool {
        ADD_FAILURE() << "the save dialog was shown";
        return false;
    };
    w->OpenPresetFile(preset);
    w->ActMicPresetFileSaveExecute(nullptr);
    EXPECT_TRUE(w->SaveDialog1.FileName.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"mics.dat"});
    EXPECT_EQ(contents(preset), QByteArray(kPresets));
}

TEST_F(PresetWindow, BrowsingMovesTheSelectionAndLoadsNothing) {
    struct Case {
        int start;
        bool next; // else previous
        int expected;
    };
    const std::vector<Case> cases = {
        {0, true, 1},  {1, true, 2},  {2, true, 2},  {2, false, 1},
        {1, false, 0}, {0, false, 0}, {-1, true, 0}, {-1, false, -1},
    };
    openPresets();
    const Shown before = shown();
    for (const Case &c : cases) {
        control<QComboBox>(*w, "cbMicPresets")->setCurrentIndex(c.start);
        if (c.next)
            w->btnMicPresetNextClick(control<QPushButton>(*w, "btnMicPresetNext"));
        else
            w->btnMicPresetPrevClick(control<QPushButton>(*w, "btnMicPresetPrev"));
        EXPECT_EQ(control<QComboBox>(*w, "cbMicPresets")->currentIndex(), c.expected)
            << (c.next ? "next" : "previous") << " from " << c.start;
    }
    // The buttons themselves, clicked.
    control<QComboBox>(*w, "cbMicPresets")->setCurrentIndex(0);
    QTest::mouseClick(control<QPushButton>(*w, "btnMicPresetNext"), Qt::LeftButton);
    EXPECT_EQ(control<QComboBox>(*w, "cbMicPresets")->currentIndex(), 1);
    QTest::mouseClick(control<QPushButton>(*w, "btnMicPresetPrev"), Qt::LeftButton);
    EXPECT_EQ(control<QComboBox>(*w, "cbMicPresets")->currentIndex(), 0);
    EXPECT_EQ(shown(), before);
}

TEST_F(PresetWindow, BrowsingAnEmptyListDoesNothing) {
    w->btnMicPresetNextClick(nullptr);
    w->btnMicPresetPrevClick(nullptr);
    EXPECT_EQ(control<QComboBox>(*w, "cbMicPresets")->currentIndex(), -1);
    EXPECT_TRUE(w->budget().state().PresetName.isEmpty());
}

TEST_F(PresetWindow, LoadingWritesFieldsWithoutRecalculating) {
    openPresets();
    const Shown before = shown();
    const QString digitalFields[] = {field("seMicSens_dBFS")->text(),
                                     field("seMicNoise_dBFS")->text()};
    const QString sourceAndGain[] = {field("seSourceLevel_dBSPL")->text(),
                                     field("seSourceLevel_Pa")->text(),
                                     field("seAmpGain_dB")->text()};
    const double outputBefore = w->budget().state().MicParams.MicOut_dBu;

    w->LoadMicPreset(QStringLiteral("Studio condenser"));

    EXPECT_EQ(w->budget().state().PresetName, QStringLiteral("Studio condenser"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Decibrix - \"Studio condenser\""));
    EXPECT_EQ(field("seMicMaxLevel_dBSPL")->text(), QStringLiteral("132"));
    EXPECT_EQ(field("seMicSens_mV")->text(), QStringLiteral("12.6"));
    EXPECT_EQ(field("seMicSens_dBu")->text(), QStringLiteral("-35.8"));
    EXPECT_EQ(field("seMicSens_dBV")->text(), QStringLiteral("-38.0"));
    EXPECT_EQ(field("seMicNoise_uV")->text(), QStringLiteral("1.3"));
    EXPECT_EQ(field("seMicNoise_dBu")->text(), QStringLiteral("-115.8"));
    EXPECT_EQ(field("seMicNoise_dBV")->text(), QStringLiteral("-118.0"));
    EXPECT_EQ(field("seMicNoise_dBSPL")->text(), QStringLiteral("14.0"));
    EXPECT_EQ(control<QLabel>(*w, "lblMicDesc")->text(),
              QStringLiteral("Condenser  -  Cardioid\n20-20000 Hz"));
    EXPECT_FALSE(presetErrorShown(*w));
    EXPECT_TRUE(control<RadioButton>(*w, "rbMicAnalog")->isChecked());
    EXPECT_NEAR(w->budget().state().MicParams.MicNoise_V, 1.2569e-6, 1e-10);

    // Untouched: the other kind's fields, source and gain, and everything the
    // recalculation would have rewritten.
    EXPECT_EQ(field("seMicSens_dBFS")->text(), digitalFields[0]);
    EXPECT_EQ(field("seMicNoise_dBFS")->text(), digitalFields[1]);
    EXPECT_EQ(field("seSourceLevel_dBSPL")->text(), sourceAndGain[0]);
    EXPECT_EQ(field("seSourceLevel_Pa")->text(), sourceAndGain[1]);
    EXPECT_EQ(field("seAmpGain_dB")->text(), sourceAndGain[2]);
    EXPECT_EQ(control<RichLabel>(*w, "lblCalcMain")->plainText(), before.status);
    EXPECT_EQ(control<LevelMeter>(*w, "pbLevelMeter")->position(), before.meter);
    EXPECT_EQ(w->budget().state().MicParams.MicOut_dBu, outputBefore);

    // The handlers are back: the next edit recalculates.
    EXPECT_TRUE(w->budget().handlersAttached());
    typeValue(field("seAmpGain_dB"), QStringLiteral("0"));
    EXPECT_NE(control<RichLabel>(*w, "lblCalcMain")->plainText(), before.status);
}

TEST_F(PresetWindow, LoadingADigitalPresetLeavesTheAnalogFields) {
    openPresets();
    const QStringList analog = {field("seMicSens_mV")->text(), field("seMicSens_dBu")->text(),
                                field("seMicNoise_uV")->text(), field("seMicNoise_dBu")->text()};
    const bool dbfsEnabled = field("seMicSens_dBFS")->isEnabled();

    w->LoadMicPreset(QStringLiteral("mems"));

    EXPECT_TRUE(control<RadioButton>(*w, "rbMicDigital")->isChecked());
    EXPECT_FALSE(control<RadioButton>(*w, "rbMicAnalog")->isChecked());
    EXPECT_EQ(field("seMicSens_dBFS")->text(), QStringLiteral("-26.0"));
    EXPECT_EQ(field("seMicNoise_dBFS")->text(), QStringLiteral("-90.0"));
    EXPECT_EQ(field("seMicNoise_dBSPL")->text(), QStringLiteral("30.0"));
    EXPECT_EQ(field("seMicMaxLevel_dBSPL")->text(), QStringLiteral("120"));
    EXPECT_EQ((QStringList{field("seMicSens_mV")->text(), field("seMicSens_dBu")->text(),
                           field("seMicNoise_uV")->text(), field("seMicNoise_dBu")->text()}),
              analog);
    // The kind switch did not run: the fields keep their enabled state.
    EXPECT_EQ(field("seMicSens_dBFS")->isEnabled(), dbfsEnabled);
    EXPECT_EQ(w->budget().state().MicParams.MicSens_dBu, -200);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Decibrix - \"mems\""));
}

TEST_F(PresetWindow, LoadingReadsVoltsWithTheUsersSeparator) {
    QLocale::setDefault(QLocale(QLocale::German));
    openPresets();
    w->LoadMicPreset(QStringLiteral("Dynamic"));
    EXPECT_EQ(w->budget().state().MicParams.MicSens_V, 0.0126);
    EXPECT_EQ(field("seMicSens_mV")->text(), QStringLiteral("12,6"));
    EXPECT_EQ(field("seMicSens_dBu")->text(), QStringLiteral("-35,8"));

    QLocale::setDefault(QLocale::c());
    w->LoadMicPreset(QStringLiteral("Dynamic"));
    EXPECT_DOUBLE_EQ(w->budget().state().MicParams.MicSens_V, 0.775 * std::pow(10.0, -30.0 / 20));
    EXPECT_EQ(field("seMicSens_dBu")->text(), QStringLiteral("-30.0"));
}

TEST_F(PresetWindow, AMissingSectionLoadsDefaultsAndRaisesTheErrorFlag) {
    openPresets();
    const QString sensMv = field("seMicSens_mV")->text();
    w->LoadMicPreset(QStringLiteral("Nowhere"));
    EXPECT_TRUE(presetErrorShown(*w));
    const auto *flag = control<QLabel>(*w, "lblMicPresetParamsError");
    EXPECT_EQ(flag->text(), QStringLiteral("Error found in Mic preset parameters"));
    EXPECT_EQ(flag->geometry(), QRect(14, 79, 274, 14)); // inside Panel1's two-pixel frame
    EXPECT_EQ(flag->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(flag->palette().color(QPalette::WindowText), QColor(Qt::yellow));
    EXPECT_TRUE(flag->autoFillBackground());
    EXPECT_EQ(control<QLabel>(*w, "lblMicDesc")->text(), QStringLiteral("  -  \n0-0 Hz"));
    EXPECT_EQ(field("seMicMaxLevel_dBSPL")->text(), QStringLiteral("0"));
    EXPECT_EQ(field("seMicSens_mV")->text(), sensMv);
    EXPECT_TRUE(control<RadioButton>(*w, "rbMicAnalog")->isChecked());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Decibrix - \"Nowhere\""));

    // The flag stays until the next load, which lowers it.
    w->LoadMicPreset(QStringLiteral("Studio condenser"));
    EXPECT_FALSE(presetErrorShown(*w));
}

TEST_F(PresetWindow, LoadingWithoutAFileChangesNothing) {
    const Shown start = shown();
    w->LoadMicPreset(QStringLiteral("Studio condenser"));
    EXPECT_EQ(shown(), start);

    // The file removed between listing and loading.
    openPresets();
    const Shown listed = shown();
    ASSERT_TRUE(QFile::remove(w->budget().state().PresetFileName));
    w->LoadMicPreset(QStringLiteral("Studio condenser"));
    EXPECT_EQ(shown(), listed);
}

TEST_F(PresetWindow, LoadingSetsTheBrowsingButtonsFromTheSelection) {
    struct Case {
        int selected;
        bool prev, next;
    };
    openPresets();
    for (const Case c :
         {Case{1, true, true}, Case{0, false, true}, Case{2, true, false}, Case{-1, false, true}}) {
        control<QComboBox>(*w, "cbMicPresets")->setCurrentIndex(c.selected);
        w->LoadMicPreset(QStringLiteral("MEMS"));
        EXPECT_EQ(control<QPushButton>(*w, "btnMicPresetPrev")->isEnabled(), c.prev)
            << "selected " << c.selected;
        EXPECT_EQ(control<QPushButton>(*w, "btnMicPresetNext")->isEnabled(), c.next)
            << "selected " << c.selected;
    }
    // An empty list disables both.
    w->OpenPresetFile(write(QStringLiteral("bare.dat"), "; nothing\n"));
    w->LoadMicPreset(QStringLiteral("MEMS"));
    EXPECT_FALSE(control<QPushButton>(*w, "btnMicPresetPrev")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(*w, "btnMicPresetNext")->isEnabled());
}

TEST_F(PresetWindow, NamesInOtherEncodingsListAndLoad) {
    const std::u16string text = u"[Kondensator \u00C4]\r\nSens_dBV=-40\r\n";
    QByteArray utf16("\xFF\xFE", 2);
    for (const char16_t u : text)
        utf16.append(char(u & 0xFF)).append(char(u >> 8));
    w->OpenPresetFile(write(QStringLiteral("utf16.dat"), utf16));
    ASSERT_EQ(listItems(), QStringList{QStringLiteral("Kondensator \u00C4")});
    w->LoadMicPreset(control<QComboBox>(*w, "cbMicPresets")->itemText(0));
    EXPECT_EQ(field("seMicSens_dBV")->text(), QStringLiteral("-40.0"));

    w->OpenPresetFile(write(QStringLiteral("ansi.dat"), "[K\xF6nig]\nSens_dBV=-41\n"));
    ASSERT_EQ(listItems(), QStringList{QStringLiteral("K\u00F6nig")});
    w->LoadMicPreset(control<QComboBox>(*w, "cbMicPresets")->itemText(0));
    EXPECT_EQ(field("seMicSens_dBV")->text(), QStringLiteral("-41.0"));
}

} // namespace
