// SPDX-License-Identifier: GPL-3.0-or-later
// The window's preset side: file dialogs and paths, the file actions, the
// preset list with its browsing buttons, the caption, and loading a preset
// into the budget. Reading happens in presets/, deriving in the budget.
#include "app/frmMain.h"
#include "calc/numfmt.h"
#include "presets/micpreset.h"
#include "presets/namedfile.h"
#include "presets/profilefile.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStringList>
#include <QUrl>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace app {

namespace {

// "Mic Set|*.dat|All|*.*" -> "Mic Set (*.dat);;All (*.*)"
QString qtFilter(const QString &filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    return out.join(QStringLiteral(";;"));
}

std::string localPath(const QString &path) {
    return QFile::encodeName(path).toStdString();
}

// The one regular file a drag carries, or an empty path.
QString droppedFile(const QMimeData *mime) {
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1)
        return {};
    const QUrl url = mime->urls().constFirst();
    if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile())
        return {};
    return url.toLocalFile();
}

} // namespace

bool TFileDialog::Execute(QWidget *parent) {
    if (executeHook)
        return executeHook(*this);
    QFileDialog dialog(parent, QString(), InitialDir, qtFilter(Filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(DefaultExt.startsWith(QLatin1Char('.')) ? DefaultExt.mid(1)
                                                                    : DefaultExt);
    // Saving writes nothing, so there is nothing to confirm.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().constFirst();
    return true;
}

void TfmMain::InitFilePaths() {
    AppDir = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    PresetFileName.clear();
    m_budget.setPresetName(QString());
    for (TFileDialog *d : {&OpenDialog1, &SaveDialog1}) {
        d->InitialDir = AppDir;
        d->DefaultExt = QStringLiteral(".dat");
        d->Filter = QStringLiteral("Mic Set|*.dat");
    }
    SaveDialog1.save = true;
}

void TfmMain::ActMicPresetFileOpenExecute(QObject *) {
    if (!OpenDialog1.Execute(this))
        return;
    OpenPresetFile(OpenDialog1.FileName);
}

void TfmMain::OpenPresetFile(const QString &path) {
    if (!presets::ProfileFile::exists(localPath(path)))
        return;
    PresetFileName = path;
    const presets::ProfileFile file = presets::ProfileFile::open(localPath(PresetFileName));
    std::vector<std::string> names;
    file.readSections(names);
    m_presetFindings = presets::countPresetFindings(file, presets::userDecimalSeparator());
    m_presetFileIsLibrary = false;

    // The list shows a name with its control characters replaced, and keeps
    // the name as written for loading.
    cbMicPresets->clear();
    for (const std::string &name : names) {
        const QString written = QString::fromStdString(name);
        cbMicPresets->addItem(presets::printableText(written), written);
    }
    // A selection made here is not the user's pick, so nothing is loaded
    // (the list's change handler runs only when the user picks an item).
    if (cbMicPresets->count() > 0)
        cbMicPresets->setCurrentIndex(0);
}

void TfmMain::ActMicPresetFileSaveAsExecute(QObject *) {
    if (!SaveDialog1.Execute(this))
        return;
    SavePresetFile(SaveDialog1.FileName);
}

void TfmMain::ActMicPresetFileSaveExecute(QObject *) {
    if (presets::ProfileFile::exists(localPath(PresetFileName)))
        SavePresetFile(SaveDialog1.FileName);
    else
        ActMicPresetFileSaveAsExecute(nullptr);
}

void TfmMain::SavePresetFile(const QString &path) {
    // There is no writer: the reader is opened and closed, and the file is
    // neither created nor touched.
    (void)presets::ProfileFile::open(localPath(path));
}

void TfmMain::btnMicPresetPrevClick(QObject *Sender) {
    const int index = cbMicPresets->currentIndex();
    if (index > 0) {
        cbMicPresets->setCurrentIndex(index - 1);
        cbMicPresetsChange(Sender);
    }
}

void TfmMain::btnMicPresetNextClick(QObject *Sender) {
    const int index = cbMicPresets->currentIndex();
    if (index < cbMicPresets->count() - 1) {
        cbMicPresets->setCurrentIndex(index + 1);
        cbMicPresetsChange(Sender);
    }
}

void TfmMain::cbMicPresetsChange(QObject *) {
    if (cbMicPresets->currentIndex() < 0)
        return;
    // A file gone since it was listed loads nothing, and then nothing
    // changes: a caption naming a preset the fields do not hold would lie.
    const QString name = cbMicPresets->currentData().toString();
    if (!showPresetLoad(name, presets::PickMicPresetInto))
        return;
    if (const std::size_t n = m_presetFindings.of(name.toStdString())) {
        report(m_presetFileIsLibrary ? presets::libraryFindingsLine(name, n)
                                     : presets::presetFindingsLine(name, n, PresetFileName));
    }
    UpdateCaption();
}

void TfmMain::report(const QString &line) {
    if (reportLine)
        reportLine(line);
    else
        std::fprintf(stderr, "decibrix: %s\n",
                     presets::printableText(line).toLocal8Bit().constData());
}

void TfmMain::UpdateCaption() {
    setWindowTitle(QStringLiteral("Decibrix - \"") +
                   presets::printableText(m_budget.state().PresetName) + QLatin1Char('"'));
}

void TfmMain::LoadMicPreset(const QString &name) {
    (void)showPresetLoad(name, presets::LoadMicPresetInto);
}

bool TfmMain::showPresetLoad(const QString &name, PresetLoader load) {
    if (!presets::ProfileFile::exists(localPath(PresetFileName)))
        return false;
    showPresetError(false);
    const calc::MicPresetView view =
        load(m_budget, presets::ProfileFile::open(localPath(PresetFileName)), name.toStdString())
            .view;
    UpdateCaption();

    // The description's one line break is its own; a preset's text holds none.
    QStringList description = view.description.split(QLatin1Char('\n'));
    for (QString &line : description)
        line = presets::printableText(line);
    lblMicDesc->setText(description.join(QLatin1Char('\n')));
    showPresetError(view.error);

    const int count = cbMicPresets->count();
    const int index = cbMicPresets->currentIndex();
    btnMicPresetPrev->setEnabled(count > 0 && index > 0);
    btnMicPresetNext->setEnabled(count > 0 && index < count - 1);
    return true;
}

QString TfmMain::openGivenPresetFile(const QString &path, const QString &presetName) {
    return openGiven(path, presetName, false);
}

QString TfmMain::openLibrary(const QString &presetName) {
    const presets::MicrophoneLibrary library =
        findLibraryHook ? findLibraryHook() : presets::findMicrophoneLibrary();
    if (!library.problem.isEmpty())
        return library.problem;
    return openGiven(library.path, presetName, true);
}

QString TfmMain::openFromCommandLine(const QString &presetFile, bool library,
                                     const QString &presetName) {
    if (library)
        return openLibrary(presetName);
    if (!presetFile.isEmpty())
        return openGivenPresetFile(presetFile, presetName);
    return {};
}

QString TfmMain::openGiven(const QString &path, const QString &presetName, bool library) {
    const presets::NamedPresetFile named = presets::openNamedPresetFile(path);
    if (!named.problem.isEmpty())
        return presets::problemLine(path, named.problem);
    // As the presets command warns: the file is listed all the same.
    for (const QString &warning :
         {presets::cutLine(path, named.file), presets::notTextLine(path, named.file)})
        if (!warning.isEmpty())
            report(QStringLiteral("warning: ") + warning);
    OpenPresetFile(path);
    m_presetFileIsLibrary = library;
    if (presetName.isNull())
        return {};
    // The list holds the file's presets in file order.
    const std::size_t index = named.file.listedIndex(presetName.toStdString());
    if (index == presets::ProfileFile::npos)
        return presets::missingPresetLine(presetName, path, named.file);
    cbMicPresets->setCurrentIndex(static_cast<int>(index));
    cbMicPresetsChange(cbMicPresets);
    return {};
}

void TfmMain::dragEnterEvent(QDragEnterEvent *event) {
    if (droppedFile(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void TfmMain::dropEvent(QDropEvent *event) {
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // A file that cannot be read changes nothing, as a cancelled dialog.
    (void)openGivenPresetFile(path);
}

} // namespace app
