// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/frmMain.h"

#include "app/errorbox.h"
#include "app/frmChain.h"
#include "budgetchart/budgetchart.h"
#include "chart/levelchart.h"
#include "widgets/actionbinding.h"
#include "widgets/comboaccessible.h"
#include "widgets/levelmeter.h"
#include "widgets/richlabel.h"
#include "widgets/spinfield.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

namespace {

constexpr int kClientWidth = 980;
constexpr int kPanel1Height = 99;
constexpr int kPanel3Height = 57;
constexpr int kChartHeight = 448;
constexpr int kPanel2Height = 29;

// Tahoma 8 pt where it exists; otherwise the narrow sans of fonts-liberation,
// whose widths keep the designed captions inside their controls. Installed
// families are looked up by name: QFontDatabase::hasFamily first has
// fontconfig resolve the name as an alias, which costs more than the lookup.
QFont windowFont() {
    QString family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    const QStringList installed = QFontDatabase::families();
    auto isInstalled = [&installed](QLatin1String candidate) {
        for (const QString &name : installed) {
            // A family with several foundries is listed once per foundry: "Name [Foundry]".
            const qsizetype foundry = name.indexOf(QLatin1String(" ["));
            if (QStringView(name).left(foundry).compare(candidate, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    for (const char *candidate : {"Tahoma", "Liberation Sans"}) {
        if (isInstalled(QLatin1String(candidate))) {
            family = QLatin1String(candidate);
            break;
        }
    }
    QFont f(family);
    f.setPointSize(8);
    return f;
}

QFrame *makePanel(QWidget *parent, const char *name, int height, bool soft) {
    auto *p = new QFrame(parent);
    p->setObjectName(QLatin1String(name));
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(soft ? QFrame::Sunken : QFrame::Raised);
    p->setLineWidth(2);
    p->setFixedHeight(height);
    p->setAutoFillBackground(true);
    return p;
}

// Where each control stands: its panel and its design rectangle, measured
// inside the panel's frame. In the order the controls are made, which is the
// order they stack in where they meet. Panel2 (meter and status line) is
// laid out by a layout.
enum PanelId { InPanel1, InPanel3, kPanelCount };
using Panels = std::array<QFrame *, kPanelCount>;

// A design rectangle inside a panel's frame.
struct Spot {
    PanelId panel;
    int x, y, width, height;
};

// A control besides the level fields: its name, its design rectangle and its
// place in its panel's tab order (kNoTab for a label).
struct Placement {
    const char *name;
    Spot spot;
    int tab;
};

constexpr int kNoTab = -1;

constexpr Placement kPlacements[] = {
    // Panel1: preset controls and the microphone's kind.
    {"cbMicPresets", {InPanel1, 8, 3, 278, 21}, 0},
    {"Button1", {InPanel1, 64, 25, 54, 22}, 1},
    {"Button2", {InPanel1, 118, 25, 56, 22}, 2},
    {"Button3", {InPanel1, 230, 25, 56, 22}, 3},
    {"Button4", {InPanel1, 8, 25, 56, 22}, 16},
    {"btnMicresetRename", {InPanel1, 174, 25, 56, 22}, 17},
    {"btnMicPresetPrev", {InPanel1, 286, 2, 25, 23}, 18},
    {"btnMicPresetNext", {InPanel1, 310, 2, 25, 23}, 19},
    {"rbMicAnalog", {InPanel1, 375, 22, 73, 17}, 4},
    {"rbMicDigital", {InPanel1, 462, 22, 71, 17}, 5},
    // The description, and the error label made when it first shows.
    {"lblMicDesc", {InPanel1, 12, 51, 345, 26}, kNoTab},
    {"lblMicPresetParamsError", {InPanel1, 12, 77, 274, 14}, kNoTab},
    // Panel3: the fields that take part in nothing, the source kind, the thresholds.
    {"AdvSpinEdit2", {InPanel3, 216, 4, 64, 21}, 1},
    {"AdvSpinEdit5", {InPanel3, 552, 4, 64, 21}, 8},
    {"rbSourceIsPoint", {InPanel3, 216, 27, 113, 17}, 3},
    {"rbSourceIsLine", {InPanel3, 320, 27, 113, 17}, 4},
    {"cbShowDangerThrs", {InPanel3, 763, 1, 190, 17}, 5},
    {"cbShowPainThrs", {InPanel3, 763, 17, 190, 17}, 6},
    {"cbShowHearingThrs", {InPanel3, 763, 33, 190, 17}, 7},
};

// The level fields, by field, in the order they are made (the order they
// stack in where they meet); all else about them, their tab places
// included, is the catalogue's.
struct FieldPlacement {
    calc::Field field;
    Spot spot;
};

constexpr FieldPlacement kFieldPlacements[] = {
    {calc::Field::MicMaxLevel_dBSPL, {InPanel1, 375, 47, 64, 21}},
    {calc::Field::MicNoise_dBSPL, {InPanel1, 375, 69, 64, 21}},
    {calc::Field::MicNoise_dBu, {InPanel1, 579, 3, 64, 21}},
    {calc::Field::MicNoise_dBV, {InPanel1, 579, 25, 64, 21}},
    {calc::Field::MicNoise_uV, {InPanel1, 579, 47, 64, 21}},
    {calc::Field::MicNoise_dBFS, {InPanel1, 579, 69, 64, 21}},
    {calc::Field::MicSens_dBu, {InPanel1, 757, 3, 64, 21}},
    {calc::Field::MicSens_dBV, {InPanel1, 757, 25, 64, 21}},
    {calc::Field::MicSens_mV, {InPanel1, 757, 47, 64, 21}},
    {calc::Field::MicSens_dBFS, {InPanel1, 757, 69, 64, 21}},
    // Panel3: the source and the amplifier.
    {calc::Field::SourceLevel_dBSPL, {InPanel3, 8, 4, 73, 21}},
    {calc::Field::SourceLevel_Pa, {InPanel3, 8, 25, 73, 21}},
    {calc::Field::AmpGain_dB, {InPanel3, 552, 27, 64, 21}},
};

const Spot &spotOf(std::string_view name) {
    for (const Placement &p : kPlacements)
        if (name == p.name)
            return p.spot;
    // Every control made by name has a row above.
    Q_UNREACHABLE();
}

// The control `name`, made in its panel and put at `spot`. Qt's constructors
// take the parent last: makeAt<QLabel>(panels, spot, name, text).
template <typename W, typename... Args>
W *makeAt(const Panels &panels, const Spot &spot, const char *name, Args &&...args) {
    QFrame *panel = panels[spot.panel];
    auto *w = new W(std::forward<Args>(args)..., panel);
    w->setObjectName(QLatin1String(name));
    const int frame = panel->frameWidth();
    w->setGeometry(spot.x + frame, spot.y + frame, spot.width, spot.height);
    return w;
}

// The control `name`, made in its panel at its design position.
template <typename W, typename... Args>
W *make(const Panels &panels, const char *name, Args &&...args) {
    return makeAt<W>(panels, spotOf(name), name, std::forward<Args>(args)...);
}

// A numeric field at its design position, in the format given.
widgets::SpinField *makeField(widgets::SpinField *f, const QString &caption, int decimals,
                              double step, double page, bool isSigned, const QString &text) {
    f->setCaption(caption);
    f->setDecimals(decimals);
    f->setIncrement(step);
    f->setPageStep(page);
    f->setSigned(isSigned);
    f->setText(text);
    return f;
}

QPushButton *makeButton(const Panels &panels, const char *name, const QString &caption) {
    auto *b = make<QPushButton>(panels, name, caption);
    b->setAccessibleName(caption);
    return b;
}

} // namespace

TfmMain::TfmMain(QWidget *parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("fmMain"));
    setFont(windowFont());
    buildActionsAndMenus();
    buildLayout();
    setTabOrder();
    // A preset file dropped on the window opens (dropEvent).
    setAcceptDrops(true);
    runGuarded([this] { FormCreate(this); });
}

namespace {
void rememberChain(const calc::ChainInputs &chain);
} // namespace

TfmMain::~TfmMain() {
    // A chain taken since the last write is not lost with the window.
    if (m_rememberChain && m_rememberChain->isActive())
        rememberChain(m_chainWindow->chain());
}

void TfmMain::buildActionsAndMenus() {
    static constexpr bool (*chainMode)(const TfmMain &) = [](const TfmMain &w) {
        return w.inChainMode();
    };
    // The actions in their list's order. An action without a handler is made
    // disabled and never enabled; the file actions are disabled later, by the
    // creation sequence.
    static constexpr ActionRow kActions[] = {
        {&TfmMain::ActMicPresetFileOpen, "ActMicPresetFileOpen", "Open...",
         &TfmMain::ActMicPresetFileOpenExecute},
        {&TfmMain::ActMicPresetFileSave, "ActMicPresetFileSave", "Save",
         &TfmMain::ActMicPresetFileSaveExecute},
        {&TfmMain::ActMicPresetFileSaveAs, "ActMicPresetFileSaveAs", "Save as...",
         &TfmMain::ActMicPresetFileSaveAsExecute},
        {&TfmMain::ActMicPresetNew, "ActMicPresetNew", "New"},
        {&TfmMain::ActMicPresetRename, "ActMicPresetRename", "Rename"},
        {&TfmMain::ActMicPresetDelete, "ActMicPresetDelete", "Delete"},
        {&TfmMain::ActAppClose, "ActAppClose", "Exit", &TfmMain::ActAppCloseExecute},
        {&TfmMain::ActDisplayShowHearingThreshold, "ActDisplayShowHearingThreshold",
         "Show Hearing Threshold (0 dBSPL)"},
        {&TfmMain::ActDisplayShowDangerThreshold, "ActDisplayShowDangerThreshold",
         "Show Danger Threshold (85 dBSPL)"},
        {&TfmMain::ActDisplayShowPainThreshold, "ActDisplayShowPainThreshold",
         "Show Pain Threshold (120 dBSPL)"},
        {&TfmMain::ActAppReadMe, "ActAppReadMe", "Read me..."},
        {&TfmMain::ActAppAbout, "ActAppAbout", "About"},
        {&TfmMain::ActDisplayChain, "ActDisplayChain", "Preamp and Converter...",
         &TfmMain::ActDisplayChainExecute, chainMode},
    };
    // The menu bar, menu by menu and each menu's entries in order.
    static constexpr MenuRow kMenus[] = {
        {&TfmMain::File1, "File1", "&File"},
        {&TfmMain::Presets1, "Presets1", "&Presets"},
        {&TfmMain::Display1, "Display1", "&Display"},
        {&TfmMain::Help1, "Help1", "&Help"},
    };
    static constexpr MenuEntry kMenuEntries[] = {
        {&TfmMain::File1, &TfmMain::ActMicPresetFileOpen},
        {&TfmMain::File1, &TfmMain::ActMicPresetFileSave},
        {&TfmMain::File1, &TfmMain::ActMicPresetFileSaveAs},
        {&TfmMain::File1, nullptr, "N2"},
        {&TfmMain::File1, &TfmMain::ActAppClose},
        {&TfmMain::Presets1, &TfmMain::ActMicPresetNew},
        {&TfmMain::Presets1, &TfmMain::ActMicPresetRename},
        {&TfmMain::Presets1, &TfmMain::ActMicPresetDelete},
        {&TfmMain::Display1, &TfmMain::ActDisplayShowPainThreshold},
        {&TfmMain::Display1, &TfmMain::ActDisplayShowDangerThreshold},
        {&TfmMain::Display1, &TfmMain::ActDisplayShowHearingThreshold},
        {&TfmMain::Display1, &TfmMain::ActDisplayChain, nullptr, chainMode},
        {&TfmMain::Help1, &TfmMain::ActAppReadMe},
        {&TfmMain::Help1, nullptr, "N3"},
        {&TfmMain::Help1, &TfmMain::ActAppAbout},
    };

    // The first call builds everything shown; a later one only the rows a
    // mode has brought.
    const bool first = File1 == nullptr;
    for (const ActionRow &row : kActions) {
        if (this->*row.action || (row.when && !row.when(*this)))
            continue;
        auto *a = new QAction(QString::fromUtf8(row.caption), this);
        a->setObjectName(QLatin1String(row.name));
        a->setEnabled(row.execute != nullptr);
        if (row.execute)
            QObject::connect(a, &QAction::triggered, a, [this, a, execute = row.execute] {
                runGuarded([&] { (this->*execute)(a); });
            });
        this->*row.action = a;
    }

    if (first) {
        QMenuBar *bar = menuBar();
        bar->setObjectName(QStringLiteral("MainMenu1"));
        for (const MenuRow &row : kMenus) {
            QMenu *menu = bar->addMenu(QString::fromUtf8(row.title));
            menu->setObjectName(QLatin1String(row.name));
            this->*row.menu = menu;
        }
    }
    for (const MenuEntry &entry : kMenuEntries) {
        if (entry.when
                ? !entry.when(*this) || (this->*entry.menu)->actions().contains(this->*entry.action)
                : !first)
            continue;
        QMenu *menu = this->*entry.menu;
        if (entry.action)
            menu->addAction(this->*entry.action);
        else
            menu->addSeparator()->setObjectName(QLatin1String(entry.separator));
    }
}

void TfmMain::buildLayout() {
    buildPanels();
    const Panels panels = {Panel1, Panel3};
    buildPresetControls(panels);
    buildMicrophoneControls(panels);
    buildSourceControls(panels);
    buildStatusStrip();
    connectControls();
    resize(kClientWidth, kPanel1Height + kPanel3Height + kChartHeight + kPanel2Height +
                             menuBar()->sizeHint().height());
}

void TfmMain::buildPanels() {
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    auto *column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel1 = makePanel(client, "Panel1", kPanel1Height, false);
    Panel3 = makePanel(client, "Panel3", kPanel3Height, false);
    Chart1 = new chart::LevelChart(client);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setAccessibleName(QStringLiteral("Level chart"));
    Panel2 = makePanel(client, "Panel2", kPanel2Height, true);
    QPalette black = Panel2->palette();
    black.setColor(QPalette::Window, Qt::black);
    Panel2->setPalette(black);
    column->addWidget(Panel1);
    column->addWidget(Panel3);
    column->addWidget(Chart1, 1);
    column->addWidget(Panel2);
    setCentralWidget(client);
}

void TfmMain::buildPresetControls(const Panels &panels) {
    widgets::installComboBoxAccessibility();
    cbMicPresets = make<QComboBox>(panels, "cbMicPresets");
    cbMicPresets->setEditable(false);
    cbMicPresets->setAccessibleName(QStringLiteral("Presets"));
    cbMicPresets->setToolTip(
        QStringLiteral("The presets of the open preset file. To open one, start Decibrix with it "
                       "(decibrix FILE.dat) or drop the file on the window."));
    Button1 = makeButton(panels, "Button1", ActMicPresetFileSave->text());
    Button2 = makeButton(panels, "Button2", ActMicPresetNew->text());
    Button3 = makeButton(panels, "Button3", ActMicPresetDelete->text());
    Button4 = makeButton(panels, "Button4", ActMicPresetFileOpen->text());
    btnMicresetRename = makeButton(panels, "btnMicresetRename", ActMicPresetRename->text());
    widgets::bindToAction(Button1, ActMicPresetFileSave);
    widgets::bindToAction(Button2, ActMicPresetNew);
    widgets::bindToAction(Button3, ActMicPresetDelete);
    widgets::bindToAction(Button4, ActMicPresetFileOpen);
    widgets::bindToAction(btnMicresetRename, ActMicPresetRename);

    btnMicPresetPrev = makeButton(panels, "btnMicPresetPrev", QStringLiteral("<"));
    btnMicPresetNext = makeButton(panels, "btnMicPresetNext", QStringLiteral(">"));
    btnMicPresetPrev->setAccessibleName(QStringLiteral("Previous preset"));
    btnMicPresetNext->setAccessibleName(QStringLiteral("Next preset"));
    for (QPushButton *b : {btnMicPresetPrev, btnMicPresetNext}) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }
}

void TfmMain::buildMicrophoneControls(const Panels &panels) {
    rbMicAnalog = make<widgets::RadioButton>(panels, "rbMicAnalog", QStringLiteral("Analog mic"));
    rbMicDigital =
        make<widgets::RadioButton>(panels, "rbMicDigital", QStringLiteral("Digital mic"));
    rbMicAnalog->setChecked(true);

    for (const FieldPlacement &p : kFieldPlacements) {
        const calc::FieldDesign &d = calc::fieldDesign(p.field);
        m_fields[static_cast<size_t>(p.field)] = makeField(
            makeAt<widgets::SpinField>(panels, p.spot, d.name), QString::fromUtf8(d.caption),
            d.decimals, d.step, d.pageStep, d.isSigned, m_budget.text(p.field));
    }

    lblMicDesc = make<QLabel>(panels, "lblMicDesc", QStringLiteral("<MicDesc>"));
    lblMicDesc->setTextFormat(Qt::PlainText);
    lblMicDesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // lblMicPresetParamsError is made the first time it shows (showPresetError).
}

void TfmMain::buildSourceControls(const Panels &panels) {
    // Two fixed fields that take part in nothing.
    AdvSpinEdit2 = makeField(make<widgets::SpinField>(panels, "AdvSpinEdit2"),
                             QStringLiteral("Distance between source and mic (meters)"), 0, 0.1, 1,
                             false, QStringLiteral("1"));
    AdvSpinEdit5 =
        makeField(make<widgets::SpinField>(panels, "AdvSpinEdit5"),
                  QStringLiteral("Amplifier Noise in uV"), 0, 0.1, 1, false, QStringLiteral("10"));
    AdvSpinEdit2->setEnabled(false);
    AdvSpinEdit5->setEnabled(false);

    rbSourceIsPoint =
        make<widgets::RadioButton>(panels, "rbSourceIsPoint", QStringLiteral("Source is Point"));
    rbSourceIsLine =
        make<widgets::RadioButton>(panels, "rbSourceIsLine", QStringLiteral("Source is Line"));
    rbSourceIsPoint->setChecked(true);
    rbSourceIsLine->setEnabled(false);

    cbShowDangerThrs = make<QCheckBox>(panels, "cbShowDangerThrs");
    cbShowPainThrs = make<QCheckBox>(panels, "cbShowPainThrs");
    cbShowHearingThrs = make<QCheckBox>(panels, "cbShowHearingThrs");
    widgets::bindToAction(cbShowDangerThrs, ActDisplayShowDangerThreshold);
    widgets::bindToAction(cbShowPainThrs, ActDisplayShowPainThreshold);
    widgets::bindToAction(cbShowHearingThrs, ActDisplayShowHearingThreshold);
    // Where the fallback face runs wider than Tahoma, a caption would be cut:
    // the check box grows to the right, where the panel has room.
    for (QCheckBox *cb : {cbShowDangerThrs, cbShowPainThrs, cbShowHearingThrs})
        cb->resize(std::max(cb->width(), cb->sizeHint().width()), cb->height());
}

void TfmMain::buildStatusStrip() {
    // Panel2: bar meter and status line on black.
    pbLevelMeter = new widgets::LevelMeter(Panel2);
    pbLevelMeter->setObjectName(QStringLiteral("pbLevelMeter"));
    pbLevelMeter->setAccessibleName(QStringLiteral("Level meter"));
    pbLevelMeter->setRange(calc::kMeterMinimum, calc::kMeterMaximum);
    pbLevelMeter->setPosition(-20);
    pbLevelMeter->setFixedWidth(193);
    lblCalcMain = new widgets::RichLabel(Panel2);
    lblCalcMain->setObjectName(QStringLiteral("lblCalcMain"));
    QPalette silver = lblCalcMain->palette();
    silver.setColor(QPalette::WindowText, QColor(0xC0, 0xC0, 0xC0));
    lblCalcMain->setPalette(silver);
    auto *strip = new QHBoxLayout(Panel2);
    strip->setContentsMargins(0, 0, 0, 0); // the layout already keeps inside the frame
    strip->setSpacing(0);
    strip->addWidget(pbLevelMeter);
    strip->addWidget(lblCalcMain, 1);
}

void TfmMain::connectControls() {
    // Fields and kind buttons hand their changes to the budget; the budget's
    // changes come back through mirror().
    for (calc::Field f : calc::allFields()) {
        widgets::SpinField *w = fieldWidget(f);
        w->setOnChange(
            [this, f, w](QObject *) { runGuarded([&] { m_budget.setText(f, w->text()); }); });
    }
    rbMicAnalog->setOnClick(
        [this](QObject *) { runGuarded([this] { m_budget.checkKind(calc::MicKind::Analog); }); });
    rbMicDigital->setOnClick(
        [this](QObject *) { runGuarded([this] { m_budget.checkKind(calc::MicKind::Digital); }); });
    m_budget.setListener([this](const calc::BudgetChange &c) { mirror(c); });
    QObject::connect(cbMicPresets, &QComboBox::activated, this,
                     [this] { runGuarded([this] { cbMicPresetsChange(cbMicPresets); }); });
    QObject::connect(btnMicPresetPrev, &QPushButton::clicked, this,
                     [this] { runGuarded([this] { btnMicPresetPrevClick(btnMicPresetPrev); }); });
    QObject::connect(btnMicPresetNext, &QPushButton::clicked, this,
                     [this] { runGuarded([this] { btnMicPresetNextClick(btnMicPresetNext); }); });
}

void TfmMain::showPresetError(bool shown) {
    if (!lblMicPresetParamsError) {
        if (!shown)
            return;
        lblMicPresetParamsError =
            make<QLabel>(Panels{Panel1, Panel3}, "lblMicPresetParamsError",
                         QStringLiteral("Error found in Mic preset parameters"));
        lblMicPresetParamsError->setAlignment(Qt::AlignCenter);
        lblMicPresetParamsError->setAutoFillBackground(true);
        QPalette errorColours = lblMicPresetParamsError->palette();
        errorColours.setColor(QPalette::Window, Qt::red);
        errorColours.setColor(QPalette::WindowText, Qt::yellow);
        lblMicPresetParamsError->setPalette(errorColours);
    }
    lblMicPresetParamsError->setVisible(shown);
}

void TfmMain::setTabOrder() {
    // Panel1's controls by their tab places, then Panel3's.
    std::array<std::vector<std::pair<int, QWidget *>>, kPanelCount> panels;
    for (const Placement &p : kPlacements)
        if (p.tab != kNoTab)
            panels[p.spot.panel].emplace_back(p.tab, findChild<QWidget *>(QLatin1String(p.name)));
    for (const FieldPlacement &p : kFieldPlacements)
        panels[p.spot.panel].emplace_back(calc::fieldDesign(p.field).tab, fieldWidget(p.field));
    QWidget *previous = nullptr;
    for (auto &panel : panels) {
        std::sort(panel.begin(), panel.end());
        for (const auto &[tab, w] : panel) {
            Q_ASSERT(w);
            if (previous)
                QWidget::setTabOrder(previous, w);
            previous = w;
        }
    }
}

void TfmMain::FormCreate(QObject *) {
    InitFilePaths();
    InitChart();
    // The record from the fields, the eight start-up recalculations and the
    // kind switch with no sender.
    m_budget.start();
    RefreshChart(nullptr);
    for (QAction *a : {ActMicPresetFileOpen, ActMicPresetFileSave, ActMicPresetFileSaveAs,
                       ActMicPresetDelete, ActMicPresetNew, ActMicPresetRename})
        a->setEnabled(false);
    UpdateCaption();
}

void TfmMain::mirror(const calc::BudgetChange &c) {
    switch (c.what) {
    case calc::BudgetChange::FieldText:
        fieldWidget(c.field)->setText(m_budget.text(c.field));
        break;
    case calc::BudgetChange::FieldEnabled:
        fieldWidget(c.field)->setEnabled(m_budget.field(c.field).enabled);
        break;
    case calc::BudgetChange::Kind:
        showKind();
        if (m_chainWindow)
            m_chainWindow->budgetChanged();
        break;
    case calc::BudgetChange::ElectricRange:
    case calc::BudgetChange::ElectricScales:
        budgetchart::applyElectricScale(*Chart1, m_budget.electricScale());
        break;
    case calc::BudgetChange::ChartRefresh:
        RefreshChart(nullptr);
        if (m_chainWindow)
            m_chainWindow->budgetChanged();
        break;
    case calc::BudgetChange::Meter:
        pbLevelMeter->setPosition(m_budget.meterPosition());
        break;
    case calc::BudgetChange::StatusLine:
        lblCalcMain->clearLines();
        if (!m_budget.statusLine().isEmpty())
            lblCalcMain->addLine(m_budget.statusLine());
        break;
    }
}

void TfmMain::showKind() {
    switch (m_budget.kind()) {
    case calc::MicKind::Analog:
        rbMicAnalog->setChecked(true);
        break;
    case calc::MicKind::Digital:
        rbMicDigital->setChecked(true);
        break;
    case calc::MicKind::None:
        // A checked button of a group cannot be cleared while it is exclusive.
        for (widgets::RadioButton *rb : {rbMicAnalog, rbMicDigital}) {
            rb->setAutoExclusive(false);
            rb->setChecked(false);
            rb->setAutoExclusive(true);
        }
        break;
    }
}

void TfmMain::rbMicAnalogClick(QObject *) {
    m_budget.switchKind();
}

// The chart shows the budget as the chart command's does: the same set-up,
// label handlers and overlays (budgetchart/).
void TfmMain::InitChart() {
    budgetchart::showBudget(
        *Chart1, m_budget,
        m_chain ? std::optional(budgetchart::ChainShown{*m_chain, budgetchart::everyFieldGiven()})
                : std::nullopt);
}

void TfmMain::ShowChain(const calc::ChainInputs &chain) {
    if (chain.anyGiven() || chain.micImpedance)
        m_chain = chain;
    else
        m_chain.reset();
    // The chart stays as InitChart set it up; only what it draws after each
    // paint changes.
    budgetchart::drawBudget(
        *Chart1, m_budget,
        m_chain ? std::optional(budgetchart::ChainShown{*m_chain, budgetchart::everyFieldGiven()})
                : std::nullopt);
    RefreshChart(nullptr);
}

namespace {

// Where chain mode keeps the chain: the user's settings, one key per option.
constexpr char kChainGroup[] = "chain";
constexpr char kWeightingKey[] = "preamp-ein-weighting";

QSettings chainSettings() {
    return QSettings(QStringLiteral("decibrix"), QStringLiteral("decibrix"));
}

calc::ChainInputs rememberedChain() {
    QSettings settings = chainSettings();
    settings.beginGroup(QLatin1String(kChainGroup));
    calc::ChainInputs chain;
    for (const calc::ChainInputDesign &d : calc::chainInputDesigns()) {
        const QVariant v = settings.value(QLatin1String(d.option));
        bool ok = false;
        const double number = v.toDouble(&ok);
        // A value the file holds that is no number, or no finite one, is none.
        if (v.isValid() && ok && std::isfinite(number))
            calc::setChainValue(chain, d.input, number);
    }
    if (settings.value(QLatin1String(kWeightingKey)).toString() == QLatin1String("flat"))
        chain.einWeighting = calc::chainnoise::Weighting::Flat;
    return chain;
}

void rememberChain(const calc::ChainInputs &chain) {
    QSettings settings = chainSettings();
    settings.beginGroup(QLatin1String(kChainGroup));
    for (const calc::ChainInputDesign &d : calc::chainInputDesigns()) {
        const std::optional<double> v = calc::chainValue(chain, d.input);
        if (v &&
            !(d.input == calc::ChainInput::EinSource && *v == calc::chainnoise::kEinSourceOhms))
            settings.setValue(QLatin1String(d.option), *v);
        else
            settings.remove(QLatin1String(d.option));
    }
    settings.setValue(QLatin1String(kWeightingKey),
                      chain.einWeighting == calc::chainnoise::Weighting::Flat
                          ? QStringLiteral("flat")
                          : QStringLiteral("a"));
}

} // namespace

void TfmMain::EnterChainMode(const calc::ChainInputs &commandLine, const QStringList &given) {
    if (m_chainWindow)
        return;
    // The remembered chain, each input given on the command line standing over it.
    calc::ChainInputs chain = rememberedChain();
    for (const calc::ChainInputDesign &d : calc::chainInputDesigns())
        if (given.contains(QLatin1String(d.option)))
            calc::setChainValue(chain, d.input, calc::chainValue(commandLine, d.input));
    if (given.contains(QLatin1String(kWeightingKey)))
        chain.einWeighting = commandLine.einWeighting;

    m_chainWindow = new TfmChain(this);
    // Chain mode's rows of the menus: the Display menu's "Preamp and Converter...".
    buildActionsAndMenus();
    // The settings file is written once typing pauses, not at every key.
    m_rememberChain = new QTimer(this);
    m_rememberChain->setSingleShot(true);
    m_rememberChain->setInterval(250);
    QObject::connect(m_rememberChain, &QTimer::timeout, this,
                     [this] { rememberChain(m_chainWindow->chain()); });
    m_chainWindow->onChainTaken = [this](const calc::ChainInputs &taken) {
        ShowChain(taken);
        m_rememberChain->start();
    };
    m_chainWindow->setChain(chain);
}

void TfmMain::ActDisplayChainExecute(QObject *) {
    m_chainWindow->show();
    m_chainWindow->raise();
    m_chainWindow->activateWindow();
}

void TfmMain::setGainField(double gain) {
    fieldWidget(calc::Field::AmpGain_dB)->setValue(gain);
}

// Qt draws only inside a paint, so a refresh is the repaint request; the
// overlays follow in the paint.
void TfmMain::RefreshChart(QObject *) {
    Chart1->Repaint();
}

void TfmMain::ActAppCloseExecute(QObject *) {
    close();
}

} // namespace app
