#pragma once
/*
 * The main window: it owns every control, the program's state and every handler.
 *
 * One edit, end to end: a key typed into a level field changes its text, and
 * the field's change handler runs seMicMaxLevel_dBSPLChange with the field as
 * sender (calc/frmRecalc.cpp). It detaches the handlers, converts the new value
 * into the sister units and writes those fields, derives the microphone and
 * amplifier outputs, sets the chart's electric range from the sensitivity,
 * re-attaches the handlers, asks the chart for a repaint and rewrites the bar
 * meter and the status line (calc/frmReadouts.cpp). The repaint later lays out
 * the scales, asks the label handlers for every label text and ends in
 * Chart1AfterDraw, which draws the overlays from the fields as they show and
 * the record's output levels (chart/frmChart.cpp). The radio buttons run
 * rbMicAnalogClick (calc/frmKindSwitch.cpp), which ends in the same
 * recalculation with no sender. Presets (presets/frmPresets.cpp) write fields
 * with the handlers detached and recalculate nothing.
 */
#include "calc/levelmodel.h"

#include <QMainWindow>
#include <QString>
#include <functional>

class ChartAxis;
class LevelChart;
class LevelMeter;
class RadioButton;
class RichLabel;
class SpinField;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPainter;
class QPushButton;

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

    // The program's state besides the controls.
    ProgramState state;

    // Window layout (app/frmMain.cpp).
    QFrame *Panel1 = nullptr;
    QFrame *Panel3 = nullptr;
    QFrame *Panel2 = nullptr;
    LevelChart *Chart1 = nullptr;

    QComboBox *cbMicPresets = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *btnMicresetRename = nullptr;
    QPushButton *btnMicPresetPrev = nullptr;
    QPushButton *btnMicPresetNext = nullptr;
    RadioButton *rbMicAnalog = nullptr;
    RadioButton *rbMicDigital = nullptr;
    SpinField *seMicMaxLevel_dBSPL = nullptr;
    SpinField *seMicNoise_dBSPL = nullptr;
    SpinField *seMicNoise_dBu = nullptr;
    SpinField *seMicNoise_dBV = nullptr;
    SpinField *seMicNoise_uV = nullptr;
    SpinField *seMicNoise_dBFS = nullptr;
    SpinField *seMicSens_dBu = nullptr;
    SpinField *seMicSens_dBV = nullptr;
    SpinField *seMicSens_mV = nullptr;
    SpinField *seMicSens_dBFS = nullptr;
    QLabel *lblMicDesc = nullptr;
    QLabel *lblMicPresetParamsError = nullptr;

    SpinField *seSourceLevel_dBSPL = nullptr;
    SpinField *AdvSpinEdit2 = nullptr;
    SpinField *seSourceLevel_Pa = nullptr;
    RadioButton *rbSourceIsPoint = nullptr;
    RadioButton *rbSourceIsLine = nullptr;
    QCheckBox *cbShowDangerThrs = nullptr;
    QCheckBox *cbShowPainThrs = nullptr;
    QCheckBox *cbShowHearingThrs = nullptr;
    SpinField *AdvSpinEdit5 = nullptr;
    SpinField *seAmpGain_dB = nullptr;

    LevelMeter *pbLevelMeter = nullptr;
    RichLabel *lblCalcMain = nullptr;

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

    TFileDialog OpenDialog1;
    TFileDialog SaveDialog1;

    // The thirteen fields bound to the recalculation, in the order handlers
    // are detached (seAmpGain_dB last: it is never detached).
    QList<SpinField *> levelFields() const;
    // The handlers as bound to the controls: each runs guarded, so an
    // exception is reported and the program goes on.
    std::function<void(QObject *)> recalcHandler();
    std::function<void(QObject *)> kindHandler();

    // Start-up and actions (app/frmMain.cpp).
    void FormCreate(QObject *Sender);
    void ActAppCloseExecute(QObject *Sender);
    void LoadMicParamsFromControls();

    // Recalculation, readouts and kind switch (calc/).
    void seMicMaxLevel_dBSPLChange(QObject *Sender);
    void DetachEditHandlers();
    void AttachEditHandlers();
    void rbMicAnalogClick(QObject *Sender);
    void SetElectricRange(double sensitivity);
    void UpdateLevelMeter();
    void UpdateStatusLine();

    // Chart (chart/frmChart.cpp).
    void InitChart();
    void LeftAxisDrawLabel(ChartAxis &Sender, QString &LabelText);
    void PaAxisDrawLabel(ChartAxis &Sender, QString &LabelText);
    void Pa2AxisDrawLabel(ChartAxis &Sender, QString &LabelText);
    void RightAxisDrawLabel(ChartAxis &Sender, QString &LabelText);
    void MilliVoltAxisDrawLabel(ChartAxis &Sender, QString &LabelText);
    void DbvAxisDrawLabel(ChartAxis &Sender, QString &LabelText);
    void DbfsAxisDrawLabel(ChartAxis &Sender, QString &LabelText);
    void Chart1AfterDraw(QObject *Sender);
    void RefreshChart(QObject *Sender);
    void DrawSideCaptions();
    void DrawReferenceLines();
    void DrawSourceMarkers();
    void DrawMaxLevelZone();
    void DrawClippingZone();
    void DrawNoiseZone();
    void DrawAcousticRangeBar();
    void DrawElectricRangeBar();

    // Presets (presets/frmPresets.cpp).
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
    void LoadMicPreset(const QString &name);

    // The painter of the chart paint in progress; overlays draw only on it.
    QPainter *Canvas = nullptr;

private:
    void buildLayout();
    void buildActionsAndMenus();
    void setTabOrder();
};
