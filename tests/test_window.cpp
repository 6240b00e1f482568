// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

using namespace calc;
using namespace widgets;
using namespace chart;
using namespace app;

namespace {

// Fixture for these tests: it reaches the window's controls by object name, and statusText reads
// the status label as plain text so tests can match substrings without markup.
class Window : public WindowFixture {
protected:
    QString statusText() const { return control<RichLabel>(*w, "lblCalcMain")->plainText(); }
};

} // namespace

// Checks the sizes the window starts with. The three panel heights plus the chart height add up to
// the central widget's 633 px: 99 + 57 + 29 + 448.
TEST_F(Window, StartsWithItsDesignedLayout) {
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Decibrix - \"\""));
    EXPECT_EQ(w->centralWidget()->size(), QSize(980, 633));
    EXPECT_EQ(control<QFrame>(*w, "Panel1")->height(), 99);
    EXPECT_EQ(control<QFrame>(*w, "Panel3")->height(), 57);
    EXPECT_EQ(control<QFrame>(*w, "Panel2")->height(), 29);
    EXPECT_EQ(control<LevelChart>(*w, "Chart1")->size(), QSize(980, 448));
    EXPECT_EQ(control<QLabel>(*w, "lblMicDesc")->text(), QStringLiteral("<MicDesc>"));
    EXPECT_FALSE(presetErrorShown(*w));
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
    // QRect::right() is left + width - 1, so the first pixel past the box is right() + 1, and the
    // caption starts 8 px after that.
    EXPECT_EQ(f->captionLabel()->x(), f->geometry().right() + 1 + 8);
    // A tolerance of one pixel allows for the rounding when an odd height difference is centred.
    EXPECT_NEAR(f->captionLabel()->geometry().center().y(), f->geometry().center().y(), 1);
}

TEST_F(Window, OnlyExitIsUsable) {
    // Keyed by item text, with separators skipped. Comparing whole maps fails on any extra,
    // missing or renamed item, not only on a wrong enabled flag.
    std::map<QString, bool> seen;
    for (QMenu *menu : {control<QMenu>(*w, "File1"), control<QMenu>(*w, "Presets1"),
                        control<QMenu>(*w, "Display1"), control<QMenu>(*w, "Help1")})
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
    // Each toolbar button and threshold box must be both disabled and unchecked; the text streamed
    // on failure names the one that broke.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
             control<QPushButton>(*w, "Button1"), control<QPushButton>(*w, "Button2"),
             control<QPushButton>(*w, "Button3"), control<QPushButton>(*w, "Button4"),
             control<QPushButton>(*w, "btnMicresetRename"),
             control<QCheckBox>(*w, "cbShowDangerThrs"), control<QCheckBox>(*w, "cbShowPainThrs"),
             control<QCheckBox>(*w, "cbShowHearingThrs")}) {
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
        EXPECT_FALSE(b->isChecked()) << b->text().toStdString();
    }
    EXPECT_EQ(control<QPushButton>(*w, "Button4")->text(), QStringLiteral("Open..."));
    EXPECT_EQ(control<QCheckBox>(*w, "cbShowDangerThrs")->text(),
              QStringLiteral("Show Danger Threshold (85 dBSPL)"));
    // Prev and Next are the exceptions: they stay enabled even with an empty preset list.
    EXPECT_TRUE(control<QPushButton>(*w, "btnMicPresetPrev")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(*w, "btnMicPresetNext")->isEnabled());
}

// The menu bar menu by menu, each with its items in order, separators named.
TEST_F(Window, MenusHoldTheirItemsInOrder) {
    // Builds one line per menu: its object name, its title with the mnemonic ampersand, then its
    // items. Separators show as "-" plus their object name, so moving a separator changes the
    // string.
    QStringList menus;
    for (QAction *m : w->menuBar()->actions()) {
        QStringList items;
        for (QAction *a : m->menu()->actions())
            items << (a->isSeparator() ? QStringLiteral("-") + a->objectName()
                                       : a->objectName() + QStringLiteral(" ") + a->text());
        menus << m->menu()->objectName() + QStringLiteral(" ") + m->text() + QStringLiteral(": ") +
                     items.join(QStringLiteral(" | "));
    }
    // Comparing as std::string makes gtest print both texts in full when they differ.
    EXPECT_EQ(menus.join(QLatin1Char('\n')).toStdString(),
              "File1 &File: ActMicPresetFileOpen Open... | ActMicPresetFileSave Save | "
              "ActMicPresetFileSaveAs Save as... | -N2 | ActAppClose Exit\n"
              "Presets1 &Presets: ActMicPresetNew New | ActMicPresetRename Rename | "
              "ActMicPresetDelete Delete\n"
              "Display1 &Display: ActDisplayShowPainThreshold Show Pain Threshold (120 dBSPL) | "
              "ActDisplayShowDangerThreshold Show Danger Threshold (85 dBSPL) | "
              "ActDisplayShowHearingThreshold Show Hearing Threshold (0 dBSPL)\n"
              "Help1 &Help: ActAppReadMe Read me... | -N3 | ActAppAbout About");
}

TEST_F(Window, FieldsStartEnabledByKindAndNamedByCaption) {
    // Each field's enabled state at start-up. The dBFS fields and the two AdvSpinEdit fields start
    // disabled, which matches the analog kind being checked initially.
    const std::map<QString, bool> enabled = {
        {"seMicMaxLevel_dBSPL", true}, {"seMicNoise_dBSPL", true},    {"seMicNoise_dBu", true},
        {"seMicNoise_dBV", true},      {"seMicNoise_uV", true},       {"seMicNoise_dBFS", false},
        {"seMicSens_dBu", true},       {"seMicSens_dBV", true},       {"seMicSens_mV", true},
        {"seMicSens_dBFS", false},     {"seSourceLevel_dBSPL", true}, {"AdvSpinEdit2", false},
        {"seSourceLevel_Pa", true},    {"AdvSpinEdit5", false},       {"seAmpGain_dB", true}};
    for (const auto &[name, on] : enabled) {
        SpinField *f = field(name.toLatin1().constData());
        EXPECT_EQ(f->isEnabled(), on) << name.toStdString();
        // Screen readers get the caption as the accessible name, and an empty caption would make
        // that check pass trivially, hence the next check.
        EXPECT_EQ(f->accessibleName(), f->caption()) << name.toStdString();
        EXPECT_FALSE(f->caption().isEmpty()) << name.toStdString();
        if (!on) {
            // Disabled fields get a grey line-edit base (0xC0 on each channel) instead of the
            // style's own disabled colour.
            EXPECT_EQ(f->lineEdit()->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0))
                << name.toStdString();
        }
    }
    EXPECT_EQ(field("seMicSens_dBFS")->caption(), QStringLiteral("Mic Sensitivity in dBFS"));
    // The digital button passes whether its name comes from accessibleName or from its own text.
    EXPECT_EQ(control<RadioButton>(*w, "rbMicDigital")->accessibleName().isEmpty()
                  ? control<RadioButton>(*w, "rbMicDigital")->text()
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
    // The walk starts from the preset box. Each Tab is sent to the widget that currently has
    // focus, so the chain is followed as a user would follow it.
    control<QComboBox>(*w, "cbMicPresets")->setFocus();
    QStringList got;
    for (int i = 0; i < want.size(); ++i) {
        QWidget *fw = QApplication::focusWidget();
        ASSERT_NE(fw, nullptr);
        QWidget *owner = fw;
        // Focus may land on a child such as a SpinField's inner line edit. Climbing parents until
        // a listed name is found records the control the child belongs to.
        while (owner && !want.contains(owner->objectName()))
            owner = owner->parentWidget();
        // If no listed ancestor exists, the focused widget's own name is recorded, so a stray stop
        // shows by name in the failure.
        got << (owner ? owner->objectName() : fw->objectName());
        QTest::keyClick(fw, Qt::Key_Tab);
    }
    EXPECT_EQ(got, want);

    // The whole chain, disabled controls in their places too.
    const QStringList design =
        QStringLiteral("cbMicPresets Button1 Button2 Button3 rbMicAnalog rbMicDigital "
                       "seMicNoise_uV seMicSens_mV seMicSens_dBu seMicSens_dBV seMicNoise_dBu "
                       "seMicNoise_dBV seMicMaxLevel_dBSPL seMicSens_dBFS seMicNoise_dBFS "
                       "seMicNoise_dBSPL Button4 btnMicresetRename btnMicPresetPrev "
                       "btnMicPresetNext seSourceLevel_dBSPL AdvSpinEdit2 seSourceLevel_Pa "
                       "rbSourceIsPoint rbSourceIsLine cbShowDangerThrs cbShowPainThrs "
                       "cbShowHearingThrs AdvSpinEdit5 seAmpGain_dB")
            .split(QLatin1Char(' '));
    QStringList chain;
    QWidget *start = control<QComboBox>(*w, "cbMicPresets");
    QWidget *at = start;
    // nextInFocusChain includes disabled and unnamed widgets, and inner widgets can repeat a name.
    // Only design names are kept, each once. The loop stops on returning to the start or on a null
    // link, so a broken ring still ends.
    do {
        if (design.contains(at->objectName()) && !chain.contains(at->objectName()))
            chain << at->objectName();
        at = at->nextInFocusChain();
    } while (at && at != start);
    EXPECT_EQ(chain.join(QLatin1Char(' ')).toStdString(),
              design.join(QLatin1Char(' ')).toStdString());
}

TEST_F(Window, ResizingChangesOnlyTheChart) {
    w->resize(700, 500);
    // A short event-loop wait lets the layout handle the resize before sizes are read.
    QTest::qWait(20);
    EXPECT_EQ(control<QFrame>(*w, "Panel1")->height(), 99);
    EXPECT_EQ(control<QFrame>(*w, "Panel3")->height(), 57);
    EXPECT_EQ(control<QFrame>(*w, "Panel2")->height(), 29);
    EXPECT_EQ(control<LevelChart>(*w, "Chart1")->width(), 700);
    // Any height change goes to the chart alone: its height is the central widget's height minus
    // the three fixed panels.
    EXPECT_EQ(control<LevelChart>(*w, "Chart1")->height(),
              w->centralWidget()->height() - 99 - 57 - 29);
}

// A menu bar's extension button shows when its window is too narrow for the
// menus (the main window never is) and gets its icon only then: the style's own.
TEST_F(Window, MenuBarExtensionButtonShowsTheStylesIcon) {
    auto extensionOf = [](QMainWindow &window) {
        // qt_menubar_ext_button is the object name Qt gives the overflow button inside a QMenuBar.
        return window.menuBar()->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
    };
    ASSERT_NE(extensionOf(*w), nullptr);
    EXPECT_FALSE(extensionOf(*w)->isVisible());

    // Eight menus in a 150 px wide window cannot fit, which forces the extension button to show.
    // Waiting for exposure makes sure layout and visibility are settled before they are checked.
    QMainWindow narrow;
    for (int i = 0; i < 8; ++i)
        narrow.menuBar()->addMenu(QStringLiteral("Menu %1").arg(i));
    narrow.resize(150, 100);
    narrow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&narrow));
    QToolButton *extension = extensionOf(narrow);
    ASSERT_NE(extension, nullptr);
    EXPECT_TRUE(extension->isVisible());
    // The application style must be a QProxyStyle. Its baseStyle() provides the reference icon
    // that the button is compared against.
    auto *style = qobject_cast<QProxyStyle *>(QApplication::style());
    ASSERT_NE(style, nullptr);
    // Compared at the size the button draws it: an icon's list of sizes and its scaled
    // pixmaps depend on which sizes were asked before (Qt 6.8 keeps what it scaled).
    const QIcon own = style->baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    const QSize shown = extension->iconSize();
    ASSERT_FALSE(extension->icon().isNull());
    EXPECT_EQ(extension->icon().actualSize(shown), own.actualSize(shown));
    EXPECT_EQ(extension->icon().pixmap(shown).toImage(), own.pixmap(shown).toImage());
}

TEST_F(Window, ErasingAFieldChangesNothing) {
    // Every field's text and the status line are recorded first, so the checks below can show that
    // clearing one field recalculates nothing.
    std::map<QString, QString> before;
    for (SpinField *f : w->findChildren<SpinField *>())
        before[f->objectName()] = f->text();
    const QString status = statusText();
    const double top = control<LevelChart>(*w, "Chart1")->RightAxis.maximum();
    SpinField *sens = field("seMicSens_dBu");
    sens->lineEdit()->setFocus();
    // Ctrl+A selects all of the line edit and Delete removes it, the way a user would empty the
    // field.
    QTest::keyClick(sens->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(sens->lineEdit(), Qt::Key_Delete);
    EXPECT_EQ(sens->text(), QString());
    for (SpinField *f : w->findChildren<SpinField *>()) {
        if (f != sens) {
            EXPECT_EQ(f->text(), before[f->objectName()]) << f->objectName().toStdString();
        }
    }
    EXPECT_EQ(statusText(), status);
    // The chart's axis limit is unchanged too, so no recalculation reached the chart.
    EXPECT_EQ(control<LevelChart>(*w, "Chart1")->RightAxis.maximum(), top);
    // Leaving the field keeps it empty; its value then reads 0.
    field("seAmpGain_dB")->lineEdit()->setFocus();
    EXPECT_EQ(sens->text(), QString());
    EXPECT_EQ(sens->value(), 0);
}

// The window shows what the budget computed before it was first shown, and
// one typed edit reaches every field, the chart, the meter and the status line.
TEST_F(Window, ShowsTheBudgetBeforeAndAfterAnEdit) {
    // Checks that each view agrees with the budget. Every field shows the budget's text, the right
    // axis and each of its sub-axes span the electric scale, the meter sits at the budget's
    // position, and the status label holds exactly one line, the budget's status line.
    auto expectMirrored = [this](const char *when) {
        const LevelBudget &b = w->budget();
        for (Field f : allFields())
            EXPECT_EQ(field(fieldDesign(f).name)->text(), b.text(f))
                << when << ": " << fieldDesign(f).name;
        const ChartAxis &right = control<LevelChart>(*w, "Chart1")->RightAxis;
        EXPECT_EQ(right.minimum(), b.electricScale().minimum) << when;
        EXPECT_EQ(right.maximum(), b.electricScale().maximum) << when;
        for (const auto &sub : right.SubAxes) {
            EXPECT_EQ(sub->minimum(), right.minimum()) << when;
            EXPECT_EQ(sub->maximum(), right.maximum()) << when;
        }
        EXPECT_EQ(control<LevelMeter>(*w, "pbLevelMeter")->position(), b.meterPosition()) << when;
        EXPECT_EQ(control<RichLabel>(*w, "lblCalcMain")->lines(), QStringList{b.statusLine()})
            << when;
    };
    // The start-up status line, matched in full. The amp output is 20 dB above the mic output
    // here: -60 dBu in, -40 dBu out.
    EXPECT_EQ(statusText(), QStringLiteral("[Dyn : 0 dB ; SNR : 0 dB] - At 74 dBSPL (0.100237 Pa), "
                                           "Mic out = 793.052 uV / -60 dBu / -62 dBV ; Amp out = "
                                           "0.0 V / -40 dBu / -42 dBV"));
    expectMirrored("after start-up");

    // One typed value in dBV must update the other sensitivity units. As in the status line, dBu
    // reads about 2.2 above dBV, so -32 dBV shows as -29.8 dBu.
    typeValue(field("seMicSens_dBV"), QStringLiteral("-32"));
    EXPECT_EQ(field("seMicSens_mV")->text(), QStringLiteral("25.0"));
    EXPECT_EQ(field("seMicSens_dBu")->text(), QStringLiteral("-29.8"));
    EXPECT_NEAR(control<LevelChart>(*w, "Chart1")->RightAxis.maximum(), 36.2, 1e-9);
    // Checked against the literal, as well as against the budget inside expectMirrored, so a fault
    // shared by the budget and the meter still shows.
    EXPECT_EQ(control<LevelMeter>(*w, "pbLevelMeter")->position(), -50);
    EXPECT_TRUE(statusText().contains(QStringLiteral("/ -50 dBu / -52 dBV")))
        << statusText().toStdString();
    expectMirrored("after an edit");
}

// The kind buttons by the keyboard, as a person without a mouse switches.
TEST_F(Window, KindSwitchByTheKeyboard) {
    auto *analog = control<RadioButton>(*w, "rbMicAnalog");
    auto *digital = control<RadioButton>(*w, "rbMicDigital");
    // The window is activated first so that focus and key events reach the radio button.
    w->activateWindow();
    analog->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(analog->hasFocus());
    // The right arrow on the focused analog button is expected to check the digital one, which
    // runs the kind switch.
    QTest::keyClick(analog, Qt::Key_Right);
    ASSERT_TRUE(digital->isChecked());
    EXPECT_EQ(w->budget().kind(), MicKind::Digital);
    // The analog-only electrical fields are disabled and greyed, and the two dBFS fields are
    // enabled in their place.
    for (const char *name : {"seMicSens_mV", "seMicSens_dBu", "seMicSens_dBV", "seMicNoise_uV",
                             "seMicNoise_dBu", "seMicNoise_dBV"}) {
        EXPECT_FALSE(field(name)->isEnabled()) << name;
        EXPECT_EQ(field(name)->lineEdit()->palette().color(QPalette::Base),
                  QColor(0xC0, 0xC0, 0xC0))
            << name;
    }
    EXPECT_TRUE(field("seMicSens_dBFS")->isEnabled());
    EXPECT_TRUE(field("seMicNoise_dBFS")->isEnabled());
    const ChartAxis &right = control<LevelChart>(*w, "Chart1")->RightAxis;
    // In digital mode the right axis hides its labels and the first two sub-axes. Only the third
    // sub-axis stays visible, and the range starts at -120.
    EXPECT_FALSE(right.labelsVisible);
    EXPECT_FALSE(right.SubAxes[0]->visible);
    EXPECT_FALSE(right.SubAxes[1]->visible);
    EXPECT_TRUE(right.SubAxes[2]->visible);
    EXPECT_DOUBLE_EQ(right.minimum(), -120);
    EXPECT_TRUE(statusText().endsWith(QStringLiteral("Mic out = -46 dBFS ; Amp out = -26 dBFS")))
        << statusText().toStdString();

    // The left arrow switches back. Fields, colours and axis labels return, and the maximum, 26.2,
    // differs from the edited 36.2 in the previous test because each test starts from a new
    // window.
    QTest::keyClick(digital, Qt::Key_Left);
    ASSERT_TRUE(analog->isChecked());
    EXPECT_EQ(w->budget().kind(), MicKind::Analog);
    EXPECT_TRUE(field("seMicSens_dBu")->isEnabled());
    EXPECT_NE(field("seMicSens_dBu")->lineEdit()->palette().color(QPalette::Base),
              QColor(0xC0, 0xC0, 0xC0));
    EXPECT_FALSE(field("seMicSens_dBFS")->isEnabled());
    EXPECT_TRUE(right.labelsVisible);
    EXPECT_NEAR(right.maximum(), 26.2, 1e-9);
}

// A preset load checks a kind button with the handlers detached: the window
// follows, and no kind switch runs.
TEST_F(Window, KindCheckedByTheBudgetShowsWithoutSwitching) {
    {
        // DetachedHandlers holds the handlers off only while this block runs and reattaches them
        // when it ends, so checkKind here only changes the buttons.
        DetachedHandlers detached(w->budget());
        w->budget().checkKind(MicKind::Digital);
    }
    EXPECT_TRUE(control<RadioButton>(*w, "rbMicDigital")->isChecked());
    // The analog fields stay enabled, which shows that no kind switch ran even though the digital
    // button now shows as checked.
    EXPECT_TRUE(field("seMicSens_dBu")->isEnabled());
    // With the handlers attached again, checking MicKind::None is expected to uncheck both
    // buttons.
    w->budget().checkKind(MicKind::None);
    EXPECT_FALSE(control<RadioButton>(*w, "rbMicAnalog")->isChecked());
    EXPECT_FALSE(control<RadioButton>(*w, "rbMicDigital")->isChecked());
    // The click handler is called directly with a null sender. With no kind chosen, the test
    // expects the status label to end up with no lines.
    w->rbMicAnalogClick(nullptr);
    EXPECT_TRUE(control<RichLabel>(*w, "lblCalcMain")->lines().isEmpty());
}

// An exception escaping any event handler is caught where the application
// dispatches events: the error box shows it and the program goes on.
TEST_F(Window, AnErrorInAnEventHandlerIsReportedAndTheProgramGoesOn) {
    struct Throwing : QObject {
        // Throws only on a QEvent::User event; every other event goes to QObject's normal
        // handling.
        bool event(QEvent *e) override {
            if (e->type() == QEvent::User)
                throw std::runtime_error("Invalid floating point operation");
            return QObject::event(e);
        }
    } thrower;
    // Posting and then processing sends the throw through the application's event dispatch, not
    // through a direct call, so the catch at that level is what gets tested.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    // The fixture collects the messages the error box would show; clearing them keeps later checks
    // from seeing this one.
    ASSERT_EQ(errors, QStringList{QStringLiteral("Invalid floating point operation")});
    errors.clear();
    // Still answering.
    typeValue(field("seAmpGain_dB"), QStringLiteral("30"));
    EXPECT_TRUE(statusText().endsWith(QStringLiteral("Amp out = 0.0 V / -30 dBu / -32 dBV")))
        << statusText().toStdString();
}

TEST(ErrorBox, ReportsAndGoesOn) {
    QStringList shown;
    // The hook records what would go to the error box, one title and then one message per report.
    // It is cleared again before the test ends because the lambda captures a local list.
    errorBoxHook = [&](const QString &title, const QString &message) { shown << title << message; };
    bool after = false;
    // runGuarded must return normally after the body throws; reaching the next line and setting
    // the flag shows that it did.
    runGuarded([] { throw std::runtime_error("Invalid floating point operation"); });
    after = true;
    errorBoxHook = nullptr;
    EXPECT_TRUE(after);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1], QStringLiteral("Invalid floating point operation"));
    // The title is the file name up to its first dot, with every letter after the first in lower
    // case: "DECIBRIX.Tool.exe" becomes "Decibrix".
    EXPECT_EQ(applicationTitle(QStringLiteral("/opt/x/DECIBRIX.Tool.exe")),
              QStringLiteral("Decibrix"));
    // The first letter is kept as it stands.
    EXPECT_EQ(applicationTitle(QStringLiteral("/usr/bin/decibrix")), QStringLiteral("decibrix"));
    // The first letter is kept and the rest are lowered, so "MyApp" becomes "Myapp".
    EXPECT_EQ(applicationTitle(QStringLiteral("c:/x/MyApp")), QStringLiteral("Myapp"));
}
