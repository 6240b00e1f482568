// Placeholder: the preset file actions, browsing and loading.
#include "app/frmMain.h"

#include <QCoreApplication>
#include <QDir>

// Runs executeHook when one is set; otherwise the dialog counts as not accepted. The parent is not
// used.
bool TFileDialog::Execute(QWidget *) {
    return executeHook ? executeHook(*this) : false;
}

// AppDir is the executable's directory with a trailing separator, in native form. Both dialogs
// start there, filtered to .dat, and only the save dialog is marked as saving.
void TfmMain::InitFilePaths() {
    state.AppDir =
        QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    state.PresetFileName.clear();
    state.PresetName.clear();
    for (TFileDialog *d : {&OpenDialog1, &SaveDialog1}) {
        d->InitialDir = state.AppDir;
        d->DefaultExt = QStringLiteral(".dat");
        d->Filter = QStringLiteral("Mic Set|*.dat");
    }
    SaveDialog1.save = true;
}
void TfmMain::ActMicPresetFileOpenExecute(QObject *) {}
void TfmMain::OpenPresetFile(const QString &) {}
void TfmMain::ActMicPresetFileSaveAsExecute(QObject *) {}
void TfmMain::ActMicPresetFileSaveExecute(QObject *) {}
void TfmMain::SavePresetFile(const QString &) {}
void TfmMain::btnMicPresetPrevClick(QObject *) {}
void TfmMain::btnMicPresetNextClick(QObject *) {}
void TfmMain::cbMicPresetsChange(QObject *) {}
// The preset name stands in quotes; an empty name gives `Decibrix - ""`.
void TfmMain::UpdateCaption() {
    setWindowTitle(QStringLiteral("Decibrix - \"") + state.PresetName + QLatin1Char('"'));
}
void TfmMain::LoadMicPreset(const QString &) {}
