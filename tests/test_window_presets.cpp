// SPDX-License-Identifier: GPL-3.0-or-later
// Presets, the window's side: opening, saving, browsing and loading, as the
// controls show it. What a section loads to is tested without a window
// (test_presets_loading.cpp).
#include "calc/levelbudget.h"
#include "calc/numfmt.h"
#include "chart/levelchart.h"
#include "presets/micpreset.h"
#include "presets/profilefile.h"
#include "widgets/actionbinding.h"
#include "widgets/levelmeter.h"
#include "widgets/richlabel.h"
#include "widgets/spinfield.h"
#include "window_controls.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace calc;
using namespace presets;
using namespace widgets;
using namespace chart;
using namespace app;

namespace {

// The thirteen level fields, in the order fieldTexts reads them, so two snapshots compare them
// position by position.
const char *const kLevelFields[] = {
    "seMicMaxLevel_dBSPL", "seMicSens_mV",     "seMicSens_dBu",       "seMicSens_dBV",
    "seMicSens_dBFS",      "seMicNoise_uV",    "seMicNoise_dBu",      "seMicNoise_dBV",
    "seMicNoise_dBFS",     "seMicNoise_dBSPL", "seSourceLevel_dBSPL", "seSourceLevel_Pa",
    "seAmpGain_dB"};

// Lines end in CR LF and the file begins with a ';' comment line. The first section is analog and
// gives dBV and dB SPL, the second is digital in dBFS, and the third names no kind and writes its
// volts with a decimal comma.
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

// Writes preset files into a temporary directory and reads the window's controls back, so each
// test compares what the window shows before and after an action.
class PresetWindow : public WindowFixture {
protected:
    // The base SetUp runs first; `dir` was already created with the fixture, so checking it
    // afterwards still stops the test before any file is written.
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
    }

    // Writes the bytes unchanged, so CR LF, NUL and non-UTF-8 bytes reach the file as given. The
    // QFile closes when it goes out of scope, before the returned path is opened elsewhere.
    QString write(const QString &name, const QByteArray &bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Returns an empty array for a file that cannot be opened, so a removed file never equals the
    // bytes it held.
    static QByteArray contents(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Reads each level field's text in kLevelFields order.
    QStringList fieldTexts() const {
        QStringList out;
        for (const char *name : kLevelFields)
            out << field(name)->text();
        return out;
    }
    // Reads the preset list's item texts in list order.
    QStringList listItems() const {
        QStringList out;
        for (int i = 0; i < control<QComboBox>(*w, "cbMicPresets")->count(); ++i)
            out << control<QComboBox>(*w, "cbMicPresets")->itemText(i);
        return out;
    }
    // Everything a load may change, and nothing a browse or file action may.
    struct Shown {
        // caption is the window title, presetName the budget's, fileName the open preset file, and
        // status the plain text of the main calculation label.
        QString caption, description, presetName, fileName, status;
        bool errorShown;
        QStringList fields;
        // The level meter's position, which a recalculation would move.
        int meter;
        // Whether the previous and next browsing buttons are enabled.
        bool prev, next;
        // The defaulted comparison checks every member, so one EXPECT_EQ covers the whole window
        // state.
        bool operator==(const Shown &) const = default;
    };
    // Takes one snapshot of everything listed in Shown, in its member order.
    Shown shown() const {
        return {w->windowTitle(),
                control<QLabel>(*w, "lblMicDesc")->text(),
                w->budget().state().PresetName,
                w->presetFileName(),
                control<RichLabel>(*w, "lblCalcMain")->plainText(),
                presetErrorShown(*w),
                fieldTexts(),
                control<LevelMeter>(*w, "pbLevelMeter")->position(),
                control<QPushButton>(*w, "btnMicPresetPrev")->isEnabled(),
                control<QPushButton>(*w, "btnMicPresetNext")->isEnabled()};
    }

    // Opens kPresets directly, without a dialog. Opening lists the sections and loads none of
    // them.
    void openPresets() { w->OpenPresetFile(write(QStringLiteral("mics.dat"), kPresets)); }

    QTemporaryDir dir;
};

TEST_F(PresetWindow, StartsWithPathsDialogsAndAnEmptyList) {
    // appDir ends in a separator so that a file name can be appended to it directly.
    EXPECT_TRUE(w->appDir().endsWith(QDir::separator()));
    EXPECT_TRUE(QDir(w->appDir()).exists());
    EXPECT_TRUE(w->presetFileName().isEmpty());
    EXPECT_TRUE(w->budget().state().PresetName.isEmpty());
    // Both dialogs start in the application directory with the same extension and filter.
    for (const TFileDialog *d : {&w->OpenDialog1, &w->SaveDialog1}) {
        EXPECT_EQ(d->InitialDir, w->appDir());
        EXPECT_EQ(d->DefaultExt, QStringLiteral(".dat"));
        EXPECT_EQ(d->Filter, QStringLiteral("Mic Set|*.dat"));
    }
    // With no preset loaded, the title holds an empty pair of quotes.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Decibrix - \"\""));
    EXPECT_EQ(control<QComboBox>(*w, "cbMicPresets")->count(), 0);
    // Both browsing buttons start enabled even with an empty list; a later test shows that
    // clicking them then does nothing.
    EXPECT_TRUE(control<QPushButton>(*w, "btnMicPresetPrev")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(*w, "btnMicPresetNext")->isEnabled());
}

TEST_F(PresetWindow, OpenListsSectionsInFileOrderAndLoadsNone) {
    const QString path = write(QStringLiteral("order.dat"), "[Zeta]\nType=z\n[Alpha]\n[Mid]\n");
    // The hook answers the dialog: it checks that this is an open dialog, fills in the file name,
    // and accepts.
    w->OpenDialog1.executeHook = [&](TFileDialog &d) {
        EXPECT_FALSE(d.save);
        d.FileName = path;
        return true;
    };
    const Shown before = shown();
    w->ActMicPresetFileOpenExecute(nullptr);

    EXPECT_EQ(listItems(), (QStringList{"Zeta", "Alpha", "Mid"}));
    // The first section is selected but not loaded, as the snapshot below shows.
    EXPECT_EQ(control<QComboBox>(*w, "cbMicPresets")->currentIndex(), 0);
    EXPECT_EQ(w->presetFileName(), path);
    // Opening changes only the file name; every loaded value stays as it was.
    Shown expected = before;
    expected.fileName = path;
    EXPECT_EQ(shown(), expected);
}

TEST_F(PresetWindow, OpenKeepsTheListWhenNothingIsOpened) {
    openPresets();
    const QString opened = w->presetFileName();
    const QStringList items = listItems();

    // A cancelled dialog, a missing file, a directory and an empty name are each refused, and the
    // open list and file stay.
    w->OpenDialog1.executeHook = [](TFileDialog &) { return false; };
    w->ActMicPresetFileOpenExecute(nullptr);
    w->OpenPresetFile(dir.filePath(QStringLiteral("missing.dat")));
    w->OpenPresetFile(dir.path());
    w->OpenPresetFile(QString());
    EXPECT_EQ(listItems(), items);
    EXPECT_EQ(w->presetFileName(), opened);

    // A file without sections still becomes the open file.
    const QString bare = write(QStringLiteral("bare.dat"), "Type=x\n");
    // A file without sections still opens: the list is empty and nothing is selected.
    w->OpenPresetFile(bare);
    EXPECT_EQ(control<QComboBox>(*w, "cbMicPresets")->count(), 0);
    EXPECT_EQ(control<QComboBox>(*w, "cbMicPresets")->currentIndex(), -1);
    EXPECT_EQ(w->presetFileName(), bare);
}

TEST_F(PresetWindow, SaveAndSaveAsWriteNothing) {
    const QString preset = write(QStringLiteral("mics.dat"), kPresets);
    const QString newPath = dir.filePath(QStringLiteral("new.dat"));
    // Counts each time a save dialog is shown, whatever its answer.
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
    // Hidden entries are counted too, so any temporary or backup file left by a save would show
    // up.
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
    // With no file open, Save shows the dialog, so the count becomes 4.
    w->ActMicPresetFileSaveExecute(nullptr);
    EXPECT_EQ(shownDialogs, 4);

    // Save with a file open uses the dialog's last name without showing it.
    w->OpenPresetFile(preset);
    w->ActMicPresetFileSaveExecute(nullptr);
    EXPECT_EQ(shownDialogs, 4);

    // Nothing is created or changed: the entries are the same, new.dat does not exist, and the
    // preset file keeps its bytes.
    EXPECT_EQ(entries(), before);
    EXPECT_FALSE(QFile::exists(newPath));
    EXPECT_EQ(contents(preset), QByteArray(kPresets));
}

TEST_F(PresetWindow, SaveWithTheDialogNeverShownTouchesNothing) {
    const QString preset = write(QStringLiteral("mics.dat"), kPresets);
    // Any call of the hook fails the test, since the hook runs only when the dialog is shown.
    w->SaveDialog1.executeHook = [](TFileDialog &) -> bool {
        ADD_FAILURE() << "the save dialog was shown";
        return false;
    };
    w->OpenPresetFile(preset);
    w->ActMicPresetFileSaveExecute(nullptr);
    // The dialog's file name is never filled in by opening a file.
    EXPECT_TRUE(w->SaveDialog1.FileName.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"mics.dat"});
    EXPECT_EQ(contents(preset), QByteArray(kPresets));
}

TEST_F(PresetWindow, BrowsingLoadsEveryPresetItReachesUpToTheEnds) {
    struct Step {
        bool next; // else previous
        // The list index expected after the step.
        int index;
        const char *loaded; // the caption's name
        // The expected enabled states of the previous and next buttons after the step.
        bool prev, nextEnabled;
    };
    // After opening, index 0 is selected but not loaded. The steps go down to the end, press once
    // more there, climb back to the start, and press once more there.
    const Step steps[] = {
        {true, 1, "MEMS", true, true},
        {true, 2, "Dynamic", true, false},
        {true, 2, "Dynamic", true, false}, // at the end: nothing
        {false, 1, "MEMS", true, true},
        {false, 0, "Studio condenser", false, true},
        {false, 0, "Studio condenser", false, true}, // at the start: nothing
    };
    openPresets();
    auto *list = control<QComboBox>(*w, "cbMicPresets");
    auto *prev = control<QPushButton>(*w, "btnMicPresetPrev");
    auto *next = control<QPushButton>(*w, "btnMicPresetNext");
    for (const Step &s : steps) {
        // Each step presses next or previous, as its first member says.
        QPushButton *button = s.next ? next : prev;
        // A disabled button takes no click; its handler alone does nothing there.
        if (button->isEnabled())
            QTest::mouseClick(button, Qt::LeftButton);
        else if (s.next)
            w->btnMicPresetNextClick(button);
        else
            w->btnMicPresetPrevClick(button);
        // Labels each failure, for example "> to MEMS".
        const std::string where = std::string(s.next ? ">" : "<") + " to " + s.loaded;
        EXPECT_EQ(list->currentIndex(), s.index) << where;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Decibrix - \"%1\"").arg(s.loaded)) << where;
        EXPECT_EQ(w->budget().state().PresetName, QLatin1String(s.loaded)) << where;
        EXPECT_EQ(prev->isEnabled(), s.prev) << where;
        EXPECT_EQ(next->isEnabled(), s.nextEnabled) << where;
    }

    // With nothing selected, next loads the first preset; previous does nothing.
    list->setCurrentIndex(-1);
    w->btnMicPresetPrevClick(prev);
    EXPECT_EQ(list->currentIndex(), -1);
    w->btnMicPresetNextClick(next);
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(w->budget().state().PresetName, QStringLiteral("Studio condenser"));
}

TEST_F(PresetWindow, BrowsingAnEmptyListDoesNothing) {
    // On an empty list, both handlers called without a sender change neither the selection nor the
    // preset name.
    w->btnMicPresetNextClick(nullptr);
    w->btnMicPresetPrevClick(nullptr);
    EXPECT_EQ(control<QComboBox>(*w, "cbMicPresets")->currentIndex(), -1);
    EXPECT_TRUE(w->budget().state().PresetName.isEmpty());
}

TEST_F(PresetWindow, LoadingWritesFieldsWithoutRecalculating) {
    openPresets();
    // The snapshot keeps the status line and meter, which only a recalculation would change.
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
    // The section's -38 dBV gives 12.6 mV and -35.8 dBu, since 0 dBu lies about 2.2 dB above 0
    // dBV. Noise at 14 dB SPL sits 80 dB below the 94 dB SPL reference, so -38 - 80 = -118 dBV and
    // -115.8 dBu.
    EXPECT_EQ(field("seMicMaxLevel_dBSPL")->text(), QStringLiteral("132"));
    EXPECT_EQ(field("seMicSens_mV")->text(), QStringLiteral("12.6"));
    EXPECT_EQ(field("seMicSens_dBu")->text(), QStringLiteral("-35.8"));
    EXPECT_EQ(field("seMicSens_dBV")->text(), QStringLiteral("-38.0"));
    EXPECT_EQ(field("seMicNoise_uV")->text(), QStringLiteral("1.3"));
    EXPECT_EQ(field("seMicNoise_dBu")->text(), QStringLiteral("-115.8"));
    EXPECT_EQ(field("seMicNoise_dBV")->text(), QStringLiteral("-118.0"));
    EXPECT_EQ(field("seMicNoise_dBSPL")->text(), QStringLiteral("14.0"));
    // The description is the type and pattern joined by "  -  ", then the band in Hz on a second
    // line.
    EXPECT_EQ(control<QLabel>(*w, "lblMicDesc")->text(),
              QStringLiteral("Condenser  -  Cardioid\n20-20000 Hz"));
    EXPECT_FALSE(presetErrorShown(*w));
    // The section's Digital=0 selects the analog kind.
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
    // Setting the gain now changes the status line, which the load itself left alone.
    typeValue(field("seAmpGain_dB"), QStringLiteral("0"));
    EXPECT_NE(control<RichLabel>(*w, "lblCalcMain")->plainText(), before.status);
}

TEST_F(PresetWindow, LoadingADigitalPresetLeavesTheAnalogFields) {
    openPresets();
    const QStringList analog = {field("seMicSens_mV")->text(), field("seMicSens_dBu")->text(),
                                field("seMicNoise_uV")->text(), field("seMicNoise_dBu")->text()};
    const bool dbfsEnabled = field("seMicSens_dBFS")->isEnabled();

    // "mems" finds the "MEMS" section regardless of case, while the title shows the name as it was
    // asked for.
    w->LoadMicPreset(QStringLiteral("mems"));

    EXPECT_TRUE(control<RadioButton>(*w, "rbMicDigital")->isChecked());
    EXPECT_FALSE(control<RadioButton>(*w, "rbMicAnalog")->isChecked());
    EXPECT_EQ(field("seMicSens_dBFS")->text(), QStringLiteral("-26.0"));
    EXPECT_EQ(field("seMicNoise_dBFS")->text(), QStringLiteral("-90.0"));
    // The noise in dB SPL is 94 minus the distance between sensitivity and noise: -26 - (-90) =
    // 64, and 94 - 64 = 30.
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

// The file writes 0,0126 volts: the same microphone in a comma and a point locale.
TEST_F(PresetWindow, LoadingReadsVoltsTheSameInEveryLocale) {
    // With a German default locale the fields use a decimal comma.
    QLocale::setDefault(QLocale(QLocale::German));
    openPresets();
    w->LoadMicPreset(QStringLiteral("Dynamic"));
    // The value read is the same in both locales, while each locale formats the shown fields in
    // its own way.
    EXPECT_EQ(w->budget().state().MicParams.MicSens_V, 0.0126);
    EXPECT_EQ(field("seMicSens_mV")->text(), QStringLiteral("12,6"));
    EXPECT_EQ(field("seMicSens_dBu")->text(), QStringLiteral("-35,8"));

    // Back to the C locale, where the same load shows a decimal point.
    QLocale::setDefault(QLocale::c());
    w->LoadMicPreset(QStringLiteral("Dynamic"));
    EXPECT_EQ(w->budget().state().MicParams.MicSens_V, 0.0126);
    EXPECT_EQ(field("seMicSens_mV")->text(), QStringLiteral("12.6"));
    EXPECT_EQ(field("seMicSens_dBu")->text(), QStringLiteral("-35.8"));
}

TEST_F(PresetWindow, AMissingSectionLoadsDefaultsAndRaisesTheErrorFlag) {
    openPresets();
    const QString sensMv = field("seMicSens_mV")->text();
    // "Nowhere" is not a section of the open file.
    w->LoadMicPreset(QStringLiteral("Nowhere"));
    EXPECT_TRUE(presetErrorShown(*w));
    const auto *flag = control<QLabel>(*w, "lblMicPresetParamsError");
    EXPECT_EQ(flag->text(), QStringLiteral("Error found in Mic preset parameters"));
    // The flag's geometry, colours and filled background are checked as they are set.
    EXPECT_EQ(flag->geometry(), QRect(14, 79, 274, 14)); // inside Panel1's two-pixel frame
    EXPECT_EQ(flag->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(flag->palette().color(QPalette::WindowText), QColor(Qt::yellow));
    EXPECT_TRUE(flag->autoFillBackground());
    // An empty type and pattern and a 0-0 Hz band make up the description.
    EXPECT_EQ(control<QLabel>(*w, "lblMicDesc")->text(), QStringLiteral("  -  \n0-0 Hz"));
    EXPECT_EQ(field("seMicMaxLevel_dBSPL")->text(), QStringLiteral("0"));
    // The sensitivity in mV keeps its text, while the maximum level shows 0.
    EXPECT_EQ(field("seMicSens_mV")->text(), sensMv);
    EXPECT_TRUE(control<RadioButton>(*w, "rbMicAnalog")->isChecked());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Decibrix - \"Nowhere\""));

    // The flag stays until the next load, which lowers it.
    w->LoadMicPreset(QStringLiteral("Studio condenser"));
    EXPECT_FALSE(presetErrorShown(*w));
}

TEST_F(PresetWindow, LoadingWithoutAFileChangesNothing) {
    const Shown start = shown();
    // With no file open, a load changes nothing the window shows.
    w->LoadMicPreset(QStringLiteral("Studio condenser"));
    EXPECT_EQ(shown(), start);

    // The file removed between listing and loading.
    openPresets();
    const Shown listed = shown();
    // The file is removed after it was listed, and the load that follows leaves the window as it
    // was.
    ASSERT_TRUE(QFile::remove(w->presetFileName()));
    w->LoadMicPreset(QStringLiteral("Studio condenser"));
    EXPECT_EQ(shown(), listed);
}

// Pressing ">" after the file was removed: the caption and the fields keep
// the preset they show; no name without its values.
TEST_F(PresetWindow, BrowsingAfterTheFileWasRemovedChangesNothing) {
    openPresets();
    QTest::mouseClick(control<QPushButton>(*w, "btnMicPresetNext"), Qt::LeftButton);
    // One press on next loads the second preset, MEMS.
    ASSERT_EQ(w->windowTitle(), QStringLiteral("Decibrix - \"MEMS\""));
    ASSERT_TRUE(QFile::remove(w->presetFileName()));
    const Shown before = shown();
    QTest::mouseClick(control<QPushButton>(*w, "btnMicPresetNext"), Qt::LeftButton);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Decibrix - \"MEMS\""));
    EXPECT_EQ(shown(), before);
}

// A screen reader names the list by its caption, whichever preset it holds.
TEST_F(PresetWindow, ThePresetListKeepsItsAccessibleName) {
    auto *list = control<QComboBox>(*w, "cbMicPresets");
    // The accessible name comes from the list's caption, not from the item it holds.
    QAccessibleInterface *acc = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(acc, nullptr);
    EXPECT_EQ(acc->text(QAccessible::Name), QStringLiteral("Presets"));
    openPresets();
    QTest::mouseClick(control<QPushButton>(*w, "btnMicPresetNext"), Qt::LeftButton);
    // The interface is fetched again after the change, so the check reads the list's current
    // state.
    acc = QAccessible::queryAccessibleInterface(list);
    EXPECT_EQ(acc->text(QAccessible::Name), QStringLiteral("Presets"));
    EXPECT_EQ(acc->text(QAccessible::Value), QStringLiteral("MEMS"));
    EXPECT_EQ(acc->role(), QAccessible::ComboBox);
}

TEST_F(PresetWindow, LoadingSetsTheBrowsingButtonsFromTheSelection) {
    struct Case {
        int selected;
        bool prev, next;
    };
    openPresets();
    // Each load is of MEMS, yet the buttons follow the selected index. With nothing selected (-1),
    // previous is disabled and next stays enabled.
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
    // The bytes are UTF-16 little-endian with a byte-order mark: FF FE, then each code unit with
    // its low byte first.
    const std::u16string text = u"[Kondensator \u00C4]\r\nSens_dBV=-40\r\n";
    QByteArray utf16("\xFF\xFE", 2);
    for (const char16_t u : text)
        utf16.append(char(u & 0xFF)).append(char(u >> 8));
    w->OpenPresetFile(write(QStringLiteral("utf16.dat"), utf16));
    ASSERT_EQ(listItems(), QStringList{QStringLiteral("Kondensator \u00C4")});
    w->LoadMicPreset(control<QComboBox>(*w, "cbMicPresets")->itemText(0));
    EXPECT_EQ(field("seMicSens_dBV")->text(), QStringLiteral("-40.0"));

    // A lone 0xF6 byte is not valid UTF-8; the list shows it as the Latin-1 character of that
    // byte.
    w->OpenPresetFile(write(QStringLiteral("ansi.dat"), "[K\xF6nig]\nSens_dBV=-41\n"));
    ASSERT_EQ(listItems(), QStringList{QStringLiteral("K\u00F6nig")});
    w->LoadMicPreset(control<QComboBox>(*w, "cbMicPresets")->itemText(0));
    EXPECT_EQ(field("seMicSens_dBV")->text(), QStringLiteral("-41.0"));
}

// ---------------------------------------------------------------------------
// Opening a file named on the command line or dropped on the window, and
// picking a preset as the user picks it.

// The window after a pick is the load and the kind switch, run by the budget
// on its own: every field, enabled state, the meter and the status line.
TEST_F(PresetWindow, PickingLoadsThePresetAndRecalculatesWithIt) {
    // Each locale gets a new window, and replacing w destroys the previous one.
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        w = std::make_unique<TfmMain>();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        const QString path = write(QStringLiteral("mics.dat"), kPresets);
        // An empty return means the file was opened without complaint.
        ASSERT_EQ(w->openGivenPresetFile(path), QString());
        auto *list = control<QComboBox>(*w, "cbMicPresets");
        // The same file is read apart from the window, for the expected values.
        const ProfileFile file = ProfileFile::open(QFile::encodeName(path).toStdString());
        // The same picks, in the same order, given to a budget of its own.
        LevelBudget expected;
        expected.start();
        // The user picks with the arrow keys: down through the list and back up.
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up}) {
            list->setFocus();
            QTest::keyClick(list, key);
            const int i = list->currentIndex();
            const QString name = list->itemText(i);
            const std::string where = locale.name().toStdString() + " " + name.toStdString();

            TMicParams preset;
            // The preset is read with the current locale's decimal separator, as the window reads
            // it.
            ReadMicPreset(file, name.toStdString(),
                          QString(numfmt::decimalSeparator()).toStdString(), preset);
            const PresetLoad load = expected.applyPreset(preset);
            // The load comes first and the kind switch second, the order the window follows after
            // a pick.
            expected.switchKind();

            for (Field f : allFields()) {
                const SpinField *shown = field(fieldDesign(f).name);
                EXPECT_EQ(shown->text(), expected.text(f)) << where << " " << fieldDesign(f).name;
                EXPECT_EQ(shown->isEnabled(), expected.field(f).enabled)
                    << where << " " << fieldDesign(f).name;
            }
            EXPECT_EQ(control<RadioButton>(*w, "rbMicDigital")->isChecked(), load.view.digital)
                << where;
            EXPECT_EQ(control<LevelMeter>(*w, "pbLevelMeter")->position(), expected.meterPosition())
                << where;
            // A fresh RichLabel renders the expected status line, so both sides are plain text
            // built the same way.
            RichLabel status;
            status.addLine(expected.statusLine());
            EXPECT_EQ(control<RichLabel>(*w, "lblCalcMain")->plainText(), status.plainText())
                << where;
            const ChartAxis &right = control<LevelChart>(*w, "Chart1")->RightAxis;
            EXPECT_EQ(right.minimum(), expected.electricScale().minimum) << where;
            EXPECT_EQ(right.maximum(), expected.electricScale().maximum) << where;
            EXPECT_EQ(control<QLabel>(*w, "lblMicDesc")->text(), load.view.description) << where;
            EXPECT_EQ(presetErrorShown(*w), load.view.error) << where;
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Decibrix - \"%1\"").arg(name)) << where;
        }
    }
    // What the status line says once the data-sheet example is picked: the
    // dynamic range and SNR now come from the preset.
    w->openGivenPresetFile(dir.filePath(QStringLiteral("mics.dat")),
                           QStringLiteral("Studio condenser"));
    // The Studio condenser's maximum of 132 and noise of 14 dB SPL give a range of 132 - 14 = 118
    // dB and an SNR of 94 - 14 = 80 dB.
    EXPECT_TRUE(control<RichLabel>(*w, "lblCalcMain")
                    ->plainText()
                    .startsWith(QStringLiteral("[Dyn : 118 dB ; SNR : 80 dB]")))
        << control<RichLabel>(*w, "lblCalcMain")->plainText().toStdString();
}

TEST_F(PresetWindow, AGivenFileIsListedWithNothingLoaded) {
    const Shown before = shown();
    const QString path = write(QStringLiteral("mics.dat"), kPresets);
    EXPECT_EQ(w->openGivenPresetFile(path), QString());
    EXPECT_EQ(listItems(), (QStringList{"Studio condenser", "MEMS", "Dynamic"}));
    // Opening a given file selects the first section without loading it.
    EXPECT_EQ(control<QComboBox>(*w, "cbMicPresets")->currentIndex(), 0);
    Shown expected = before;
    expected.fileName = path;
    EXPECT_EQ(shown(), expected);

    // With a preset named beside it, that one is picked; names match as
    // sections do, without case and surrounding blanks.
    EXPECT_EQ(w->openGivenPresetFile(path, QStringLiteral(" mems ")), QString());
    EXPECT_EQ(control<QComboBox>(*w, "cbMicPresets")->currentIndex(), 1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Decibrix - \"MEMS\""));
    EXPECT_TRUE(control<RadioButton>(*w, "rbMicDigital")->isChecked());
    EXPECT_TRUE(field("seMicSens_dBFS")->isEnabled());
}

TEST_F(PresetWindow, AGivenFileThatCannotBeReadChangesNothingAndSaysWhy) {
    const QString missing = dir.filePath(QStringLiteral("missing.dat"));
    const Shown before = shown();
    // A file that cannot be read returns a message naming the path and the reason, and leaves the
    // window as it was.
    EXPECT_EQ(w->openGivenPresetFile(missing),
              QStringLiteral("'%1': No such file or directory").arg(missing));
    EXPECT_EQ(w->openGivenPresetFile(dir.path(), QStringLiteral("MEMS")),
              QStringLiteral("'%1': is a directory").arg(dir.path()));
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(control<QComboBox>(*w, "cbMicPresets")->count(), 0);

    // A preset the file does not hold: the file is listed, nothing is loaded.
    const QString path = write(QStringLiteral("mics.dat"), kPresets);
    // A missing preset returns its message, while the file itself is still opened and listed.
    EXPECT_EQ(w->openGivenPresetFile(path, QStringLiteral("Ribbon")),
              QStringLiteral("no preset 'Ribbon' in '%1'").arg(path));
    EXPECT_EQ(listItems().size(), 3);
    Shown expected = before;
    expected.fileName = path;
    EXPECT_EQ(shown(), expected);
}

TEST_F(PresetWindow, ADroppedFileOpensAndAnythingElseIsRefused) {
    const QString path = write(QStringLiteral("mics.dat"), kPresets);
    const QString other = write(QStringLiteral("other.dat"), "[Other]\n");
    // Sends the enter event and then the drop, even when the enter was refused, and returns
    // whether the window accepted the enter.
    const auto drop = [&](const QList<QUrl> &urls) {
        QMimeData mime;
        mime.setUrls(urls);
        const QPoint at = w->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &enter);
        QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &dropped);
        return enter.isAccepted();
    };
    const Shown before = shown();
    // A directory, two files at once, and a URL that is not a local file are each refused, and the
    // window is left unchanged.
    EXPECT_FALSE(drop({QUrl::fromLocalFile(dir.path())}));
    EXPECT_FALSE(drop({QUrl::fromLocalFile(path), QUrl::fromLocalFile(other)}));
    EXPECT_FALSE(drop({QUrl(QStringLiteral("https://example.org/mics.dat"))}));
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(control<QComboBox>(*w, "cbMicPresets")->count(), 0);

    // A single local file is accepted and opened; as with any opening, no preset is loaded.
    EXPECT_TRUE(drop({QUrl::fromLocalFile(path)}));
    EXPECT_EQ(listItems(), (QStringList{"Studio condenser", "MEMS", "Dynamic"}));
    Shown expected = before;
    expected.fileName = path;
    EXPECT_EQ(shown(), expected);
}

// A picture given or dropped as a preset file: standard error says it is no
// text, as the presets command does, and whatever the window shows of its
// bytes is printable; a pick still loads the section as written.
TEST_F(PresetWindow, AFileThatIsNotTextIsSaidAndShownPrintably) {
    // The file starts like a PNG, holds NUL bytes, and has section names and values that carry
    // control bytes.
    const QString png = write(QStringLiteral("logo.png"),
                              QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(3, '\0') +
                                  "\rIHDR\n[\x01Logo]\n[\x1b[31mRed\x01]\nType=Con\x7f\x02"
                                  "denser\nSens_dBV=-38\n");
    QStringList said;
    // reportLine captures what the window would write to standard error.
    w->reportLine = [&](const QString &line) { said << line; };
    const QString warning =
        QStringLiteral("warning: '%1': not a text file (NUL bytes); its presets may be garbage")
            .arg(png);
    const auto drop = [&] {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(png)});
        const QPoint at = w->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &enter);
        QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &dropped);
    };
    // Rejects C0 control characters, DEL and the C1 controls.
    const auto printable = [](const QString &text) {
        for (const QChar c : text)
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
                return false;
        return true;
    };
    // Opening a given file and dropping one each warn once.
    EXPECT_EQ(w->openGivenPresetFile(png), QString());
    EXPECT_EQ(said, QStringList{warning});
    drop();
    EXPECT_EQ(said, (QStringList{warning, warning}));

    auto *list = control<QComboBox>(*w, "cbMicPresets");
    // Each control byte becomes U+FFFD, while the printable text after the escape stays as
    // written.
    EXPECT_EQ(listItems(),
              (QStringList{QStringLiteral("\uFFFDLogo"), QStringLiteral("\uFFFD[31mRed\uFFFD")}));
    list->setFocus();
    // One key press down picks index 1, which loads its section.
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentIndex(), 1);
    EXPECT_EQ(field("seMicSens_dBV")->text(), QStringLiteral("-38.0"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Decibrix - \"\uFFFD[31mRed\uFFFD\""));
    const QString description = control<QLabel>(*w, "lblMicDesc")->text();
    // The 0x7F and 0x02 in the type are each shown as U+FFFD.
    EXPECT_TRUE(description.startsWith(QStringLiteral("Con\uFFFD\uFFFDdenser  -  ")))
        << description.toStdString();
    for (const QString &line : description.split(QLatin1Char('\n')))
        EXPECT_TRUE(printable(line)) << line.toStdString();
}

// The spin fields cover most of the top panels: a file dropped on any of them
// opens as on the window, and text dropped on one still goes into it.
TEST_F(PresetWindow, AFileDroppedOnAFieldOpensAsOnTheWindow) {
    // The two files alternate so that each drop changes the list, showing that every drop opened
    // its file.
    const QString paths[] = {write(QStringLiteral("mics.dat"), kPresets),
                             write(QStringLiteral("other.dat"), "[Other]\n")};
    const QStringList listed[] = {{"Studio condenser", "MEMS", "Dynamic"}, {"Other"}};
    const QList<SpinField *> fields = w->findChildren<SpinField *>();
    // Every spin field of the window is tried, not just the level fields.
    ASSERT_EQ(fields.size(), 15);
    const QStringList texts = fieldTexts();
    int n = 0;
    for (SpinField *f : fields) {
        SCOPED_TRACE(f->objectName().toStdString());
        const int which = n++ % 2; // each drop changes the list
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(paths[which])});
        mime.setText(paths[which]); // as file managers offer it
        QLineEdit *edit = f->lineEdit();
        const QPoint at = edit->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &dropped);
        EXPECT_EQ(listItems(), listed[which]);
    }
    EXPECT_EQ(fieldTexts(), texts); // opening a file loads no preset

    SpinField *gain = field("seAmpGain_dB");
    const QString before = gain->text();
    QMimeData text;
    text.setText(QStringLiteral("7"));
    // Dropping near the right end of the text puts the "7" after what the field holds.
    const QPoint end(gain->lineEdit()->width() - 2, gain->lineEdit()->height() / 2);
    QDragEnterEvent enter(end, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(gain->lineEdit(), &enter);
    QDropEvent dropped(end, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(gain->lineEdit(), &dropped);
    EXPECT_TRUE(dropped.isAccepted());
    EXPECT_EQ(gain->text(), before + QLatin1Char('7'));
}

} // namespace

TEST_F(PresetWindow, ChainLevelsFollowEachPresetPicked) {
    // An interface reading 0 dBFS at 0 dBu at the gain field's 20 dB: its
    // clip point is 0 - 20 - s + 94 dBSPL for a sensitivity of s dBu, and a
    // digital microphone's gain clips at 94 - S - 20 for S dBFS (the MEMS).
    ChainInputs chain;
    chain.converterRef = 0;
    // A chain with a reference of 0 is shown before any preset is picked.
    w->ShowChain(chain);
    openPresets();
    auto *chart = control<LevelChart>(*w, "Chart1");
    // Paints the chart and checks that the 30 pixels near the plot's right end, on the row for
    // `spl`, are all magenta.
    auto clipLineAt = [&](double spl) {
        QImage img(chart->size(), QImage::Format_RGB32);
        QPainter p(&img);
        chart->paintChart(p);
        // Painting is ended before the pixels are read.
        p.end();
        const QRect plot = chart->ChartRect();
        const int row = chart->Series2.CalcYPosValue(spl);
        for (int x = plot.right() - 40; x < plot.right() - 10; ++x)
            if (img.pixel(x, row) != qRgb(0xFF, 0x40, 0xFF))
                return false;
        return true;
    };
    auto *list = control<QComboBox>(*w, "cbMicPresets");
    // The user picks with the arrow keys: down through the list and back up.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up}) {
        list->setFocus();
        QTest::keyClick(list, key);
        SCOPED_TRACE(list->currentText().toStdString());
        const bool digital = list->currentText() == QLatin1String("MEMS");
        // The MEMS at -26 dBFS clips at 94 + 26 - 20 = 100 dB SPL. The Studio condenser at -35.8
        // dBu clips at 0 - 20 + 35.8 + 94 = 109.8 dB SPL.
        const double clip = digital ? 94 - field("seMicSens_dBFS")->value() - 20
                                    : 0 - 20 - field("seMicSens_dBu")->value() + 94;
        EXPECT_TRUE(clipLineAt(clip));
    }
}
