// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/*
 * The main window: a view of the level budget (calc/levelbudget.h).
 *
 * Where things live: the budget in calc/, the chart component in chart/
 * (it knows no budget), the glue that shows a budget on a chart in
 * budgetchart/, the command line in cli/ (it drives the same budget and
 * never links this window), and this window in app/.
 *
 * One edit, end to end: a key typed into a level field changes its text; the
 * field hands the new text to the budget (LevelBudget::setText), which runs
 * the recalculation with the field as sender. The budget detaches the
 * handlers, converts the value into the sister units and writes those fields,
 * derives the microphone and amplifier outputs, sets the electric range from
 * the sensitivity, re-attaches the handlers, asks for a chart repaint and
 * computes the meter position and the status line. It reports each of these
 * changes as it happens, and the window mirrors it (mirror()): field texts
 * and enabled states, the kind buttons, the chart's electric scale (through
 * budgetchart/applyElectricScale), the repaint request, the meter and the
 * status label. The repaint later lays out the scales, hands each label
 * handler its tick's value for the text, and ends in the overlays, drawn
 * from the budget (budgetchart/showBudget, as for the chart command). The
 * kind buttons hand their check to the budget, which runs the kind switch.
 * Loading a preset reads the section (presets/), lets the budget apply it,
 * and sets the description, the error flag and the browsing buttons; a pick
 * in the preset list (or "<" and ">") is the budget's pickPreset: the load,
 * then the kind switch, whose recalculation carries the preset's dynamic
 * range and SNR to the readouts.
 *
 * Handlers are named after their control and event (cbMicPresetsChange) or
 * action (ActAppCloseExecute); they hold no arithmetic and forward to the
 * budget.
 */
#include "calc/levelbudget.h"
#include "calc/matching.h"
#include "presets/presetcheck.h"
#include "presets/presetlibrary.h"

#include <QMainWindow>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <string_view>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;

namespace chart {
class LevelChart;
} // namespace chart

namespace presets {
class ProfileFile;
} // namespace presets

namespace widgets {
class LevelMeter;
class RadioButton;
class RichLabel;
class SpinField;
} // namespace widgets

namespace app {

class TfmChain;

// What the program keeps of a file dialog; the real dialog exists only while shown.
struct TFileDialog {
    QString InitialDir;
    QString DefaultExt;
    QString Filter;
    QString FileName;
    bool save = false;
    // Replaces the real dialog (tests); returns false when cancelled.
    std::function<bool(TFileDialog &dialog)> executeHook;
    bool Execute(QWidget *parent);
};

class TfmMain : public QMainWindow {
    Q_OBJECT
public:
    // Builds the layout, then runs FormCreate.
    explicit TfmMain(QWidget *parent = nullptr);
    ~TfmMain() override;

    calc::LevelBudget &budget() { return m_budget; }
    const calc::LevelBudget &budget() const { return m_budget; }

    TFileDialog OpenDialog1;
    TFileDialog SaveDialog1;
    // The program's folder (the dialogs start there) and the open preset file.
    const QString &appDir() const { return AppDir; }
    const QString &presetFileName() const { return PresetFileName; }

    // Start-up and actions.
    void FormCreate(QObject *Sender);
    void ActAppCloseExecute(QObject *Sender);

    // Kept because the window's design names them, though no control reaches
    // them: rbMicAnalogClick (the kind buttons hand their check to the budget,
    // LevelBudget::checkKind, which runs the same switch), LoadMicPreset (the
    // list's pick loads through the budget's pickPreset) and the file actions
    // ActMicPresetFileOpen/Save/SaveAsExecute (their actions are disabled at
    // start). The tests drive them as the design does.
    // The kind switch for the kind that is checked now.
    void rbMicAnalogClick(QObject *Sender);

    // Chart.
    void InitChart();
    void RefreshChart(QObject *Sender);
    // The chart draws the levels of this preamp and converter too, at the
    // gain field's value, from now on; a chain of nothing given draws the
    // microphone alone.
    void ShowChain(const calc::ChainInputs &chain);
    const std::optional<calc::ChainInputs> &shownChain() const { return m_chain; }

    // Chain mode: the Display menu's last item "Preamp and Converter...",
    // which opens the Preamp and Converter window, opened now; the chain
    // remembered in the user's settings, with each option given on the
    // command line (`given`, by name) standing over it. A plain start never
    // calls this: it reads and writes no settings.
    void EnterChainMode(const calc::ChainInputs &commandLine, const QStringList &given);
    bool inChainMode() const { return m_chainWindow != nullptr; }
    TfmChain *chainWindow() const { return m_chainWindow; }
    QAction *chainAction() const { return ActDisplayChain; }
    void ActDisplayChainExecute(QObject *Sender);
    // Writes a gain into the gain field, which recalculates as typing does.
    void setGainField(double gain);

    // Presets.
    void InitFilePaths();
    void ActMicPresetFileOpenExecute(QObject *Sender);
    void OpenPresetFile(const QString &path);
    void ActMicPresetFileSaveAsExecute(QObject *Sender);
    void ActMicPresetFileSaveExecute(QObject *Sender);
    void SavePresetFile(const QString &path);
    void btnMicPresetPrevClick(QObject *Sender);
    void btnMicPresetNextClick(QObject *Sender);
    void cbMicPresetsChange(QObject *Sender);
    void UpdateCaption();
    void report(const QString &line);
    // Loads preset `name` of the open file, as the list's pick does but
    // without the kind switch, and shows its description and error flag.
    void LoadMicPreset(const QString &name);
    // A preset file named on the command line or dropped on the window: a
    // readable regular file is opened as the Open... action opens it, then
    // `presetName`, if given, is picked as the user picks it. Otherwise
    // nothing changes. Returns one line for the user when something could not
    // be done.
    QString openGivenPresetFile(const QString &path, const QString &presetName = QString());
    // The microphone library, opened as a given preset file is.
    QString openLibrary(const QString &presetName = QString());
    // Finds the library in place of findMicrophoneLibrary() (tests, whose
    // executables are not the program's).
    std::function<presets::MicrophoneLibrary()> findLibraryHook;
    // What the command line asks of the window at start: the preset file or
    // the library (at most one), and the preset to pick.
    QString openFromCommandLine(const QString &presetFile, bool library, const QString &presetName);
    // Says, in one line, that a picked preset loses values of its file (the
    // line of presets/presetcheck.h), or warns of a given file that is cut or
    // not text. Standard error unless replaced.
    std::function<void(const QString &line)> reportLine;

protected:
    // One regular file dropped on the window opens; anything else is refused.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // An action of the action list: its member, name and caption, and the
    // handler its trigger runs (none: the action stays disabled).
    struct ActionRow {
        QAction *TfmMain::*action;
        const char *name;
        const char *caption;
        void (TfmMain::*execute)(QObject *Sender) = nullptr;
        // Whether the window has the action (as MenuEntry::when); none: always.
        bool (*when)(const TfmMain &window) = nullptr;
    };
    struct MenuRow {
        QMenu *TfmMain::*menu;
        const char *name;
        const char *title;
    };
    // One entry of a menu: an action, or a separator by its name.
    struct MenuEntry {
        QMenu *TfmMain::*menu;
        QAction *TfmMain::*action;
        const char *separator = nullptr;
        // Whether the window shows the entry, asked as the menus are built
        // and again when the window's mode changes; none: always.
        bool (*when)(const TfmMain &window) = nullptr;
    };
    // The actions and the menu bar, from the tables in frmMain.cpp; called
    // again when the window's mode changes, it adds the rows whose `when`
    // now holds.
    void buildActionsAndMenus();
    // The layout in its parts; positions come from one table (frmMain.cpp).
    void buildLayout();
    void buildPanels();
    void buildPresetControls(const std::array<QFrame *, 2> &panels);
    void buildMicrophoneControls(const std::array<QFrame *, 2> &panels);
    void buildSourceControls(const std::array<QFrame *, 2> &panels);
    void buildStatusStrip();
    void connectControls();
    void setTabOrder();
    // Shows one change of the budget.
    void mirror(const calc::BudgetChange &change);
    void showKind();
    // The preset error label, made the first time it shows: the first frame has none.
    void showPresetError(bool shown);
    widgets::SpinField *fieldWidget(calc::Field f) const {
        return m_fields[static_cast<size_t>(f)];
    }
    // Loads preset `name` of the open file with `load` (a load or a whole
    // pick, presets/micpreset.h) and shows the result; false when the file
    // is gone.
    using PresetLoader = calc::PresetLoad (*)(calc::LevelBudget &, const presets::ProfileFile &,
                                              std::string_view);
    bool showPresetLoad(const QString &name, PresetLoader load);
    QString openGiven(const QString &path, const QString &presetName, bool library);
    // The open file's findings, counted once when it opens, for the line a
    // pick of a preset with findings gives.
    presets::PresetFindingCounts m_presetFindings;
    bool m_presetFileIsLibrary = false;

    calc::LevelBudget m_budget;
    std::optional<calc::ChainInputs> m_chain;
    TfmChain *m_chainWindow = nullptr;
    QTimer *m_rememberChain = nullptr; // chain mode only
    QAction *ActDisplayChain = nullptr;
    QString AppDir;
    QString PresetFileName;

    QFrame *Panel1 = nullptr;
    QFrame *Panel3 = nullptr;
    QFrame *Panel2 = nullptr;
    chart::LevelChart *Chart1 = nullptr;

    QComboBox *cbMicPresets = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *btnMicresetRename = nullptr;
    QPushButton *btnMicPresetPrev = nullptr;
    QPushButton *btnMicPresetNext = nullptr;
    widgets::RadioButton *rbMicAnalog = nullptr;
    widgets::RadioButton *rbMicDigital = nullptr;
    // The thirteen level fields, by Field.
    std::array<widgets::SpinField *, calc::kFieldCount> m_fields{};
    QLabel *lblMicDesc = nullptr;
    QLabel *lblMicPresetParamsError = nullptr;

    widgets::SpinField *AdvSpinEdit2 = nullptr;
    widgets::RadioButton *rbSourceIsPoint = nullptr;
    widgets::RadioButton *rbSourceIsLine = nullptr;
    QCheckBox *cbShowDangerThrs = nullptr;
    QCheckBox *cbShowPainThrs = nullptr;
    QCheckBox *cbShowHearingThrs = nullptr;
    widgets::SpinField *AdvSpinEdit5 = nullptr;

    widgets::LevelMeter *pbLevelMeter = nullptr;
    widgets::RichLabel *lblCalcMain = nullptr;

    QMenu *File1 = nullptr;
    QMenu *Presets1 = nullptr;
    QMenu *Display1 = nullptr;
    QMenu *Help1 = nullptr;

    QAction *ActMicPresetFileOpen = nullptr;
    QAction *ActMicPresetFileSave = nullptr;
    QAction *ActMicPresetFileSaveAs = nullptr;
    QAction *ActMicPresetNew = nullptr;
    QAction *ActMicPresetRename = nullptr;
    QAction *ActMicPresetDelete = nullptr;
    QAction *ActAppClose = nullptr;
    QAction *ActDisplayShowHearingThreshold = nullptr;
    QAction *ActDisplayShowDangerThreshold = nullptr;
    QAction *ActDisplayShowPainThreshold = nullptr;
    QAction *ActAppReadMe = nullptr;
    QAction *ActAppAbout = nullptr;
};

} // namespace app
