#include "app/frmMain.h"

#include "app/errorbox.h"
#include "budgetchart/budgetchart.h"
#include "chart/chartdesign.h"
#include "chart/levelchart.h"
#include "widgets/actionbinding.h"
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
#include <QVBoxLayout>
#include <algorithm>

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

// Places a control at its design position, measured inside the panel's frame.
template <typename W> W *place(W *w, const char *name, int x, int y, int width, int height) {
    w->setObjectName(QLatin1String(name));
    const auto *panel = qobject_cast<QFrame *>(w->parentWidget());
    const int frame = panel ? panel->frameWidth() : 0;
    w->setGeometry(x + frame, y + frame, width, height);
    return w;
}

// A level field at its design position, formatted as the budget designs it.
SpinField *makeField(QWidget *panel, const char *name, int x, int y, int w, int h,
                     const QString &caption, int decimals, double step, double page, bool isSigned,
                     const QString &text) {
    auto *f = new SpinField(panel);
    place(f, name, x, y, w, h);
    f->setCaption(caption);
    f->setDecimals(decimals);
    f->setIncrement(step);
    f->setPageStep(page);
    f->setSigned(isSigned);
    f->setText(text);
    return f;
}

QPushButton *makeButton(QWidget *panel, const char *name, int x, int y, int w, int h,
                        const QString &caption) {
    auto *b = place(new QPushButton(caption, panel), name, x, y, w, h);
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
    runGuarded([this] { FormCreate(this); });
}

TfmMain::~TfmMain() = default;

void TfmMain::buildActionsAndMenus() {
    auto action = [this](const char *name, const char *caption, bool enabled) {
        auto *a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QLatin1String(name));
        a->setEnabled(enabled);
        return a;
    };
    // An action without a handler is created disabled and never enabled.
    ActMicPresetFileOpen = action("ActMicPresetFileOpen", "Open...", true);
    ActMicPresetFileSave = action("ActMicPresetFileSave", "Save", true);
    ActMicPresetFileSaveAs = action("ActMicPresetFileSaveAs", "Save as...", true);
    ActMicPresetNew = action("ActMicPresetNew", "New", false);
    ActMicPresetRename = action("ActMicPresetRename", "Rename", false);
    ActMicPresetDelete = action("ActMicPresetDelete", "Delete", false);
    ActAppClose = action("ActAppClose", "Exit", true);
    ActDisplayShowHearingThreshold =
        action("ActDisplayShowHearingThreshold", "Show Hearing Threshold (0 dBSPL)", false);
    ActDisplayShowDangerThreshold =
        action("ActDisplayShowDangerThreshold", "Show Danger Threshold (85 dBSPL)", false);
    ActDisplayShowPainThreshold =
        action("ActDisplayShowPainThreshold", "Show Pain Threshold (120 dBSPL)", false);
    ActAppReadMe = action("ActAppReadMe", "Read me...", false);
    ActAppAbout = action("ActAppAbout", "About", false);

    auto bind = [](QAction *a, auto handler) {
        QObject::connect(a, &QAction::triggered, a,
                         [a, handler] { runGuarded([&] { handler(a); }); });
    };
    bind(ActMicPresetFileOpen, [this](QObject *s) { ActMicPresetFileOpenExecute(s); });
    bind(ActMicPresetFileSave, [this](QObject *s) { ActMicPresetFileSaveExecute(s); });
    bind(ActMicPresetFileSaveAs, [this](QObject *s) { ActMicPresetFileSaveAsExecute(s); });
    bind(ActAppClose, [this](QObject *s) { ActAppCloseExecute(s); });

    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    File1 = bar->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    File1->addAction(ActMicPresetFileOpen);
    File1->addAction(ActMicPresetFileSave);
    File1->addAction(ActMicPresetFileSaveAs);
    File1->addSeparator()->setObjectName(QStringLiteral("N2"));
    File1->addAction(ActAppClose);

    Presets1 = bar->addMenu(QStringLiteral("&Presets"));
    Presets1->setObjectName(QStringLiteral("Presets1"));
    Presets1->addAction(ActMicPresetNew);
    Presets1->addAction(ActMicPresetRename);
    Presets1->addAction(ActMicPresetDelete);

    Display1 = bar->addMenu(QStringLiteral("&Display"));
    Display1->setObjectName(QStringLiteral("Display1"));
    Display1->addAction(ActDisplayShowPainThreshold);
    Display1->addAction(ActDisplayShowDangerThreshold);
    Display1->addAction(ActDisplayShowHearingThreshold);

    Help1 = bar->addMenu(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Help1->addAction(ActAppReadMe);
    Help1->addSeparator()->setObjectName(QStringLiteral("N3"));
    Help1->addAction(ActAppAbout);
}

void TfmMain::buildLayout() {
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    auto *column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel1 = makePanel(client, "Panel1", kPanel1Height, false);
    Panel3 = makePanel(client, "Panel3", kPanel3Height, false);
    Chart1 = new LevelChart(client);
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

    // Panel1: preset controls and the microphone.
    cbMicPresets = place(new QComboBox(Panel1), "cbMicPresets", 8, 3, 278, 21);
    cbMicPresets->setEditable(false);
    cbMicPresets->setAccessibleName(QStringLiteral("Presets"));
    Button1 = makeButton(Panel1, "Button1", 64, 25, 54, 22, ActMicPresetFileSave->text());
    Button2 = makeButton(Panel1, "Button2", 118, 25, 56, 22, ActMicPresetNew->text());
    Button3 = makeButton(Panel1, "Button3", 230, 25, 56, 22, ActMicPresetDelete->text());
    Button4 = makeButton(Panel1, "Button4", 8, 25, 56, 22, ActMicPresetFileOpen->text());
    btnMicresetRename =
        makeButton(Panel1, "btnMicresetRename", 174, 25, 56, 22, ActMicPresetRename->text());
    bindToAction(Button1, ActMicPresetFileSave);
    bindToAction(Button2, ActMicPresetNew);
    bindToAction(Button3, ActMicPresetDelete);
    bindToAction(Button4, ActMicPresetFileOpen);
    bindToAction(btnMicresetRename, ActMicPresetRename);

    btnMicPresetPrev = makeButton(Panel1, "btnMicPresetPrev", 286, 2, 25, 23, QStringLiteral("<"));
    btnMicPresetNext = makeButton(Panel1, "btnMicPresetNext", 310, 2, 25, 23, QStringLiteral(">"));
    btnMicPresetPrev->setAccessibleName(QStringLiteral("Previous preset"));
    btnMicPresetNext->setAccessibleName(QStringLiteral("Next preset"));
    for (QPushButton *b : {btnMicPresetPrev, btnMicPresetNext}) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
    }

    rbMicAnalog = place(new RadioButton(QStringLiteral("Analog mic"), Panel1), "rbMicAnalog", 375,
                        22, 73, 17);
    rbMicDigital = place(new RadioButton(QStringLiteral("Digital mic"), Panel1), "rbMicDigital",
                         462, 22, 71, 17);
    rbMicAnalog->setChecked(true);

    // The level fields: positions here, everything else from the budget.
    struct Placement {
        Field field;
        QWidget *panel;
        int x, y, w, h;
    };
    const Placement placements[] = {
        {Field::MicMaxLevel_dBSPL, Panel1, 375, 47, 64, 21},
        {Field::MicNoise_dBSPL, Panel1, 375, 69, 64, 21},
        {Field::MicNoise_dBu, Panel1, 579, 3, 64, 21},
        {Field::MicNoise_dBV, Panel1, 579, 25, 64, 21},
        {Field::MicNoise_uV, Panel1, 579, 47, 64, 21},
        {Field::MicNoise_dBFS, Panel1, 579, 69, 64, 21},
        {Field::MicSens_dBu, Panel1, 757, 3, 64, 21},
        {Field::MicSens_dBV, Panel1, 757, 25, 64, 21},
        {Field::MicSens_mV, Panel1, 757, 47, 64, 21},
        {Field::MicSens_dBFS, Panel1, 757, 69, 64, 21},
        {Field::SourceLevel_dBSPL, Panel3, 8, 4, 73, 21},
        {Field::SourceLevel_Pa, Panel3, 8, 25, 73, 21},
        {Field::AmpGain_dB, Panel3, 552, 27, 64, 21},
    };
    for (const Placement &p : placements) {
        const FieldDesign &d = fieldDesign(p.field);
        m_fields[static_cast<size_t>(p.field)] =
            makeField(p.panel, d.name, p.x, p.y, p.w, p.h, QString::fromUtf8(d.caption), d.decimals,
                      d.step, d.pageStep, d.isSigned, m_budget.text(p.field));
    }

    lblMicDesc =
        place(new QLabel(QStringLiteral("<MicDesc>"), Panel1), "lblMicDesc", 12, 51, 345, 26);
    lblMicDesc->setTextFormat(Qt::PlainText);
    lblMicDesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // lblMicPresetParamsError is made the first time it shows (showPresetError).

    // Panel3: source, amplifier and display options.
    // Two fixed fields that take part in nothing.
    AdvSpinEdit2 = makeField(Panel3, "AdvSpinEdit2", 216, 4, 64, 21,
                             QStringLiteral("Distance between source and mic (meters)"), 0, 0.1, 1,
                             false, QStringLiteral("1"));
    AdvSpinEdit5 =
        makeField(Panel3, "AdvSpinEdit5", 552, 4, 64, 21, QStringLiteral("Amplifier Noise in uV"),
                  0, 0.1, 1, false, QStringLiteral("10"));
    AdvSpinEdit2->setEnabled(false);
    AdvSpinEdit5->setEnabled(false);

    rbSourceIsPoint = place(new RadioButton(QStringLiteral("Source is Point"), Panel3),
                            "rbSourceIsPoint", 216, 27, 113, 17);
    rbSourceIsLine = place(new RadioButton(QStringLiteral("Source is Line"), Panel3),
                           "rbSourceIsLine", 320, 27, 113, 17);
    rbSourceIsPoint->setChecked(true);
    rbSourceIsLine->setEnabled(false);

    cbShowDangerThrs = place(new QCheckBox(Panel3), "cbShowDangerThrs", 763, 1, 190, 17);
    cbShowPainThrs = place(new QCheckBox(Panel3), "cbShowPainThrs", 763, 17, 190, 17);
    cbShowHearingThrs = place(new QCheckBox(Panel3), "cbShowHearingThrs", 763, 33, 190, 17);
    bindToAction(cbShowDangerThrs, ActDisplayShowDangerThreshold);
    bindToAction(cbShowPainThrs, ActDisplayShowPainThreshold);
    bindToAction(cbShowHearingThrs, ActDisplayShowHearingThreshold);
    // Where the fallback face runs wider than Tahoma, a caption would be cut:
    // the check box grows to the right, where the panel has room.
    for (QCheckBox *cb : {cbShowDangerThrs, cbShowPainThrs, cbShowHearingThrs})
        cb->resize(std::max(cb->width(), cb->sizeHint().width()), cb->height());

    // Panel2: bar meter and status line on black.
    pbLevelMeter = new LevelMeter(Panel2);
    pbLevelMeter->setObjectName(QStringLiteral("pbLevelMeter"));
    pbLevelMeter->setAccessibleName(QStringLiteral("Level meter"));
    pbLevelMeter->setRange(kMeterMinimum, kMeterMaximum);
    pbLevelMeter->setPosition(-20);
    pbLevelMeter->setFixedWidth(193);
    lblCalcMain = new RichLabel(Panel2);
    lblCalcMain->setObjectName(QStringLiteral("lblCalcMain"));
    QPalette silver = lblCalcMain->palette();
    silver.setColor(QPalette::WindowText, QColor(0xC0, 0xC0, 0xC0));
    lblCalcMain->setPalette(silver);
    auto *strip = new QHBoxLayout(Panel2);
    strip->setContentsMargins(0, 0, 0, 0); // the layout already keeps inside the frame
    strip->setSpacing(0);
    strip->addWidget(pbLevelMeter);
    strip->addWidget(lblCalcMain, 1);

    // Fields and kind buttons hand their changes to the budget; the budget's
    // changes come back through mirror().
    for (Field f : allFields()) {
        SpinField *w = fieldWidget(f);
        w->setOnChange(
            [this, f, w](QObject *) { runGuarded([&] { m_budget.setText(f, w->text()); }); });
    }
    rbMicAnalog->setOnClick(
        [this](QObject *) { runGuarded([this] { m_budget.checkKind(MicKind::Analog); }); });
    rbMicDigital->setOnClick(
        [this](QObject *) { runGuarded([this] { m_budget.checkKind(MicKind::Digital); }); });
    m_budget.setListener([this](const BudgetChange &c) { mirror(c); });
    QObject::connect(cbMicPresets, &QComboBox::activated, this,
                     [this] { runGuarded([this] { cbMicPresetsChange(cbMicPresets); }); });
    QObject::connect(btnMicPresetPrev, &QPushButton::clicked, this,
                     [this] { runGuarded([this] { btnMicPresetPrevClick(btnMicPresetPrev); }); });
    QObject::connect(btnMicPresetNext, &QPushButton::clicked, this,
                     [this] { runGuarded([this] { btnMicPresetNextClick(btnMicPresetNext); }); });

    resize(kClientWidth, kPanel1Height + kPanel3Height + kChartHeight + kPanel2Height +
                             menuBar()->sizeHint().height());
}

void TfmMain::showPresetError(bool shown) {
    if (!lblMicPresetParamsError) {
        if (!shown)
            return;
        lblMicPresetParamsError =
            place(new QLabel(QStringLiteral("Error found in Mic preset parameters"), Panel1),
                  "lblMicPresetParamsError", 12, 77, 274, 14);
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
    const QList<QWidget *> order = {
        // Panel1
        cbMicPresets, Button1, Button2, Button3, rbMicAnalog, rbMicDigital,
        fieldWidget(Field::MicNoise_uV), fieldWidget(Field::MicSens_mV),
        fieldWidget(Field::MicSens_dBu), fieldWidget(Field::MicSens_dBV),
        fieldWidget(Field::MicNoise_dBu), fieldWidget(Field::MicNoise_dBV),
        fieldWidget(Field::MicMaxLevel_dBSPL), fieldWidget(Field::MicSens_dBFS),
        fieldWidget(Field::MicNoise_dBFS), fieldWidget(Field::MicNoise_dBSPL), Button4,
        btnMicresetRename, btnMicPresetPrev, btnMicPresetNext,
        // Panel3
        fieldWidget(Field::SourceLevel_dBSPL), AdvSpinEdit2, fieldWidget(Field::SourceLevel_Pa),
        rbSourceIsPoint, rbSourceIsLine, cbShowDangerThrs, cbShowPainThrs, cbShowHearingThrs,
        AdvSpinEdit5, fieldWidget(Field::AmpGain_dB)};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void TfmMain::FormCreate(QObject *) {
    InitFilePaths();
    InitChart();
    // The record from the fields, the eight start-up recalculations and the
    // kind switch with no sender.
    m_budget.start();
    RefreshChart(nullptr);
    DrawReferenceLines();
    for (QAction *a : {ActMicPresetFileOpen, ActMicPresetFileSave, ActMicPresetFileSaveAs,
                       ActMicPresetDelete, ActMicPresetNew, ActMicPresetRename})
        a->setEnabled(false);
    UpdateCaption();
}

void TfmMain::mirror(const BudgetChange &c) {
    switch (c.what) {
    case BudgetChange::FieldText:
        fieldWidget(c.field)->setText(m_budget.text(c.field));
        break;
    case BudgetChange::FieldEnabled:
        fieldWidget(c.field)->setEnabled(m_budget.field(c.field).enabled);
        break;
    case BudgetChange::Kind:
        showKind();
        break;
    case BudgetChange::Handlers:
        break;
    case BudgetChange::ElectricRange:
    case BudgetChange::ElectricScales:
        applyElectricScale(*Chart1, m_budget.electricScale());
        break;
    case BudgetChange::ChartRefresh:
        RefreshChart(nullptr);
        break;
    case BudgetChange::Meter:
        pbLevelMeter->setPosition(m_budget.meterPosition());
        break;
    case BudgetChange::StatusLine:
        lblCalcMain->clearLines();
        if (!m_budget.statusLine().isEmpty())
            lblCalcMain->addLine(m_budget.statusLine());
        break;
    }
}

void TfmMain::showKind() {
    switch (m_budget.kind()) {
    case MicKind::Analog:
        rbMicAnalog->setChecked(true);
        break;
    case MicKind::Digital:
        rbMicDigital->setChecked(true);
        break;
    case MicKind::None:
        // A checked button of a group cannot be cleared while it is exclusive.
        for (RadioButton *rb : {rbMicAnalog, rbMicDigital}) {
            rb->setAutoExclusive(false);
            rb->setChecked(false);
            rb->setAutoExclusive(true);
        }
        break;
    }
}

std::optional<Field> TfmMain::fieldOf(const QObject *sender) const {
    for (Field f : allFields())
        if (fieldWidget(f) == sender)
            return f;
    return std::nullopt;
}

void TfmMain::seMicMaxLevel_dBSPLChange(QObject *Sender) {
    m_budget.recalculate(fieldOf(Sender));
}

void TfmMain::DetachEditHandlers() {
    m_budget.detachHandlers();
}

void TfmMain::AttachEditHandlers() {
    m_budget.attachHandlers();
}

void TfmMain::rbMicAnalogClick(QObject *) {
    m_budget.switchKind();
}

void TfmMain::ActAppCloseExecute(QObject *) {
    close();
}
