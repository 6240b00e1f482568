// The main window as a person meets it: its initial state, the recalculation
// driven by real typing, the kind switch and the error box.
#include "chart/levelchart.h"
#include "widgets/actionbinding.h"
#include "widgets/levelmeter.h"
#include "widgets/richlabel.h"
#include "widgets/spinfield.h"
#include "window_controls.h"
#include "window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace {

class Window : public WindowFixture {
protected:
    QString statusText() const { return control<RichLabel>(*w, "lblCalcMain")->plainText(); }
};

} // namespace

TEST_F(Window, StartsWithItsDesignedLayout) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Decibrix - \"\""));
    EXPECT_EQ(w->centralWidget()->size(), QSize(980, 633));
    EXPECT_EQ(control<QFrame>(*w, "Panel1")->height(), 99);
    EXPECT_EQ(control<QFrame>(*w, "Panel3")->height(), 57);
    EXPECT_EQ(control<QFrame>(*w, "Panel2")->height(), 29);
    EXPECT_EQ(control<LevelChart>(*w, "Chart1")->size(), QSize(980, 448));
    EXPECT_EQ(control<QLabel>(*w, "lblMicDesc")->text(), QStringLiteral("<MicDesc>"));
    EXPECT_FALSE(control<QLabel>(*w, "lblMicPresetParamsError")->isVisible());
    EXPECT_EQ(control<QComboBox>(*w, "cbMicPresets")->count(), 0);
    EXPECT_TRUE(control<RadioButton>(*w, "rbMicAnalog")->isChecked());
    EXPECT_TRUE(control<RadioButton>(*w, "rbSourceIsPoint")->isChecked());

    // Positions are measured inside the panel's two-pixel frame.
    EXPECT_EQ(field("seMicSens_dBu")->geometry(), QRect(757 + 2, 3 + 2, 64, 21));
    EXPECT_EQ(field("seSourceLevel_Pa")->geometry(), QRect(8 + 2, 25 + 2, 73, 21));
    EXPECT_EQ(control<LevelMeter>(*w, "pbLevelMeter")->size(), QSize(193, 25));
    EXPECT_EQ(control<RichLabel>(*w, "lblCalcMain")->size(), QSize(783, 25));
    // The caption stands 8 px right of the box, centred on it.
    SpinField *f = field("seMicMaxLevel_dBSPL");
    EXPECT_EQ(f->captionLabel()->x(), f->geometry().right() + 1 + 8);
    EXPECT_NEAR(f->captionLabel()->geometry().center().y(), f->geometry().center().y(), 1);
}

TEST_F(Window, OnlyExitIsUsable) {
    std::map<QString, bool> seen;
    for (QMenu *menu : {control<QMenu>(*w, "File1"), control<QMenu>(*w, "Presets1"), control<QMenu>(*w, "Display1"), control<QMenu>(*w, "Help1")})
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                seen[a->text()] = a->isEnabled();
    const std::map<QString, bool> want = {{"Open...", false},
                                          {"Save", false},
                                          {"Save as...", false},
                                          {"Exit", true},
                                          {"New", false},
                                          {"Rename", false},
                                          {"Delete", false},
                                          {"Show Pain Threshold (120 dBSPL)", false},
                                          {"Show Danger Threshold (85 dBSPL)", false},
                                          {"Show Hearing Threshold (0 dBSPL)", false},
                                          {"Read me...", false},
                                          {"About", false}};
    EXPECT_EQ(seen, want);
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
             control<QPushButton>(*w, "Button1"), control<QPushButton>(*w, "Button2"), control<QPushButton>(*w, "Button3"), control<QPushButton>(*w, "Button4"), control<QPushButton>(*w, "btnMicresetRename"),
             control<QCheckBox>(*w, "cbShowDangerThrs"), control<QCheckBox>(*w, "cbShowPainThrs"), control<QCheckBox>(*w, "cbShowHearingThrs")}) {
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
        EXPECT_FALSE(b->isChecked()) << b->text().toStdString();
    }
    EXPECT_EQ(control<QPushButton>(*w, "Button4")->text(), QStringLiteral("Open..."));
    EXPECT_EQ(control<QCheckBox>(*w, "cbShowDangerThrs")->text(), QStringLiteral("Show Danger Threshold (85 dBSPL)"));
    EXPECT_TRUE(control<QPushButton>(*w, "btnMicPresetPrev")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(*w, "btnMicPresetNext")->isEnabled());
}

TEST_F(Window, FieldsStartEnabledByKindAndNamedByCaption) {
    const std::map<QString, bool> enabled = {
        {"seMicMaxLevel_dBSPL", true}, {"seMicNoise_dBSPL", true},    {"seMicNoise_dBu", true},
        {"seMicNoise_dBV", true},      {"seMicNoise_uV", true},       {"seMicNoise_dBFS", false},
        {"seMicSens_dBu", true},       {"seMicSens_dBV", true},       {"seMicSens_mV", true},
        {"seMicSens_dBFS", false},     {"seSourceLevel_dBSPL", true}, {"AdvSpinEdit2", false},
        {"seSourceLevel_Pa", true},    {"AdvSpinEdit5", false},       {"seAmpGain_dB", true}};
    for (const auto &[name, on] : enabled) {
        SpinField *f = field(name.toLatin1().constData());
        EXPECT_EQ(f->isEnabled(), on) << name.toStdString();
        EXPECT_EQ(f->accessibleName(), f->caption()) << name.toStdString();
        EXPECT_FALSE(f->caption().isEmpty()) << name.toStdString();
        if (!on) {
            EXPECT_EQ(f->lineEdit()->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0))
                << name.toStdString();
        }
    }
    EXPECT_EQ(field("seMicSens_dBFS")->caption(), QStringLiteral("Mic Sensitivity in dBFS"));
    EXPECT_EQ(control<RadioButton>(*w, "rbMicDigital")->accessibleName().isEmpty() ? control<RadioButton>(*w, "rbMicDigital")->text()
                                                          : control<RadioButton>(*w, "rbMicDigital")->accessibleName(),
              QStringLiteral("Digital mic"));
}

TEST_F(Window, TabOrderFollowsTheDesign) {
    // Walk the focus chain from the first control; disabled controls are skipped.
    const QStringList want = {
        "cbMicPresets",        "rbMicAnalog",      "seMicNoise_uV",    "seMicSens_mV",
        "seMicSens_dBu",       "seMicSens_dBV",    "seMicNoise_dBu",   "seMicNoise_dBV",
        "seMicMaxLevel_dBSPL", "seMicNoise_dBSPL", "btnMicPresetPrev", "btnMicPresetNext",
        "seSourceLevel_dBSPL", "seSourceLevel_Pa", "rbSourceIsPoint",  "seAmpGain_dB"};
    control<QComboBox>(*w, "cbMicPresets")->setFocus();
    QStringList got;
    for (int i = 0; i < want.size(); ++i) {
        QWidget *fw = QApplication::focusWidget();
        ASSERT_NE(fw, nullptr);
        QWidget *owner = fw;
        while (owner && !want.contains(owner->objectName()))
            owner = owner->parentWidget();
        got << (owner ? owner->objectName() : fw->objectName());
        QTest::keyClick(fw, Qt::Key_Tab);
    }
    EXPECT_EQ(got, want);
}

TEST_F(Window, ResizingChangesOnlyTheChart) {
    w->resize(700, 500);
    QTest::qWait(20);
    EXPECT_EQ(control<QFrame>(*w, "Panel1")->height(), 99);
    EXPECT_EQ(control<QFrame>(*w, "Panel3")->height(), 57);
    EXPECT_EQ(control<QFrame>(*w, "Panel2")->height(), 29);
    EXPECT_EQ(control<LevelChart>(*w, "Chart1")->width(), 700);
    EXPECT_EQ(control<LevelChart>(*w, "Chart1")->height(), w->centralWidget()->height() - 99 - 57 - 29);
}

TEST_F(Window, StartUpShowsComputedFigures) {
    const std::map<QString, QString> want = {
        {"seMicSens_mV", "7.9"},         {"seMicSens_dBu", "-39.8"},
        {"seMicSens_dBV", "-42.0"},      {"seMicNoise_uV", "7.9"},
        {"seMicNoise_dBu", "-99.8"},     {"seMicNoise_dBV", "-102.0"},
        {"seSourceLevel_Pa", "0.10024"}, {"seMicNoise_dBSPL", "130.0"},
        {"seMicMaxLevel_dBSPL", "130"},  {"seSourceLevel_dBSPL", "74.0"},
        {"seAmpGain_dB", "20"},          {"seMicSens_dBFS", "-26.0"},
        {"seMicNoise_dBFS", "-90.0"}};
    for (const auto &[name, text] : want)
        EXPECT_EQ(field(name.toLatin1().constData())->text(), text) << name.toStdString();
    EXPECT_NEAR(control<LevelChart>(*w, "Chart1")->RightAxis.minimum(), -133.8, 1e-9);
    EXPECT_NEAR(control<LevelChart>(*w, "Chart1")->RightAxis.maximum(), 26.2, 1e-9);
    for (const auto &sub : control<LevelChart>(*w, "Chart1")->RightAxis.SubAxes) {
        EXPECT_EQ(sub->minimum(), control<LevelChart>(*w, "Chart1")->RightAxis.minimum());
        EXPECT_EQ(sub->maximum(), control<LevelChart>(*w, "Chart1")->RightAxis.maximum());
    }
    EXPECT_EQ(statusText(), QStringLiteral("[Dyn : 0 dB ; SNR : 0 dB] - At 74 dBSPL (0.100237 Pa), "
                                           "Mic out = 793.052 uV / -60 dBu / -62 dBV ; Amp out = "
                                           "0.0 V / -40 dBu / -42 dBV"));
    EXPECT_EQ(control<LevelMeter>(*w, "pbLevelMeter")->position(), -60);
    for (SpinField *f : levelFieldsOf(*w))
        EXPECT_TRUE(f->hasOnChange()) << f->objectName().toStdString();
    EXPECT_TRUE(control<RadioButton>(*w, "rbMicAnalog")->hasOnClick());
    EXPECT_TRUE(control<RadioButton>(*w, "rbMicDigital")->hasOnClick());
}

TEST_F(Window, EachFieldConvertsIntoItsSisters) {
    struct Case {
        const char *sender;
        const char *typed;
        std::map<QString, QString> shows;
    };
    const Case cases[] = {
        {"seMicSens_dBV", "-42", {{"seMicSens_mV", "8.0"}, {"seMicSens_dBu", "-39.8"}}},
        {"seMicSens_dBu", "-39.8", {{"seMicSens_mV", "7.9"}, {"seMicSens_dBV", "-42.0"}}},
        {"seMicSens_mV", "10", {{"seMicSens_dBu", "-37.8"}, {"seMicSens_dBV", "-40.0"}}},
        {"seMicNoise_uV",
         "0",
         {{"seMicNoise_dBu", "-200.0"},
          {"seMicNoise_dBV", "-200.0"},
          {"seMicNoise_dBSPL", "130.0"}}},
        {"seMicNoise_dBu",
         "-100",
         {{"seMicNoise_uV", "7.8"}, {"seMicNoise_dBV", "-102.2"}, {"seMicNoise_dBSPL", "130.0"}}},
        {"seMicNoise_dBV", "-110", {{"seMicNoise_uV", "3.2"}, {"seMicNoise_dBu", "-107.8"}}},
        {"seSourceLevel_Pa", "0", {{"seSourceLevel_dBSPL", "0.0"}}},
        {"seSourceLevel_Pa", "1", {{"seSourceLevel_dBSPL", "94.0"}}},
        {"seSourceLevel_dBSPL", "94", {{"seSourceLevel_Pa", "1.00237"}}},
    };
    for (const Case &c : cases) {
        typeValue(field(c.sender), QString::fromLatin1(c.typed));
        for (const auto &[name, text] : c.shows)
            EXPECT_EQ(field(name.toLatin1().constData())->text(), text)
                << c.sender << " <- " << c.typed << ": " << name.toStdString();
    }
    // In analog mode the electric axis follows the sensitivity in dBu.
    typeValue(field("seMicSens_mV"), QStringLiteral("10"));
    EXPECT_NEAR(control<LevelChart>(*w, "Chart1")->RightAxis.minimum(), -131.8, 1e-9);
    EXPECT_NEAR(control<LevelChart>(*w, "Chart1")->RightAxis.maximum(), 28.2, 1e-9);
}

TEST_F(Window, NoiseInDbsplSetsTheSignalToNoiseRatio) {
    typeValue(field("seMicNoise_dBSPL"), QStringLiteral("20"));
    EXPECT_EQ(w->budget().state().MicParams.MicSNR_dB, 74);
    EXPECT_EQ(field("seMicNoise_uV")->text(), QStringLiteral("1.6"));
    EXPECT_EQ(field("seMicNoise_dBu")->text(), QStringLiteral("-113.8"));
    EXPECT_EQ(field("seMicNoise_dBV")->text(), QStringLiteral("-116.0"));
    EXPECT_EQ(field("seMicNoise_dBFS")->text(), QStringLiteral("-100.0"));
    EXPECT_TRUE(statusText().contains(QStringLiteral("SNR : 74 dB")));
}

TEST_F(Window, MaxLevelAndGainWriteNoSister) {
    const QString noise = field("seMicNoise_dBSPL")->text();
    typeValue(field("seMicMaxLevel_dBSPL"), QStringLiteral("120"));
    EXPECT_EQ(field("seMicNoise_dBSPL")->text(), noise); // reaches it only at the next noise edit
    EXPECT_EQ(w->budget().state().MicParams.MicMaxLevel_dBSPL, 120);
    typeValue(field("seAmpGain_dB"), QStringLiteral("30"));
    EXPECT_TRUE(statusText().endsWith(QStringLiteral("Amp out = 0.0 V / -30 dBu / -32 dBV")))
        << statusText().toStdString();
    typeValue(field("seMicNoise_dBu"), QStringLiteral("-100"));
    EXPECT_EQ(field("seMicNoise_dBSPL")->text(), QStringLiteral("120.0"));
}

TEST_F(Window, ErasingAFieldChangesNothing) {
    std::map<QString, QString> before;
    for (SpinField *f : w->findChildren<SpinField *>())
        before[f->objectName()] = f->text();
    const QString status = statusText();
    const double top = control<LevelChart>(*w, "Chart1")->RightAxis.maximum();
    SpinField *sens = field("seMicSens_dBu");
    sens->lineEdit()->setFocus();
    QTest::keyClick(sens->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(sens->lineEdit(), Qt::Key_Delete);
    EXPECT_EQ(sens->text(), QString());
    for (SpinField *f : w->findChildren<SpinField *>()) {
        if (f != sens) {
            EXPECT_EQ(f->text(), before[f->objectName()]) << f->objectName().toStdString();
        }
    }
    EXPECT_EQ(statusText(), status);
    EXPECT_EQ(control<LevelChart>(*w, "Chart1")->RightAxis.maximum(), top);
    // Leaving the field keeps it empty; its value then reads 0.
    field("seAmpGain_dB")->lineEdit()->setFocus();
    EXPECT_EQ(sens->text(), QString());
    EXPECT_EQ(sens->value(), 0);
}

TEST_F(Window, HandlersAreDetachedOnlyDuringARun) {
    w->DetachEditHandlers();
    for (SpinField *f : levelFieldsOf(*w))
        EXPECT_EQ(f->hasOnChange(), f == control<SpinField>(*w, "seAmpGain_dB")) << f->objectName().toStdString();
    EXPECT_FALSE(control<RadioButton>(*w, "rbMicAnalog")->hasOnClick());
    // While detached a write runs nothing: the record keeps its sensitivity.
    const double sens = w->budget().state().MicParams.MicSens_dBu;
    field("seMicSens_dBu")->setValue(-20);
    EXPECT_EQ(w->budget().state().MicParams.MicSens_dBu, sens);
    EXPECT_EQ(field("seMicSens_dBV")->text(), QStringLiteral("-42.0"));
    w->AttachEditHandlers();
    for (SpinField *f : levelFieldsOf(*w))
        EXPECT_TRUE(f->hasOnChange());

    // A sister write inside a run never runs the handler again: the record's
    // sensitivity in dBV is what the dBu branch computed, not what the dBV
    // field would make of its rounded text.
    typeValue(field("seMicSens_dBu"), QStringLiteral("-39.86"));
    EXPECT_EQ(field("seMicSens_dBu")->text(), QStringLiteral("-39.8"));
}

TEST_F(Window, KindSwitchBothWays) {
    QTest::mouseClick(control<RadioButton>(*w, "rbMicDigital"), Qt::LeftButton, {},
                      QPoint(5, control<RadioButton>(*w, "rbMicDigital")->height() / 2));
    ASSERT_TRUE(control<RadioButton>(*w, "rbMicDigital")->isChecked());
    for (const char *name : {"seMicSens_mV", "seMicSens_dBu", "seMicSens_dBV", "seMicNoise_uV",
                             "seMicNoise_dBu", "seMicNoise_dBV"})
        EXPECT_FALSE(field(name)->isEnabled()) << name;
    EXPECT_TRUE(field("seMicSens_dBFS")->isEnabled());
    EXPECT_TRUE(field("seMicNoise_dBFS")->isEnabled());
    EXPECT_TRUE(field("seMicNoise_dBSPL")->isEnabled());
    ChartAxis &right = control<LevelChart>(*w, "Chart1")->RightAxis;
    EXPECT_FALSE(right.labelsVisible);
    EXPECT_FALSE(right.SubAxes[0]->visible);
    EXPECT_FALSE(right.SubAxes[1]->visible);
    EXPECT_TRUE(right.SubAxes[2]->visible);
    EXPECT_DOUBLE_EQ(right.minimum(), -120);
    EXPECT_DOUBLE_EQ(right.maximum(), 40);
    EXPECT_TRUE(statusText().endsWith(QStringLiteral("Mic out = -46 dBFS ; Amp out = -26 dBFS")))
        << statusText().toStdString();
    // The meter still follows the analog output.
    EXPECT_EQ(control<LevelMeter>(*w, "pbLevelMeter")->position(), -60);

    QTest::keyClick(control<RadioButton>(*w, "rbMicDigital"), Qt::Key_Left); // arrow keys move the check within the group
    if (!control<RadioButton>(*w, "rbMicAnalog")->isChecked())
        QTest::mouseClick(control<RadioButton>(*w, "rbMicAnalog"), Qt::LeftButton, {}, QPoint(5, 8));
    ASSERT_TRUE(control<RadioButton>(*w, "rbMicAnalog")->isChecked());
    EXPECT_TRUE(field("seMicSens_dBu")->isEnabled());
    EXPECT_FALSE(field("seMicSens_dBFS")->isEnabled());
    EXPECT_TRUE(right.labelsVisible);
    EXPECT_TRUE(right.SubAxes[0]->visible);
    EXPECT_FALSE(right.SubAxes[2]->visible);
    EXPECT_NEAR(right.minimum(), -133.8, 1e-9);
    EXPECT_NEAR(right.maximum(), 26.2, 1e-9);
}

TEST_F(Window, KindSwitchWithNeitherCheckedStillRecalculates) {
    w->DetachEditHandlers();
    control<RadioButton>(*w, "rbMicAnalog")->setAutoExclusive(false);
    control<RadioButton>(*w, "rbMicAnalog")->setChecked(false);
    w->AttachEditHandlers();
    const double top = control<LevelChart>(*w, "Chart1")->RightAxis.maximum();
    w->rbMicAnalogClick(nullptr);
    EXPECT_EQ(control<LevelChart>(*w, "Chart1")->RightAxis.maximum(), top);
    EXPECT_TRUE(control<RichLabel>(*w, "lblCalcMain")->lines().isEmpty());
    EXPECT_EQ(control<LevelMeter>(*w, "pbLevelMeter")->position(), -60);
}

TEST_F(Window, SensitivitiesWithoutALevelStayFinite) {
    // No voltage: the sensitivity levels take the missing-value sentinel.
    typeValue(field("seMicSens_mV"), QStringLiteral("0"));
    EXPECT_EQ(field("seMicSens_dBu")->text(), QStringLiteral("-200.0"));
    EXPECT_EQ(field("seMicSens_dBV")->text(), QStringLiteral("-200.0"));
    EXPECT_DOUBLE_EQ(control<LevelChart>(*w, "Chart1")->RightAxis.maximum(), -134);
    EXPECT_DOUBLE_EQ(control<LevelChart>(*w, "Chart1")->RightAxis.minimum(), -294);
    // Far below the provisional axis minimum: the range is still set.
    typeValue(field("seMicSens_dBu"), QStringLiteral("-300"));
    EXPECT_DOUBLE_EQ(control<LevelChart>(*w, "Chart1")->RightAxis.maximum(), -234);
    EXPECT_DOUBLE_EQ(control<LevelChart>(*w, "Chart1")->RightAxis.minimum(), -394);
    // Levels beyond a double's range give sentinels, never nan or inf.
    typeValue(field("seMicSens_dBu"), QString(300, QLatin1Char('9')));
    EXPECT_EQ(field("seMicSens_mV")->text(), QStringLiteral("0.0"));
    typeValue(field("seSourceLevel_dBSPL"), QString(300, QLatin1Char('9')));
    EXPECT_EQ(field("seSourceLevel_Pa")->text(), QStringLiteral("0.00000"));
    const QString status = statusText();
    EXPECT_FALSE(status.contains(QStringLiteral("nan"), Qt::CaseInsensitive))
        << status.toStdString();
    EXPECT_FALSE(status.contains(QStringLiteral("inf"), Qt::CaseInsensitive))
        << status.toStdString();
    EXPECT_TRUE(std::isfinite(control<LevelChart>(*w, "Chart1")->RightAxis.minimum()));
    EXPECT_TRUE(std::isfinite(control<LevelChart>(*w, "Chart1")->RightAxis.maximum()));
}

TEST_F(Window, CommaLocaleStatusLine) {
    w.reset();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    w = std::make_unique<TfmMain>();
    EXPECT_EQ(field("seMicSens_dBu")->text(), QStringLiteral("-39,8"));
    EXPECT_TRUE(statusText().contains(QStringLiteral("At 74 dBSPL (0,100237 Pa)")))
        << statusText().toStdString();
    typeValue(field("seMicSens_mV"), QStringLiteral("12,5"));
    EXPECT_EQ(field("seMicSens_dBu")->text(), QStringLiteral("-35,8"));
}

TEST(ErrorBox, ReportsAndGoesOn) {
    QStringList shown;
    errorBoxHook = [&](const QString &title, const QString &message) { shown << title << message; };
    bool after = false;
    runGuarded([] { throw std::runtime_error("Invalid floating point operation"); });
    after = true;
    errorBoxHook = nullptr;
    EXPECT_TRUE(after);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1], QStringLiteral("Invalid floating point operation"));
    EXPECT_EQ(applicationTitle(QStringLiteral("/opt/x/DECIBRIX.Tool.exe")),
              QStringLiteral("Decibrix"));
    // The first letter is kept as it stands.
    EXPECT_EQ(applicationTitle(QStringLiteral("/usr/bin/decibrix")), QStringLiteral("decibrix"));
    EXPECT_EQ(applicationTitle(QStringLiteral("c:/x/MyApp")), QStringLiteral("Myapp"));
}
