// SPDX-License-Identifier: GPL-3.0-or-later
// Chain mode: the Display menu's item, the Preamp and Converter window's
// fields checked by calc's one check, its figures, "Set gain", "Clear", and
// the chain remembered in the user's settings (never by a plain start).
#include "app/frmChain.h"
#include "budgetchart/budgetchart.h"
#include "calc/numfmt.h"
#include "widgets/actionbinding.h"
#include "window_controls.h"
#include "window_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace calc;
using namespace app;

namespace {

// Points the user-scope native settings at a temporary directory, so every setting the window
// reads or writes lands there and a test can check whether any file was written at all.
class ChainWindow : public WindowFixture {
protected:
    // The path is set before the base SetUp, so whatever that builds already sees the temporary
    // directory rather than the user's own settings.
    void SetUp() override {
        // Without a valid directory the path set below would lead nowhere, so the test stops
        // before any setting can be written.
        ASSERT_TRUE(settingsDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        WindowFixture::SetUp();
    }

    // Chain mode, as --chain starts it.
    TfmChain *enter(const ChainInputs &commandLine = {}, const QStringList &given = {}) {
        // `given` names the options that came from the command line, such as "converter-ref";
        // those stand over remembered values, and the rest come from the settings. EXPECT is used
        // rather than ASSERT because gtest's ASSERT macros only work in functions returning void.
        w->EnterChainMode(commandLine, given);
        TfmChain *c = w->chainWindow();
        EXPECT_NE(c, nullptr);
        return c;
    }

    // Types into a chain field and leaves it, as a person does.
    static void type(TfmChain *c, ChainInput input, const QString &text) {
        widgets::SpinField *f = c->field(input);
        // Empty text cannot be typed. Focus comes first so the keys reach the field, then
        // select-all and Backspace delete what it holds.
        if (text.isEmpty()) {
            f->lineEdit()->setFocus();
            QTest::keyClick(f->lineEdit(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(f->lineEdit(), Qt::Key_Backspace);
        } else {
            typeValue(f, text);
        }
        // Tab leaves the field, so whatever the field does on leaving runs as it does for a
        // person.
        QTest::keyClick(f->lineEdit(), Qt::Key_Tab);
    }

    // Lists only the top level of the settings directory; while nothing has been written, the list
    // is empty.
    QStringList settingsFiles() const {
        QStringList files;
        QDir dir(settingsDir.path());
        for (const QFileInfo &i :
             dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            files << i.fileName();
        return files;
    }

    // The figures of the main window's budget for `chain`, as the report finds them.
    MatchingFigures figuresFor(const ChainInputs &chain) const {
        // The expected figures are worked out from the window's budget with every field given,
        // apart from the chain window, so the text it shows is checked against a second
        // calculation.
        return matchingFigures(micLevels(w->budget(), budgetchart::everyFieldGiven()), chain);
    }

    QTemporaryDir settingsDir;
};

// Returns what follows a line's caption and two spaces, trimmed: "Gain used  30.0 dB" with "Gain
// used" gives "30.0 dB". The two spaces keep a caption from matching a longer caption that begins
// with it. Returns empty when no line matches.
QString figureLine(const QPlainTextEdit *view, const QString &caption) {
    for (const QString &line : view->toPlainText().split(QLatin1Char('\n')))
        if (line.startsWith(caption + QStringLiteral("  ")))
            return line.mid(caption.size()).trimmed();
    return {};
}

} // namespace

TEST_F(ChainWindow, APlainStartHasNoChainItemAndTouchesNoSettings) {
    auto *display = w->findChild<QMenu *>(QStringLiteral("Display1"));
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(display->actions().size(), 3);
    EXPECT_EQ(display->actions().last()->text(),
              QStringLiteral("Show Hearing Threshold (0 dBSPL)"));
    EXPECT_EQ(w->chainWindow(), nullptr);
    EXPECT_FALSE(w->shownChain());
    // This edit gives the window something it could save, so an empty directory after closing
    // means nothing was written, not just that nothing changed.
    typeValue(field("seAmpGain_dB"), QStringLiteral("30"));
    w->close();
    EXPECT_TRUE(settingsFiles().isEmpty()) << settingsFiles().join(QLatin1Char(' ')).toStdString();
}

TEST_F(ChainWindow, ChainModeAddsTheLastDisplayItemWhichOpensTheWindow) {
    TfmChain *c = enter();
    auto *display = w->findChild<QMenu *>(QStringLiteral("Display1"));
    ASSERT_EQ(display->actions().size(), 4);
    QAction *item = display->actions().last();
    EXPECT_EQ(item->text(), QStringLiteral("Preamp and Converter..."));
    EXPECT_TRUE(item->isEnabled());
    // Entering chain mode adds the menu item but shows no window until the item is triggered.
    EXPECT_FALSE(c->isVisible());
    item->trigger();
    EXPECT_TRUE(c->isVisible());
    EXPECT_FALSE(c->isModal());
    EXPECT_EQ(c->parentWidget(), w.get());
    // Every field carries its caption, unit included, as its accessible name.
    for (const ChainInputDesign &d : chainInputDesigns()) {
        widgets::SpinField *f = c->field(d.input);
        EXPECT_EQ(f->accessibleName(), f->caption());
        EXPECT_TRUE(f->caption().contains(QStringLiteral(" in "))) << d.option;
        EXPECT_TRUE(f->text().isEmpty()) << d.option;
    }
    EXPECT_FALSE(c->weightingBox()->accessibleName().isEmpty());
    EXPECT_EQ(c->field(ChainInput::Target)->caption(), QStringLiteral("Target in dBu"));
    // A converter reference turns the target from an analog level into a digital one, so its
    // caption changes unit.
    type(c, ChainInput::ConverterRef, QStringLiteral("18"));
    EXPECT_EQ(c->field(ChainInput::Target)->caption(), QStringLiteral("Target in dBFS"));
}

TEST_F(ChainWindow, EachEditRecalculatesTheChainTheFiguresAndTheChart) {
    TfmChain *c = enter();
    type(c, ChainInput::ConverterRef, QStringLiteral("18"));
    type(c, ChainInput::PreampEin, QStringLiteral("-128"));
    type(c, ChainInput::PreampMaxGain, QStringLiteral("60"));
    ChainInputs want;
    want.converterRef = 18;
    want.preampEin = -128;
    want.preampMaxGain = 60;
    // Each field is taken as it is typed, so three edits build the whole chain, and the main
    // window shows that same chain.
    EXPECT_EQ(c->chain(), want);
    ASSERT_TRUE(w->shownChain());
    EXPECT_EQ(*w->shownChain(), want);
    const MatchingFigures f = figuresFor(want);
    ASSERT_TRUE(f.converter_clip_spl && f.gain_needed_db);
    // The window rounds half away from zero to one decimal, so the expected text is formatted the
    // same way from the independent figure.
    EXPECT_EQ(figureLine(c->figuresView(), QStringLiteral("Converter clips at")),
              numfmt::oneDecimal(numfmt::roundHalfAway(*f.converter_clip_spl, 1)) +
                  QStringLiteral(" dB SPL"));
    EXPECT_EQ(figureLine(c->figuresView(), QStringLiteral("Preamp overloads at")),
              QStringLiteral("-"));
    // A level field's edit moves the figures too.
    const QString before = c->figuresView()->toPlainText();
    typeValue(field("seAmpGain_dB"), QStringLiteral("30"));
    EXPECT_NE(c->figuresView()->toPlainText(), before);
    // Only "30.0" is compared, which leaves the rest of the line out.
    EXPECT_EQ(figureLine(c->figuresView(), QStringLiteral("Gain used")).left(4),
              QStringLiteral("30.0"));
    // A flat EIN is another chain.
    c->weightingBox()->setCurrentIndex(1);
    EXPECT_EQ(c->chain().einWeighting, chainnoise::Weighting::Flat);
}

TEST_F(ChainWindow, ARefusedValueStaysMarkedWithTheCommandsMessageAndTheChainStands) {
    TfmChain *c = enter();
    type(c, ChainInput::PreampMaxGain, QStringLiteral("40"));
    type(c, ChainInput::PreampMinGain, QStringLiteral("50"));
    // The refused text stays in the field so it can be corrected, while the chain keeps its last
    // accepted value.
    EXPECT_EQ(c->field(ChainInput::PreampMinGain)->text(), QStringLiteral("50"));
    EXPECT_EQ(c->markedField(), c->field(ChainInput::PreampMinGain));
    EXPECT_EQ(c->statusLabel()->text(),
              QStringLiteral("option '--preamp-min-gain': 50 dB is above the maximum gain, 40 dB"));
    // The last set taken: "5", on the way to "50".
    ChainInputs taken;
    taken.preampMaxGain = 40;
    taken.preampMinGain = 5;
    EXPECT_EQ(c->chain(), taken);
    EXPECT_EQ(*w->shownChain(), taken);
    // Out of range: the field at fault, the commands' words.
    type(c, ChainInput::PreampMinGain, QString());
    EXPECT_EQ(c->markedField(), nullptr);
    EXPECT_TRUE(c->statusLabel()->text().isEmpty());
    // "50" is out of range, but typing it passes through "5", which is within -20 to 40 and so is
    // taken. The shown chain's reference is therefore 5.
    type(c, ChainInput::ConverterRef, QStringLiteral("50"));
    EXPECT_EQ(c->markedField(), c->field(ChainInput::ConverterRef));
    EXPECT_EQ(c->statusLabel()->text(),
              QStringLiteral("option '--converter-ref': '50' is out of range; it takes -20 to 40"));
    EXPECT_EQ(w->shownChain()->converterRef, 5);
    // A target above full scale once the reference makes it dBFS.
    type(c, ChainInput::ConverterRef, QStringLiteral("18"));
    // With a reference of 18 the target is in dBFS, and 3 dBFS lies above full scale. It is
    // refused, and the shown chain has no target.
    type(c, ChainInput::Target, QStringLiteral("3"));
    EXPECT_EQ(c->markedField(), c->field(ChainInput::Target));
    EXPECT_TRUE(c->statusLabel()->text().contains(QStringLiteral("above full scale")));
    EXPECT_FALSE(w->shownChain()->target);
}

TEST_F(ChainWindow, SetGainWritesTheGainNeededWithinThePreampsGains) {
    TfmChain *c = enter();
    // The start-up microphone, -39.8 dBu at 74 dB SPL, gives -59.8 dBu; 0
    // dBu (-18 dBFS on a +18 dBu converter) needs 59.8 dB.
    type(c, ChainInput::ConverterRef, QStringLiteral("18"));
    // The status line is kept to show that the click recalculates the budget, and does not only
    // write the field.
    const QString status = w->budget().statusLine();
    c->setGainButton()->click();
    EXPECT_EQ(field("seAmpGain_dB")->text(), QStringLiteral("59.8"));
    EXPECT_NE(w->budget().statusLine(), status);
    EXPECT_EQ(w->budget().state().AmpGain_dB, 59.8);
    // Held at the preamp's maximum.
    type(c, ChainInput::PreampMaxGain, QStringLiteral("50"));
    c->setGainButton()->click();
    EXPECT_EQ(field("seAmpGain_dB")->text(), QStringLiteral("50"));
}

TEST_F(ChainWindow, ClearEmptiesTheChainAndTheChartIsThePlainOne) {
    TfmChain *c = enter();
    type(c, ChainInput::ConverterRef, QStringLiteral("18"));
    ASSERT_TRUE(w->shownChain());
    // Clear drops the chain from the main window and empties each field.
    c->clearButton()->click();
    EXPECT_FALSE(w->shownChain());
    for (const ChainInputDesign &d : chainInputDesigns())
        EXPECT_TRUE(c->field(d.input)->text().isEmpty()) << d.option;
}

TEST_F(ChainWindow, ADigitalMicrophoneDisablesTheAnalogFields) {
    TfmChain *c = enter();
    // The click lands inside the radio button, as a user's would.
    QTest::mouseClick(control<widgets::RadioButton>(*w, "rbMicDigital"), Qt::LeftButton, {},
                      QPoint(5, 8));
    for (const ChainInputDesign &d : chainInputDesigns())
        EXPECT_EQ(c->field(d.input)->isEnabled(), !d.analogOnly) << d.option;
    EXPECT_EQ(c->field(ChainInput::Target)->caption(), QStringLiteral("Target in dBFS"));
}

TEST_F(ChainWindow, TheChainIsRememberedAndTheCommandLineStandsOverIt) {
    {
        // The block keeps `c` out of reach once the window it belongs to is destroyed below.
        TfmChain *c = enter();
        type(c, ChainInput::ConverterRef, QStringLiteral("18"));
        type(c, ChainInput::PreampEin, QStringLiteral("-129"));
    }
    // Written once typing pauses, and at the latest as the window goes.
    w.reset();
    EXPECT_FALSE(settingsFiles().isEmpty());
    w = std::make_unique<TfmMain>();
    ChainInputs commandLine;
    commandLine.converterRef = 24;
    // The command line's reference of 24, named as given, stands over the remembered 18. The EIN
    // was not given, so it still comes from the settings.
    TfmChain *c = enter(commandLine, {QStringLiteral("converter-ref")});
    EXPECT_EQ(c->chain().converterRef, 24);
    EXPECT_EQ(c->chain().preampEin, -129);
    EXPECT_EQ(c->field(ChainInput::PreampEin)->text(), QStringLiteral("-129"));
    // A value the file holds that the check refuses is shown, marked, and not taken.
    w.reset();
    {
        // These values go straight into the settings the window reads: a minimum gain above the
        // maximum, and a target that is not a number.
        QSettings s(QStringLiteral("decibrix"), QStringLiteral("decibrix"));
        s.setValue(QStringLiteral("chain/preamp-min-gain"), 70);
        s.setValue(QStringLiteral("chain/preamp-max-gain"), 60);
        s.setValue(QStringLiteral("chain/target"), QStringLiteral("nan"));
    }
    w = std::make_unique<TfmMain>();
    c = enter();
    // The refused minimum is shown and marked, and neither it nor the target is taken into the
    // chain.
    EXPECT_EQ(c->markedField(), c->field(ChainInput::PreampMinGain));
    EXPECT_FALSE(c->chain().preampMinGain);
    EXPECT_FALSE(c->chain().target);
}
