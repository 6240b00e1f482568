// SPDX-License-Identifier: GPL-3.0-or-later
// The numeric spin field, driven the way a person drives it: keys, wheel,
// spin buttons, paste and focus changes on a real widget.
#include "widgets/spinfield.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmapCache>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <tuple>
#include <vector>

using namespace widgets;

namespace {

// The fixture holds a captioned SpinField and a second QLineEdit in an active window, so focus can
// move out of the field. The default QLocale is reset to C before and after each test, because the
// tests expect the field's separator to follow that default.
class SpinFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        window = std::make_unique<QWidget>();
        window->resize(300, 100);
        field = new SpinField(window.get());
        field->setGeometry(10, 10, 64, 21);
        field->setCaption(QStringLiteral("Mic Noise in uV"));
        other = new QLineEdit(window.get());
        other->setGeometry(10, 60, 64, 21);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Restores C so that a German or Swiss default left by configure cannot leak into later tests.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Sets the field up, writes `text`, and only then starts counting change events.
    void configure(int decimals, double step, double page, bool isSigned, const QString &text,
                   QLocale locale = QLocale::c()) {
        // The default locale is set before setText and before any typing, because the separator
        // the field writes and accepts comes from it in these cases.
        QLocale::setDefault(locale);
        field->setDecimals(decimals);
        field->setIncrement(step);
        field->setPageStep(page);
        field->setSigned(isSigned);
        field->setText(text);
        // The handler is attached only after setText, so the starting text adds nothing to
        // senders. Each configure call replaces the previous handler.
        field->setOnChange([this](QObject *sender) { senders.push_back(sender); });
        // Focus goes into the line edit so that key, paste and input method events reach it as
        // typed input would.
        field->lineEdit()->setFocus();
    }

    // Sends a vertical wheel event to target at (5, 5). A delta of 120 is one standard notch, so
    // 60 is half a notch.
    void wheel(QWidget *target, int delta) {
        const QPointF pos(5, 5);
        QWheelEvent ev(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &ev);
    }

    std::vector<QObject *> senders; // outlives the window, whose fields report into it
    std::unique_ptr<QWidget> window;
    SpinField *field = nullptr;
    QLineEdit *other = nullptr;
};

// One typing scenario: the locale, the field settings, the starting text, the cursor or selection,
// the keys typed, the text expected afterwards, and how many inputRefused signals the keys raise.
struct TypingCase {
    const char *name;
    bool german;
    int decimals;
    bool isSigned;
    const char *initial;
    int selStart; // -1: cursor at the end, no selection
    // The selection runs this many characters from selStart. With 0, selStart only places the
    // cursor.
    int selLength;
    const char *keys;
    const char *expected;
    int refusals;
};

// With 1 decimal, "1.5" refuses a 7 at the end as a second decimal but takes a 9 at position 0.
// "12345" refuses "." after the "1", because four decimals would follow it. With 0 decimals a
// separator is taken only where no digit would follow it, as with a whole selection or empty text.
// "+" is dropped without a refusal, while "a e" gives three refusals, the space included.
const TypingCase kTypingCases[] = {
    {"digits and separator", false, 1, false, "", -1, 0, "12.5", "12.5", 0},
    {"thousands key enters the separator", false, 1, false, "", -1, 0, "12,5", "12.5", 0},
    {"second separator refused", false, 2, false, "1.5", -1, 0, ".3", "1.53", 1},
    {"no more digits than decimals", false, 1, false, "1.5", -1, 0, "7", "1.5", 1},
    {"selected decimal is replaced", false, 1, false, "1.5", 2, 1, "7", "1.7", 0},
    {"digits before the separator pass", false, 1, false, "1.5", 0, 0, "9", "91.5", 0},
    {"separator leaving too many decimals", false, 1, false, "12345", 1, 0, ".", "12345", 1},
    {"0 decimals refuse a separator", false, 0, false, "130", -1, 0, ".", "130", 1},
    {"0 decimals: whole selection takes it", false, 0, false, "130", 0, 3, ".", ".", 0},
    {"0 decimals: empty text takes it", false, 0, false, "", -1, 0, ".", ".", 0},
    {"0 decimals: stepped decimals stay", false, 0, false, "130.1", -1, 0, "5", "130.1", 1},
    {"plus is ignored silently", false, 1, true, "12", -1, 0, "+", "12", 0},
    {"other characters beep", false, 1, true, "12", -1, 0, "a e", "12", 3},
    {"minus toggles in a signed field", false, 1, true, "-40.0", -1, 0, "-", "40.0", 0},
    {"minus toggles back", false, 1, true, "-40.0", -1, 0, "--", "-40.0", 0},
    {"minus ignored in an unsigned field", false, 1, false, "20.0", -1, 0, "-", "20.0", 0},
    {"nothing goes before the minus", false, 1, true, "-4", 0, 0, "5.", "-4", 2},
    {"German: comma is the separator", true, 1, false, "", -1, 0, "12,5", "12,5", 0},
    {"German: full stop enters a comma", true, 1, false, "", -1, 0, "12.5", "12,5", 0},
    {"German: second separator refused", true, 2, false, "1,5", -1, 0, ".", "1,5", 1},
};

// Every case reconfigures the same field with step 0.1 and page 1, places the cursor or selection,
// types the keys one by one, then compares the text and the refusal count.
TEST_F(SpinFieldTest, TypingFollowsTheNumberRules) {
    for (const TypingCase &c : kTypingCases) {
        SCOPED_TRACE(c.name);
        configure(c.decimals, 0.1, 1, c.isSigned, QString::fromUtf8(c.initial),
                  c.german ? QLocale(QLocale::German) : QLocale::c());
        QLineEdit *edit = field->lineEdit();
        if (c.selStart >= 0 && c.selLength > 0)
            edit->setSelection(c.selStart, c.selLength);
        else if (c.selStart >= 0)
            edit->setCursorPosition(c.selStart);
        // The spy starts after configure, so it counts only refusals caused by the typed keys.
        QSignalSpy refused(field, &SpinField::inputRefused);
        QTest::keyClicks(edit, QString::fromUtf8(c.keys));
        EXPECT_EQ(field->text(), QString::fromUtf8(c.expected));
        EXPECT_EQ(refused.count(), c.refusals);
    }
}

// The toggle adds or removes one character before the digits, and the cursor moves with it.
// Position 3 after "-40" becomes 2 after "40", then 3 again. Each toggle is one change, which
// gives two sender entries.
TEST_F(SpinFieldTest, MinusToggleKeepsTheCursorOnItsDigit) {
    configure(1, 0.1, 1, true, QStringLiteral("-40.0"));
    field->lineEdit()->setCursorPosition(3); // after "-40"
    QTest::keyClick(field->lineEdit(), Qt::Key_Minus);
    EXPECT_EQ(field->text(), QStringLiteral("40.0"));
    EXPECT_EQ(field->lineEdit()->cursorPosition(), 2);
    QTest::keyClick(field->lineEdit(), Qt::Key_Minus);
    EXPECT_EQ(field->text(), QStringLiteral("-40.0"));
    EXPECT_EQ(field->lineEdit()->cursorPosition(), 3);
    EXPECT_EQ(senders.size(), 2u);
}

// setSelection(5, -5) selects all five characters with the cursor at 0. After the toggle the
// selection covers the new text "40.0", and the next minus restores "-40.0".
TEST_F(SpinFieldTest, MinusToggleOnAWholeSelectionKeepsItInTheText) {
    configure(1, 0.1, 1, true, QStringLiteral("-40.0"));
    QLineEdit *edit = field->lineEdit();
    edit->setSelection(5, -5); // selected backwards, cursor at the start
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(field->text(), QStringLiteral("40.0"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("40.0"));
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(field->text(), QStringLiteral("-40.0"));
}

// Pasted text is trimmed, then held to the typing rules for an empty field with 1 decimal. "2.55"
// has one decimal too many, "1e5" contains a letter, and the comma in "2,5" becomes the separator.
// A refused paste inserts nothing and raises one refusal.
TEST_F(SpinFieldTest, PasteFollowsTheTypingRules) {
    struct {
        const char *clip;
        const char *expected;
        int refusals;
    } cases[] = {
        {" 2.5 ", "2.5", 0}, {"abc", "", 1},    {"2.55", "", 1},
        {"1e5", "", 1},      {"2,5", "2.5", 0}, // the thousands key's character, as when typed
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.clip);
        configure(1, 0.1, 1, false, QString());
        // Ctrl+V pastes from the system clipboard, so each case sets it just before the keystroke.
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clip));
        QSignalSpy refused(field, &SpinField::inputRefused);
        QTest::keyClick(field->lineEdit(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field->text(), QString::fromUtf8(c.expected));
        EXPECT_EQ(refused.count(), c.refusals);
    }
}

// Under de_CH both an ASCII apostrophe and U+2019 in pasted text become the field's separator,
// which the expected "1.5" shows is a full stop. "1'000.5" has two separators and is refused as a
// whole.
TEST_F(SpinFieldTest, SwissPasteTakesTheApostropheAsTheSeparator) {
    for (const char16_t *clip : {u"1'5", u"1\u20195"}) {
        configure(1, 0.1, 1, false, QString(), QLocale(QStringLiteral("de_CH")));
        QGuiApplication::clipboard()->setText(QString::fromUtf16(clip));
        QTest::keyClick(field->lineEdit(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field->text(), QStringLiteral("1.5"));
    }
    configure(1, 0.1, 1, false, QString(), QLocale(QStringLiteral("de_CH")));
    QGuiApplication::clipboard()->setText(QStringLiteral("1'000.5"));
    QTest::keyClick(field->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QString());
}

// A paste from the line edit's own context menu is checked too. With the whole text selected,
// pasting "x" raises one refusal and leaves "1.0" in place.
TEST_F(SpinFieldTest, ContextMenuPasteIsCheckedToo) {
    configure(1, 0.1, 1, false, QStringLiteral("1.0"));
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    field->lineEdit()->selectAll();
    QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(5, 5),
                         field->lineEdit()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(field->lineEdit(), &ev);
    // The context menu opens as the active popup. Its paste entry is picked by object name, not by
    // its translated text.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction *paste = nullptr;
    for (QAction *a : menu->actions())
        if (a->objectName() == QLatin1String("edit-paste"))
            paste = a;
    ASSERT_NE(paste, nullptr);
    QSignalSpy refused(field, &SpinField::inputRefused);
    paste->trigger();
    menu->close();
    EXPECT_EQ(field->text(), QStringLiteral("1.0"));
    EXPECT_EQ(refused.count(), 1);
}

// Keys as layouts deliver them: AltGr arrives as Ctrl+Alt on Windows and as a
// plain or group-switched key on X11; some keys carry more than one UTF-16 unit.
struct KeyTextCase {
    const char *name;
    const char *locale;
    const char *initial;
    int cursor; // -1: at the end
    Qt::Key key;
    const char16_t *text;
    Qt::KeyboardModifiers modifiers;
    const char *expected;
    int refusals;
};

// Decimals come from the starting text, as worked out in the test below. A euro sign or a
// superscript two is refused whatever modifiers come with it. "5" at the end of "-39.8" is a
// second decimal, but at position 3 it gives "-395.8". A single event carrying "1a" inserts the 1
// and refuses the a. Characters outside the BMP are refused once each. Under de_CH both the
// apostrophe and U+2019 enter the separator, and under fr_CH the comma does.
const KeyTextCase kKeyTextCases[] = {
    {"AltGr (Ctrl+Alt) euro sign", "C", "-39.8", -1, Qt::Key_E, u"\u20AC",
     Qt::ControlModifier | Qt::AltModifier, "-39.8", 1},
    {"AltGr digit past the decimals", "C", "-39.8", -1, Qt::Key_5, u"5",
     Qt::ControlModifier | Qt::AltModifier, "-39.8", 1},
    {"AltGr digit where it fits", "C", "-39.8", 3, Qt::Key_5, u"5",
     Qt::ControlModifier | Qt::AltModifier, "-395.8", 0},
    {"AltGr on X11: superscript two", "C", "-39.8", 3, Qt::Key_2, u"\u00B2",
     Qt::GroupSwitchModifier, "-39.8", 1},
    {"AltGr on X11: separator", "C", "12", -1, Qt::Key_Period, u".", Qt::GroupSwitchModifier, "12.",
     0},
    {"outside the BMP: emoji", "C", "-39.8", -1, Qt::Key_unknown, u"\U0001F600", Qt::NoModifier,
     "-39.8", 1},
    {"outside the BMP: mathematical digit nine", "C", "-39.8", 3, Qt::Key_unknown, u"\U0001D7FF",
     Qt::NoModifier, "-39.8", 1},
    {"format character with Ctrl+Shift", "C", "-39.8", 3, Qt::Key_2, u"\u200C",
     Qt::ControlModifier | Qt::ShiftModifier, "-39.8", 1},
    {"a key typing two digits", "C", "-39.8", 3, Qt::Key_unknown, u"12", Qt::NoModifier, "-3912.8",
     0},
    {"a key typing a digit and a letter", "C", "-39.8", 3, Qt::Key_unknown, u"1a", Qt::NoModifier,
     "-391.8", 1},
    {"Swiss: the apostrophe key", "de_CH", "12", -1, Qt::Key_Apostrophe, u"'", Qt::NoModifier,
     "12.", 0},
    {"Swiss: the locale's own group separator", "de_CH", "12", -1, Qt::Key_unknown, u"\u2019",
     Qt::NoModifier, "12.", 0},
    {"Swiss: a second separator", "de_CH", "1.5", -1, Qt::Key_Apostrophe, u"'", Qt::NoModifier,
     "1.5", 1},
    {"Swiss French: a comma locale", "fr_CH", "12", -1, Qt::Key_Comma, u",", Qt::NoModifier, "12,",
     0},
    {"an apostrophe elsewhere is refused", "C", "12", -1, Qt::Key_Apostrophe, u"'", Qt::NoModifier,
     "12", 1},
};

TEST_F(SpinFieldTest, EveryTypedCharacterFollowsTheTypingRules) {
    for (const KeyTextCase &c : kKeyTextCases) {
        SCOPED_TRACE(c.name);
        // 2 minus one when the text starts with '-' gives 1 decimal for "-39.8" and 2 for "12" or
        // "1.5". So "12" can still take a separator, while "-39.8" has no room for another
        // decimal.
        configure(2 - (c.initial[0] == '-'), 0.1, 1, true, QString::fromUtf8(c.initial),
                  QLocale(QString::fromLatin1(c.locale)));
        QLineEdit *edit = field->lineEdit();
        if (c.cursor >= 0)
            edit->setCursorPosition(c.cursor);
        QSignalSpy refused(field, &SpinField::inputRefused);
        // sendKeyEvent gives a key code and a text separately. The expected results follow the
        // text: Key_unknown carrying "12" types two digits.
        QTest::sendKeyEvent(QTest::Click, edit, c.key, QString::fromUtf16(c.text), c.modifiers);
        EXPECT_EQ(field->text(), QString::fromUtf8(c.expected));
        EXPECT_EQ(refused.count(), c.refusals);
    }
}

// The standard QLineEdit shortcuts for select all, copy, cut, paste, undo and redo must reach the
// edit's own handling. None of them may raise a refusal.
TEST_F(SpinFieldTest, LineEditShortcutsKeepWorking) {
    configure(1, 0.1, 1, true, QStringLiteral("-39.8"));
    QLineEdit *edit = field->lineEdit();
    QSignalSpy refused(field, &SpinField::inputRefused);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("-39.8"));
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("-39.8"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    // The clipboard is emptied, so the undo that follows must restore the text from the edit's
    // history and not by pasting.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("-39.8"));
    QTest::keyClick(edit, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QString());
    // Undo brings "-39.8" back, and Ctrl+Shift+Z redoes the deletion, leaving the text empty
    // again.
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(field->text(), QString());
    // A further undo restores "-39.8" so that it can be cut next.
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("-39.8"));
    // The cut text goes back into the empty field through the paste rules, with no refusal.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("-39.8"));
    EXPECT_EQ(refused.count(), 0);
}

// Drops are pasted where they land, under the paste rules, and always copied.
TEST_F(SpinFieldTest, DropFollowsThePasteRules) {
    // atStart drops at x=1, before the text; otherwise the drop lands near the right end. "5" at
    // the start of "10.0" gives "510.0". At the start of "-4.0" it would go before the minus, and
    // at the end of "1.0" it would be a second decimal, so both are refused. "-2,5" into an empty
    // signed field becomes "-2.5".
    struct {
        const char *initial;
        bool atStart;
        const char *dropped;
        const char *expected;
        bool taken;
    } cases[] = {
        {"", false, " 2.5 ", "2.5", true},      {"10.0", true, "5", "510.0", true},
        {"1.0", false, "abc", "1.0", false},    {"-4.0", true, "5", "-4.0", false},
        {"1.0", false, "5", "1.0", false},      {"", false, "-2,5", "-2.5", true},
        {"1.0", false, "\u00B2", "1.0", false},
    };
    QLineEdit *edit = field->lineEdit();
    // Without acceptDrops the line edit would never receive the drag events sent below.
    EXPECT_TRUE(edit->acceptDrops());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dropped);
        configure(1, 0.1, 1, true, QString::fromUtf8(c.initial));
        // Focus sits in the other widget during the drop, as it would when text is dragged in from
        // elsewhere.
        other->setFocus();
        const QPoint at(c.atStart ? 1 : edit->width() - 2, edit->height() / 2);
        QMimeData mime;
        mime.setText(QString::fromUtf8(c.dropped));
        // The drag offers both copy and move and asks for a move. A drop that is taken must come
        // back as a copy, so the source keeps its text.
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        // The drag enter is accepted for any text; a refusal can only come with the drop itself.
        EXPECT_TRUE(enter.isAccepted());
        QSignalSpy refused(field, &SpinField::inputRefused);
        QDropEvent drop(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        drop.setDropAction(Qt::MoveAction);
        QApplication::sendEvent(edit, &drop);
        EXPECT_EQ(field->text(), QString::fromUtf8(c.expected));
        EXPECT_EQ(drop.isAccepted(), c.taken);
        // A rejected drop raises exactly one refusal, and a taken drop raises none.
        EXPECT_EQ(refused.count(), c.taken ? 0 : 1);
        if (c.taken) {
            EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
        }
    }
}

// Stands for a window that opens dropped files: takes every drag of URLs.
class UrlDropTarget : public QObject {
public:
    // The URLs carried by the latest Drop; each drop replaces them.
    QList<QUrl> dropped;

protected:
    // Only DragEnter and Drop events whose data has URLs are accepted, with their proposed action,
    // and stopped here. Every other event returns false and goes on to the filtered object.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != QEvent::DragEnter && event->type() != QEvent::Drop)
            return false;
        // The cast holds for both event types, because QDragEnterEvent derives from QDropEvent.
        auto *drag = static_cast<QDropEvent *>(event);
        if (!drag->mimeData()->hasUrls())
            return false;
        if (event->type() == QEvent::Drop)
            dropped = drag->mimeData()->urls();
        drag->acceptProposedAction();
        return true;
    }
};

// A file dragged from a file manager onto a field is not refused: the drag
// goes on to the window beneath, wherever on the field it lands. Text still
// drops into the field, a link's text included.
TEST_F(SpinFieldTest, AFileDragGoesToTheWindowBeneath) {
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/mics.dat"));
    const QUrl other = QUrl::fromLocalFile(QStringLiteral("/tmp/other.dat"));
    const QUrl web(QStringLiteral("https://example.org/5"));
    // Any payload with a local file goes to the window with all its URLs, even when text comes
    // with it or a non-file URL is listed first, and the field stays empty. A payload whose only
    // URL is not a file drops its text "5" into the field instead.
    struct {
        const char *what;
        QList<QUrl> urls;
        const char *text; // null: none
        const char *expected;
        bool toWindow;
    } cases[] = {
        {"a file", {file}, nullptr, "", true},
        {"a file and its path as text", {file}, "/tmp/mics.dat", "", true},
        {"two files", {file, other}, nullptr, "", true},
        {"a web link and a file", {web, file}, "5", "", true},
        {"a number", {}, "2.5", "2.5", false},
        {"a web link with a number as text", {web}, "5", "5", false},
    };
    UrlDropTarget target;
    // The window accepts drops, and the filter answers for it in the place of a window that opens
    // files.
    window->setAcceptDrops(true);
    window->installEventFilter(&target);
    QLineEdit *edit = field->lineEdit();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData mime;
        if (!c.urls.isEmpty())
            mime.setUrls(c.urls);
        if (c.text)
            mime.setText(QString::fromUtf8(c.text));
        // Each payload is dropped both at the field's left edge and at its centre, so the handover
        // cannot depend on where the drop lands.
        for (const QPoint at : {QPoint(1, edit->height() / 2), edit->rect().center()}) {
            configure(1, 0.1, 1, true, QString());
            target.dropped.clear();
            QSignalSpy refused(field, &SpinField::inputRefused);
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &enter);
            // The drag enter and the drop are accepted in every case: file drags by the window's
            // filter, text by the field. So no case may raise a refusal.
            EXPECT_TRUE(enter.isAccepted());
            QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit, &drop);
            EXPECT_TRUE(drop.isAccepted());
            EXPECT_EQ(field->text(), QString::fromUtf8(c.expected));
            EXPECT_EQ(target.dropped, c.toWindow ? c.urls : QList<QUrl>());
            EXPECT_EQ(refused.count(), 0);
        }
    }
}

// An input method commit passes through the typing rules one character at a time, at the cursor
// after "-39". "1x" keeps the 1 and refuses the x, "-" toggles the sign, and the non-ASCII digits
// U+0663 and U+FF15 are refused.
TEST_F(SpinFieldTest, InputMethodCommitIsTypedKeyByKey) {
    struct {
        const char16_t *commit;
        const char *expected;
        int refusals;
    } cases[] = {
        {u"abc", "-39.8", 1}, {u"5", "-395.8", 0},     {u"-", "39.8", 0},
        {u"1x", "-391.8", 1}, {u"\u0663", "-39.8", 1}, {u"\uFF15", "-39.8", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.commit).toStdString());
        configure(1, 0.1, 1, true, QStringLiteral("-39.8"));
        field->lineEdit()->setCursorPosition(3);
        QSignalSpy refused(field, &SpinField::inputRefused);
        QInputMethodEvent ime(QString(), {});
        ime.setCommitString(QString::fromUtf16(c.commit));
        QApplication::sendEvent(field->lineEdit(), &ime);
        EXPECT_EQ(field->text(), QString::fromUtf8(c.expected));
        EXPECT_EQ(refused.count(), c.refusals);
    }
    // Composing alone changes nothing.
    QInputMethodEvent composing(QStringLiteral("x"), {});
    QApplication::sendEvent(field->lineEdit(), &composing);
    // An empty event ends the composition without a commit, so the preedit "x" never enters the
    // text.
    QInputMethodEvent done(QString(), {});
    QApplication::sendEvent(field->lineEdit(), &done);
    EXPECT_EQ(field->text(), QStringLiteral("-39.8"));
}

// What an assistive tool writes through the accessibility interface is held
// to the same rules: a change typing could have made stays, any other is undone.
TEST_F(SpinFieldTest, AccessibleTextEditsFollowTheTypingRules) {
    // The edits an accessibility client can make. SetValue replaces the whole text through the
    // Value property.
    enum class Op { Insert, Replace, Delete, SetValue };
    // Every case starts from "-39.8" with 1 decimal. Inserting "5" at 3 fits, but at 5 it is a
    // second decimal and at 0 it goes before the minus. Deleting 2..4 removes "9." and leaves
    // "-38". Replacing 1..3 with "x" is undone. A taken edit runs the change handler once; an
    // undone one raises one refusal and runs no handler.
    struct {
        Op op;
        int from, to;
        const char *text;
        const char *expected;
        bool taken;
    } cases[] = {
        {Op::Insert, 5, 5, "abc", "-39.8", false},      {Op::Insert, 3, 3, "5", "-395.8", true},
        {Op::Insert, 5, 5, "5", "-39.8", false},        {Op::Insert, 0, 0, "5", "-39.8", false},
        {Op::Replace, 0, 5, "12.5", "12.5", true},      {Op::Replace, 1, 3, "x", "-39.8", false},
        {Op::Delete, 0, 1, "", "39.8", true},           {Op::Delete, 2, 4, "", "-38", true},
        {Op::SetValue, 0, 0, "-7.5", "-7.5", true},     {Op::SetValue, 0, 0, "1e5", "-39.8", false},
        {Op::SetValue, 0, 0, "\u00B2", "-39.8", false},
    };
    QAccessibleInterface *acc = QAccessible::queryAccessibleInterface(field->lineEdit());
    ASSERT_NE(acc, nullptr);
    QAccessibleEditableTextInterface *editable = acc->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        configure(1, 0.1, 1, true, QStringLiteral("-39.8"));
        // senders still holds entries from earlier cases, so it is cleared to give a count for
        // each case.
        senders.clear();
        QSignalSpy refused(field, &SpinField::inputRefused);
        const QString text = QString::fromUtf8(c.text);
        switch (c.op) {
        case Op::Insert:
            editable->insertText(c.from, text);
            break;
        case Op::Replace:
            editable->replaceText(c.from, c.to, text);
            break;
        case Op::Delete:
            editable->deleteText(c.from, c.to);
            break;
        case Op::SetValue:
            acc->setText(QAccessible::Value, text);
            break;
        }
        EXPECT_EQ(field->text(), QString::fromUtf8(c.expected));
        EXPECT_EQ(refused.count(), c.taken ? 0 : 1);
        EXPECT_EQ(senders.size(), c.taken ? 1u : 0u);
    }
}

// Alt and Meta chords type nothing, but the window's mnemonics and shortcuts
// still get them while a field has the focus.
TEST(SpinFieldInWindow, KeyChordsTypeNothingAndStillOpenMenus) {
    // Without the fixture, the C locale is set here so that "-39.8" is read with a full stop.
    QLocale::setDefault(QLocale::c());
    QMainWindow window;
    // The & makes Alt+F the File menu's mnemonic, which the end of the test uses.
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("Exit"));
    auto *central = new QWidget;
    window.setCentralWidget(central);
    auto *field = new SpinField(central);
    field->setGeometry(10, 10, 64, 21);
    field->setDecimals(1);
    field->setSigned(true);
    field->setText(QStringLiteral("-39.8"));
    int changes = 0;
    field->setOnChange([&changes](QObject *) { ++changes; });
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QLineEdit *edit = field->lineEdit();
    edit->setFocus();

    QSignalSpy refused(field, &SpinField::inputRefused);
    // Each chord is pressed at a cursor position where the key alone would type or be refused,
    // whether it is a letter, a digit or a separator. Held with Alt or Meta it must do neither:
    // the text, the refusal count and the change count all stay as they were.
    struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int cursor;
    } chords[] = {
        {Qt::Key_S, Qt::AltModifier, 5},
        {Qt::Key_X, Qt::MetaModifier, 5},
        {Qt::Key_9, Qt::AltModifier, 5},
        {Qt::Key_9, Qt::AltModifier, 0},
        {Qt::Key_Period, Qt::AltModifier, 3},
        {Qt::Key_S, Qt::AltModifier | Qt::ShiftModifier, 5},
        {Qt::Key_1, Qt::MetaModifier | Qt::ControlModifier | Qt::AltModifier, 3},
    };
    for (const auto &c : chords) {
        edit->setCursorPosition(c.cursor);
        QTest::keyClick(edit, c.key, c.modifiers);
        EXPECT_EQ(field->text(), QStringLiteral("-39.8")) << c.key << " " << c.modifiers;
    }
    EXPECT_EQ(refused.count(), 0);
    EXPECT_EQ(changes, 0);

    // With the focus in the field, Alt+F must still open the File menu as the active popup.
    QTest::keyClick(edit, Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), file);
    file->close();
    EXPECT_EQ(field->text(), QStringLiteral("-39.8"));
}

enum class Step { KeyUp, KeyDown, PageUp, PageDown, WheelUp, WheelDown, ButtonUp, ButtonDown };

// events is how many times the change handler should run for one step.
struct StepCase {
    const char *name;
    bool german;
    int decimals;
    double step, page;
    const char *initial;
    Step how;
    const char *expected;
    size_t events;
};

// A step reads the shown value, adds the step or page, and writes the result back. With 0 decimals
// the result is written in its shortest form, so 130 + 0.1 shows "130.1", and 0.2 + 0.1 shows
// "0.3". With 1 decimal, 10.0 - 0.01 = 9.99 shows as "10.0", so nothing changes and no event runs,
// while a page of 0.1 gives "9.9". Empty or unreadable text steps from 0.
const StepCase kStepCases[] = {
    {"0 decimals show the shortest form", false, 0, 0.1, 1, "130", Step::KeyUp, "130.1", 1},
    {"no binary artefacts", false, 0, 0.1, 1, "0.2", Step::ButtonUp, "0.3", 1},
    {"German general form", true, 0, 0.1, 1, "130", Step::WheelUp, "130,1", 1},
    {"rounded back: arrow key", false, 1, 0.01, 0.1, "10.0", Step::KeyDown, "10.0", 0},
    {"rounded back: wheel", false, 1, 0.01, 0.1, "10.0", Step::WheelDown, "10.0", 0},
    {"rounded back: spin button", false, 1, 0.01, 0.1, "10.0", Step::ButtonDown, "10.0", 0},
    {"page step moves it", false, 1, 0.01, 0.1, "10.0", Step::PageDown, "9.9", 1},
    {"page up", false, 1, 0.1, 1, "-40.0", Step::PageUp, "-39.0", 1},
    {"below zero without a minimum", false, 1, 0.1, 1, "0.0", Step::KeyDown, "-0.1", 1},
    {"empty text steps from zero", false, 1, 0.1, 1, "", Step::KeyUp, "0.1", 1},
    {"unreadable text steps from zero", false, 1, 0.1, 1, "-", Step::WheelUp, "0.1", 1},
};

TEST_F(SpinFieldTest, SteppingReadsTheShownValueAndWritesItsFormat) {
    for (const StepCase &c : kStepCases) {
        SCOPED_TRACE(c.name);
        // Every case here uses an unsigned field, yet 0.0 - 0.1 still gives "-0.1": the sign
        // setting limits typing, not stepping.
        configure(c.decimals, c.step, c.page, false, QString::fromUtf8(c.initial),
                  c.german ? QLocale(QLocale::German) : QLocale::c());
        senders.clear();
        QLineEdit *edit = field->lineEdit();
        switch (c.how) {
        case Step::KeyUp:
            QTest::keyClick(edit, Qt::Key_Up);
            break;
        case Step::KeyDown:
            QTest::keyClick(edit, Qt::Key_Down);
            break;
        case Step::PageUp:
            QTest::keyClick(edit, Qt::Key_PageUp);
            break;
        case Step::PageDown:
            QTest::keyClick(edit, Qt::Key_PageDown);
            break;
        case Step::WheelUp:
            wheel(edit, 120);
            break;
        case Step::WheelDown:
            wheel(edit, -120);
            break;
        case Step::ButtonUp:
            // The spin buttons are painted by the field itself, so the click goes to the field at
            // the centre of upButtonRect.
            QTest::mouseClick(field, Qt::LeftButton, {}, field->upButtonRect().center());
            break;
        case Step::ButtonDown:
            QTest::mouseClick(field, Qt::LeftButton, {}, field->downButtonRect().center());
            break;
        }
        EXPECT_EQ(field->text(), QString::fromUtf8(c.expected));
        EXPECT_EQ(senders.size(), c.events);
    }
}

// Wheel deltas add up until they make a full 120. The first 60 does nothing, the second 60
// completes one step to 20.1, and 240 makes two steps to 20.3.
TEST_F(SpinFieldTest, WheelCollectsPartialNotches) {
    configure(1, 0.1, 1, false, QStringLiteral("20.0"));
    wheel(field, 60);
    EXPECT_EQ(field->text(), QStringLiteral("20.0"));
    wheel(field, 60);
    EXPECT_EQ(field->text(), QStringLiteral("20.1"));
    wheel(field, 240);
    EXPECT_EQ(field->text(), QStringLiteral("20.3"));
}

TEST_F(SpinFieldTest, SpinButtonStepsOnPressAndRepeatsWhileHeld) {
    configure(1, 0.1, 1, false, QStringLiteral("0.0"));
    const QPoint up = field->upButtonRect().center();
    const QPoint down = field->downButtonRect().center();
    // The press alone steps from 0.0 to 0.1, and the release adds nothing.
    QTest::mousePress(field, Qt::LeftButton, {}, up);
    EXPECT_EQ(field->text(), QStringLiteral("0.1"));
    QTest::mouseRelease(field, Qt::LeftButton, {}, up);
    EXPECT_EQ(field->text(), QStringLiteral("0.1"));
    // The press moves the focus into the field, as a click on a button inside it did.
    EXPECT_TRUE(field->lineEdit()->hasFocus());

    // During 900 ms on the down button there is one step on the press and repeats from 400 ms on.
    // A value of at most -0.15 needs at least three steps from 0.1: 0.0, -0.1, -0.2.
    QTest::mousePress(field, Qt::LeftButton, {}, down);
    QTest::qWait(900);
    QTest::mouseRelease(field, Qt::LeftButton, {}, down);
    // One step on the press, then repeats from 400 ms on.
    EXPECT_LE(field->value(), -0.15);
    const double released = field->value();
    // No further step may come in the 250 ms after the release, so repeating ends with the
    // release.
    QTest::qWait(250);
    EXPECT_EQ(field->value(), released);
}

// Held and moved off its button, a button lets up and stops repeating; back
// over it, it steps again. A press beside the buttons steps nothing.
TEST_F(SpinFieldTest, HeldSpinButtonFollowsTheMouse) {
    configure(1, 0.1, 1, false, QStringLiteral("0.0"));
    const QPoint up = field->upButtonRect().center();
    QTest::mousePress(field, Qt::LeftButton, {}, up);
    EXPECT_EQ(field->text(), QStringLiteral("0.1"));
    // Held on up and moved over the down button, the field neither steps down nor repeats up for
    // 600 ms. Moving back over up steps once more, to 0.2.
    QTest::mouseMove(field, field->downButtonRect().center());
    QTest::qWait(600);
    EXPECT_EQ(field->text(), QStringLiteral("0.1"));
    QTest::mouseMove(field, up);
    EXPECT_EQ(field->text(), QStringLiteral("0.2"));
    QTest::mouseRelease(field, Qt::LeftButton, {}, up);

    // A right click on a button and a left click in the text area both leave "0.2".
    QTest::mouseClick(field, Qt::RightButton, {}, up);
    QTest::mouseClick(field, Qt::LeftButton, {}, field->lineEdit()->geometry().center());
    EXPECT_EQ(field->text(), QStringLiteral("0.2"));
}

// Disabling during a hold stops the repeats after the first step. Enabling again does not resume
// them.
TEST_F(SpinFieldTest, DisablingReleasesAHeldSpinButton) {
    configure(1, 0.1, 1, false, QStringLiteral("0.0"));
    QTest::mousePress(field, Qt::LeftButton, {}, field->upButtonRect().center());
    field->setEnabled(false);
    QTest::qWait(600);
    EXPECT_EQ(field->text(), QStringLiteral("0.1"));
    field->setEnabled(true);
    QTest::qWait(200);
    EXPECT_EQ(field->text(), QStringLiteral("0.1"));
}

// Renders the window and returns the pixels of `r` (in window coordinates).
QImage renderedPart(QWidget *window, const QRect &r, qreal dpr) {
    // The image is sized in device pixels, so at a ratio of 2.0 each logical pixel covers four
    // image pixels.
    QImage image(window->size() * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    // The style caches its drawings by size and state, not by pixel ratio.
    QPixmapCache::clear();
    window->render(&image);
    // The requested region is scaled by dpr as well, because copy works in device pixels.
    return image.copy(QRect(r.topLeft() * dpr, r.size() * dpr));
}

// The painted buttons look exactly like arrow tool buttons of the same size
// in the same place, in every state the mouse and the field can put them in.
TEST_F(SpinFieldTest, SpinButtonsPaintAsArrowToolButtons) {
    configure(1, 0.1, 1, false, QStringLiteral("1.0"));
    // Twins beside the field, at the same offsets from a copy of its place.
    const QPoint twinOrigin(150, 10);
    auto *twinUp = new QToolButton(window.get());
    auto *twinDown = new QToolButton(window.get());
    // Each twin gets its arrow, takes no focus, and sits at the field's button rect moved by
    // twinOrigin. With the field at (10, 10), twin and button share the same vertical place in the
    // window.
    for (auto [twin, arrow, r] : {std::tuple{twinUp, Qt::UpArrow, field->upButtonRect()},
                                  std::tuple{twinDown, Qt::DownArrow, field->downButtonRect()}}) {
        twin->setArrowType(arrow);
        twin->setFocusPolicy(Qt::NoFocus);
        twin->setGeometry(r.translated(twinOrigin));
        twin->show();
    }
    // The field and a twin are sent the same hover sequence, an enter followed by a move at the
    // same point.
    auto hover = [](QWidget *w, QPoint at) {
        QHoverEvent enter(QEvent::HoverEnter, at, at, QPoint(-1, -1));
        QApplication::sendEvent(w, &enter);
        QHoverEvent move(QEvent::HoverMove, at, at, at);
        QApplication::sendEvent(w, &move);
    };
    auto leave = [](QWidget *w) {
        QHoverEvent ev(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(-1, -1));
        QApplication::sendEvent(w, &ev);
    };
    // Each button region of the field is compared with its twin's region at 1x and at 2x. The two
    // images must match pixel for pixel.
    auto expectSame = [&](const char *state) {
        for (qreal dpr : {1.0, 2.0}) {
            for (auto [r, twin] : {std::pair{field->upButtonRect(), twinUp},
                                   std::pair{field->downButtonRect(), twinDown}}) {
                const QImage painted = renderedPart(window.get(), r.translated(field->pos()), dpr);
                const QImage real = renderedPart(window.get(), twin->geometry(), dpr);
                EXPECT_TRUE(painted == real)
                    << state << " at " << dpr << "x, " << (twin == twinUp ? "up" : "down");
            }
        }
    };
    expectSame("normal");

    hover(field, field->upButtonRect().center());
    // The twin is flagged WA_UnderMouse by hand, because no real pointer is over it.
    twinUp->setAttribute(Qt::WA_UnderMouse, true);
    hover(twinUp, twinUp->rect().center());
    expectSame("mouse over the up button");

    // This press also steps the field from 1.0 to 1.1, while the twin is only set down for the
    // comparison.
    QTest::mousePress(field, Qt::LeftButton, {}, field->upButtonRect().center());
    twinUp->setDown(true);
    expectSame("up button held");
    QTest::mouseRelease(field, Qt::LeftButton, {}, field->upButtonRect().center());
    twinUp->setDown(false);
    leave(field);
    twinUp->setAttribute(Qt::WA_UnderMouse, false);
    leave(twinUp);
    expectSame("mouse gone");

    // The field and both twins are disabled together for the last comparison.
    field->setEnabled(false);
    twinUp->setEnabled(false);
    twinDown->setEnabled(false);
    expectSame("disabled");
}

// Accessibility clients find the field as a spin box whose increase and
// decrease actions are its two buttons.
TEST_F(SpinFieldTest, SpinButtonsAreTheFieldsAccessibleActions) {
    configure(1, 0.1, 1, false, QStringLiteral("1.0"));
    QAccessibleInterface *acc = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(acc, nullptr);
    // The field reports the SpinBox role, its caption as name and its text as value.
    EXPECT_EQ(acc->role(), QAccessible::SpinBox);
    EXPECT_EQ(acc->text(QAccessible::Name), QStringLiteral("Mic Noise in uV"));
    EXPECT_EQ(acc->text(QAccessible::Value), QStringLiteral("1.0"));
    QAccessibleActionInterface *actions = acc->actionInterface();
    ASSERT_NE(actions, nullptr);
    const QString increase = QAccessibleActionInterface::increaseAction();
    const QString decrease = QAccessibleActionInterface::decreaseAction();
    EXPECT_TRUE(actions->actionNames().contains(increase));
    EXPECT_TRUE(actions->actionNames().contains(decrease));
    EXPECT_EQ(actions->localizedActionDescription(increase), QStringLiteral("Step up"));
    EXPECT_EQ(actions->localizedActionDescription(decrease), QStringLiteral("Step down"));

    // One increase and two decreases go 1.0 → 1.1 → 1.0 → 0.9. Each is a change, which gives three
    // sender entries.
    actions->doAction(increase);
    EXPECT_EQ(field->text(), QStringLiteral("1.1"));
    actions->doAction(decrease);
    actions->doAction(decrease);
    EXPECT_EQ(field->text(), QStringLiteral("0.9"));
    EXPECT_EQ(senders.size(), 3u);

    // A disabled field ignores the increase action and keeps "0.9".
    field->setEnabled(false);
    actions->doAction(increase);
    EXPECT_EQ(field->text(), QStringLiteral("0.9"));
    // The line edit stays the field's one child, named by the caption.
    ASSERT_EQ(acc->childCount(), 1);
    EXPECT_EQ(acc->child(0)->object(), field->lineEdit());
}

// Writing the same text, or a value that formats to it (20.04 with 1 decimal shows "20.0"),
// reports no change. 21 shows as "21.0" and reports the field itself as sender. A Backspace edit
// reports one more.
TEST_F(SpinFieldTest, ChangeEventOnlyForADifferentText) {
    configure(1, 0.1, 1, false, QStringLiteral("20.0"));
    field->setText(QStringLiteral("20.0"));
    field->setValue(20.04);
    EXPECT_TRUE(senders.empty());

    field->setValue(21);
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], field);

    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(senders.size(), 2u);
}

// With the handler removed, a key step and setValue still change the text, but nothing is
// recorded.
TEST_F(SpinFieldTest, DetachedHandlerRunsNothing) {
    configure(1, 0.1, 1, false, QStringLiteral("20.0"));
    field->setOnChange(nullptr);
    QTest::keyClick(field->lineEdit(), Qt::Key_Up);
    field->setValue(5);
    EXPECT_EQ(field->text(), QStringLiteral("5.0"));
    EXPECT_TRUE(senders.empty());
}

// Up steps 20.0 to 20.1 and runs the handler once. The handler detaches itself, writes 1 through
// setValue, then attaches itself again. The write made while detached must not run it a second
// time, so the text ends as "1.0".
TEST_F(SpinFieldTest, HandlerMayDetachAndReattachItselfWhileRunning) {
    configure(1, 0.1, 1, false, QStringLiteral("20.0"));
    int runs = 0;
    // self is captured by reference, so the setOnChange(self) inside the lambda passes the handler
    // as finally assigned.
    SpinField::ChangeHandler self;
    self = [&](QObject *) {
        ++runs;
        field->setOnChange(nullptr);
        field->setValue(1); // written while detached: no second run
        field->setOnChange(self);
    };
    field->setOnChange(self);
    QTest::keyClick(field->lineEdit(), Qt::Key_Up);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(field->text(), QStringLiteral("1.0"));
}

// Losing focus rewrites a typed "5" as "5.0" with the field's decimals. An emptied field stays
// empty and reads as 0.
TEST_F(SpinFieldTest, FocusLossRewritesInTheFieldsFormat) {
    configure(1, 0.1, 1, false, QString());
    QTest::keyClicks(field->lineEdit(), QStringLiteral("5"));
    other->setFocus();
    EXPECT_EQ(field->text(), QStringLiteral("5.0"));

    field->lineEdit()->setFocus();
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Delete);
    other->setFocus();
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(field->value(), 0.0);
}

// Switching to another window keeps the focus in the field; closing the window
// must not run handlers of a window that is half destroyed.
TEST_F(SpinFieldTest, WindowDeactivationLeavesTheTextAlone) {
    configure(1, 0.1, 1, false, QString());
    QTest::keyClicks(field->lineEdit(), QStringLiteral("5"));
    senders.clear();
    // Activating another window leaves the typed "5" unformatted, so deactivating the window does
    // not count as a focus loss here.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    EXPECT_EQ(field->text(), QStringLiteral("5"));

    bool ran = false;
    // A new handler is attached, then reset destroys the window and the field while "5" is still
    // unformatted. The handler must not run during that teardown.
    field->setOnChange([&ran](QObject *) { ran = true; });
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window.reset();
    EXPECT_FALSE(ran);
}

// value() reads the text with the current default locale. It gives 0 for empty text, a lone minus,
// letters, or 400 nines, which overflow a double. "-0.1" and the German "12,5" read normally.
TEST_F(SpinFieldTest, UnreadableTextReadsZero) {
    struct {
        QString text;
        bool german;
        double value;
    } cases[] = {
        {QString(), false, 0},
        {QStringLiteral("-"), false, 0},
        {QStringLiteral("abc"), false, 0},
        {QString(400, QLatin1Char('9')), false, 0},
        {QStringLiteral("-0.1"), false, -0.1},
        {QStringLiteral("12,5"), true, 12.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QLocale::setDefault(c.german ? QLocale(QLocale::German) : QLocale::c());
        field->setText(c.text);
        EXPECT_EQ(field->value(), c.value);
    }
}

// NaN and infinity are written as zero with the current decimals: "0.0" with 1 and "0" with 0.
TEST_F(SpinFieldTest, NonFiniteValuesAreWrittenAsZero) {
    configure(1, 0.1, 1, true, QStringLiteral("3.0"));
    field->setValue(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(field->text(), QStringLiteral("0.0"));
    field->setDecimals(0);
    field->setValue(std::numeric_limits<double>::infinity());
    EXPECT_EQ(field->text(), QStringLiteral("0"));
}

// The caption is a QLabel on the field's parent. It sits 8 px right of the field's right edge, is
// centred on it vertically within 1 px, is wide enough for its text, and follows the field's moves
// and visibility. Its text also names the line edit and the field for accessibility.
TEST_F(SpinFieldTest, CaptionSitsBesideTheBoxAndFollowsIt) {
    QLabel *caption = field->captionLabel();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->parentWidget(), window.get());
    EXPECT_EQ(caption->text(), QStringLiteral("Mic Noise in uV"));
    auto expectBeside = [&] {
        EXPECT_EQ(caption->x(), field->geometry().right() + 1 + 8);
        EXPECT_NEAR(caption->geometry().center().y(), field->geometry().center().y(), 1);
        EXPECT_GE(caption->width(), caption->fontMetrics().horizontalAdvance(caption->text()));
    };
    expectBeside();
    field->move(40, 30);
    expectBeside();

    field->hide();
    EXPECT_FALSE(caption->isVisible());
    field->show();
    EXPECT_TRUE(caption->isVisible());

    QAccessibleInterface *acc = QAccessible::queryAccessibleInterface(field->lineEdit());
    ASSERT_NE(acc, nullptr);
    EXPECT_EQ(acc->text(QAccessible::Name), QStringLiteral("Mic Noise in uV"));
    EXPECT_EQ(field->accessibleName(), QStringLiteral("Mic Noise in uV"));
}

// Disabled, the line edit's disabled Base is silver (0xC0) and its text is more than 60 lightness
// darker, the caption is disabled, and a click on a button does nothing. Enabled again, the normal
// Base returns, and with the field never configured, one step up from empty gives "1".
TEST_F(SpinFieldTest, DisabledLookAndItsRestore) {
    const QColor normalBase = field->lineEdit()->palette().color(QPalette::Base);
    field->setEnabled(false);
    EXPECT_EQ(field->lineEdit()->palette().color(QPalette::Disabled, QPalette::Base),
              QColor(0xC0, 0xC0, 0xC0));
    // Still readable on silver.
    const QColor text = field->lineEdit()->palette().color(QPalette::Disabled, QPalette::Text);
    EXPECT_GT(0xC0 - text.lightness(), 60);
    EXPECT_FALSE(field->captionLabel()->isEnabled());
    // A disabled field's buttons take no clicks.
    QTest::mouseClick(field, Qt::LeftButton, {}, field->upButtonRect().center());
    EXPECT_EQ(field->text(), QString());

    field->setEnabled(true);
    EXPECT_EQ(field->lineEdit()->palette().color(QPalette::Base), normalBase);
    EXPECT_TRUE(field->captionLabel()->isEnabled());
    QTest::mouseClick(field, Qt::LeftButton, {}, field->upButtonRect().center());
    EXPECT_EQ(field->text(), QStringLiteral("1"));
}

} // namespace
