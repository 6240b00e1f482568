// SPDX-License-Identifier: GPL-3.0-or-later
// A long seeded random run of what a person can do to the window: keys typed
// into fields, editing and stepping keys, wheel notches, clicks on fields, spin
// buttons and radio buttons, focus changes, pastes and whole texts deleted.
// After every single event the window must still be consistent.
//
// DECIBRIX_ENDURANCE_SEED, DECIBRIX_ENDURANCE_EVENTS and
// DECIBRIX_ENDURANCE_SECONDS override the seed, the number of events of the
// main run and its time bound. The seed is printed, so any failure replays.
// The default seed is fixed, so that a test run is repeatable.
#include "app/errorbox.h"
#include "app/frmMain.h"
#include "calc/numfmt.h"
#include "calc/readouts.h"
#include "chart/levelchart.h"
#include "widgets/actionbinding.h"
#include "widgets/levelmeter.h"
#include "widgets/richlabel.h"
#include "widgets/spinfield.h"
#include "window_controls.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

using namespace calc;
using namespace widgets;
using namespace chart;
using namespace app;

namespace {

using Clock = std::chrono::steady_clock;

// The seed of the random engine, the most events the main run plays, and a time bound in seconds;
// the run ends at whichever of the two limits comes first.
struct RunConfig {
    uint64_t seed = 0;
    long events = 0;
    double seconds = 0;
};

// Each value comes from its environment variable when that is set and not empty, else from the
// given defaults and the fixed seed 20261216. QByteArray's conversions give 0 for text they cannot
// read, so an unreadable DECIBRIX_ENDURANCE_EVENTS plays no events at all.
RunConfig runConfig(long defaultEvents, double defaultSeconds) {
    RunConfig c;
    const QByteArray seed = qgetenv("DECIBRIX_ENDURANCE_SEED");
    c.seed = seed.isEmpty() ? 20261216 : seed.toULongLong();
    const QByteArray events = qgetenv("DECIBRIX_ENDURANCE_EVENTS");
    c.events = events.isEmpty() ? defaultEvents : events.toLong();
    const QByteArray seconds = qgetenv("DECIBRIX_ENDURANCE_SECONDS");
    c.seconds = seconds.isEmpty() ? defaultSeconds : seconds.toDouble();
    return c;
}

std::string str(const QString &s) {
    return s.toStdString();
}

// The quotes make an empty or blank text visible in a failure message.
std::string quoted(const QString &s) {
    return '"' + str(s) + '"';
}

// The text the field writes for the value it reads: what any text the program
// wrote, or that focus-out rewrote, must look like.
bool inFieldFormat(const SpinField *f, const QString &text) {
    // Text is in format only when it equals the field's own rendering of the value it parses to:
    // fixed with the field's decimals, or the general form in a field of 0 decimals. Text that
    // does not parse fails at once.
    double v = 0;
    if (!numfmt::parse(text, v))
        return false;
    const QString canonical =
        f->decimals() > 0 ? numfmt::fixed(v, f->decimals()) : numfmt::general(v);
    return text == canonical;
}

// A number being typed or edited: an optional minus, digits, at most one
// separator and, in a field of 0 decimals (whose general form may have one),
// an exponent. Deleting can leave more decimals than typing could, as in
// "7,8" losing its 7 in a field of 0 decimals.
bool isNumberInEditing(const SpinField *f, const QString &text) {
    // The separator is the locale's, so in the German run "." is not accepted inside a number
    // being edited.
    const QChar sep = numfmt::decimalSeparator();
    qsizetype end = text.size();
    // Only a field of 0 decimals may hold an exponent. Its part after "e" may be empty or a bare
    // sign, since a half-typed "12e-" must pass: e is 2, i moves past "-" to the end, and the
    // mantissa "12" is checked alone.
    if (f->decimals() == 0) {
        const qsizetype e = text.indexOf(QLatin1Char('e'));
        if (e >= 0) {
            qsizetype i = e + 1;
            if (i < text.size() &&
                (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
                ++i;
            for (; i < text.size(); ++i)
                if (!text.at(i).isDigit())
                    return false;
            end = e;
        }
    }
    // A leading minus is skipped; the first separator is taken and a second one fails. An empty
    // text or a lone "-" passes.
    bool seenSep = false;
    for (qsizetype i = text.startsWith(QLatin1Char('-')) ? 1 : 0; i < end; ++i) {
        const QChar c = text.at(i);
        if (c == sep && !seenSep)
            seenSep = true;
        else if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// A complete number that the field nonetheless reads as 0, because it lies
// beyond the range of a double ("1e+2039", or 309 digits).
bool isUnreadableNumber(const QString &text) {
    // Complete here means the text ends in a digit. "12-" or "-" is not counted, while "1e+2039",
    // which fails to parse, is.
    double v = 0;
    if (numfmt::parse(text, v))
        return false;
    const QString digits = QStringLiteral("0123456789");
    return !text.isEmpty() && digits.contains(text.back()) &&
           std::any_of(text.begin(), text.end(), [&](QChar c) { return digits.contains(c); });
}

// Analog wins when both buttons are checked; with neither checked the kind is None.
MicKind kindOf(const TfmMain &w) {
    return control<RadioButton>(w, "rbMicAnalog")->isChecked()    ? MicKind::Analog
           : control<RadioButton>(w, "rbMicDigital")->isChecked() ? MicKind::Digital
                                                                  : MicKind::None;
}

// Something allowed but worth telling, counted and shown in the summary.
struct Observed {
    long events = 0;
    QString first;
    // Every call is counted, but only the first field and text are kept. The text is cut to 40
    // characters, with "..." marking the cut, so a run of 309 digits shows its first 40.
    void note(const SpinField *f, const QString &text) {
        if (events++ == 0)
            first = f->objectName() + QStringLiteral(" \"") + text.left(40) +
                    (text.size() > 40 ? QStringLiteral("...\"") : QStringLiteral("\""));
    }
};

// What the run saw beyond pass or fail, for the report.
struct Findings {
    long events = 0;
    // Digits typed beyond the range of a double: the focused field shows them
    // and reads them as 0, like any text that is not a finite number.
    Observed unreadable;
    double widthError = 0;    // largest |width - 160| of the electric range
    double widthErrorTop = 0; // the top of the range where it was seen
};

// Everything the window must agree with after any event; empty when it does.
std::string inconsistency(const TfmMain &w, const QList<SpinField *> &fields, Findings &seen) {
    // Any field may be empty. Text that is not in the field's format is tolerated only in the
    // field whose line edit holds focus, and only while it still looks like a number being typed;
    // otherwise the check fails and names the field.
    const QWidget *focus = QApplication::focusWidget();
    for (const SpinField *f : fields) {
        const QString t = f->text();
        if (t.isEmpty() || inFieldFormat(f, t))
            continue;
        if (focus == f->lineEdit() && isNumberInEditing(f, t)) {
            if (isUnreadableNumber(t))
                seen.unreadable.note(f, t);
            continue;
        }
        return str(f->objectName()) + " shows " + quoted(t);
    }

    // The label must hold exactly the line the model builds for the checked kind, or no line at
    // all when the model builds an empty one.
    const MicKind kind = kindOf(w);
    const QString line = BuildStatusLine(w.budget().state(), kind);
    const QStringList want = line.isEmpty() ? QStringList() : QStringList{line};
    if (control<RichLabel>(w, "lblCalcMain")->lines() != want)
        return "status line " +
               quoted(control<RichLabel>(w, "lblCalcMain")->lines().join(QLatin1Char('|'))) +
               " but the model gives " + quoted(line);
    // Lower case catches "NaN" and "Inf" in any spelling; any status text holding those letters
    // fails.
    const QString plain = control<RichLabel>(w, "lblCalcMain")->plainText().toLower();
    if (plain.contains(QLatin1String("nan")) || plain.contains(QLatin1String("inf")))
        return "status line shows " + quoted(plain);

    const double out = w.budget().state().MicParams.MicOut_dBu;
    // The meter shows MicOut_dBu clamped to -80..20 and rounded to nearest: -12.4 shows -12 and 35
    // shows 20. A non-finite level fails whatever the meter shows.
    const int meter = static_cast<int>(std::nearbyint(std::clamp(out, -80.0, 20.0)));
    if (!std::isfinite(out) || control<LevelMeter>(w, "pbLevelMeter")->position() != meter)
        return "meter at " + std::to_string(control<LevelMeter>(w, "pbLevelMeter")->position()) +
               " for MicOut_dBu " + std::to_string(out);

    // The budget must be listening again, agree on the kind, and hold each field's shown text.
    if (!w.budget().handlersAttached())
        return "the change handlers are left detached";
    if (w.budget().kind() != kind)
        return "the kind buttons differ from the budget";
    for (Field f : allFields())
        if (control<SpinField>(w, fieldDesign(f).name)->text() != w.budget().text(f))
            return std::string(fieldDesign(f).name) + " differs from the budget";

    const ChartAxis &axis = control<LevelChart>(w, "Chart1")->RightAxis;
    const double lo = axis.minimum(), hi = axis.maximum();
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return "electric range " + std::to_string(lo) + " .. " + std::to_string(hi);
    // Far from zero, top - 160 rounds to a neighbouring double (to top itself
    // beyond about 1e17): allow a few units in the last place of the top.
    const double slack = 1e-9 + 4 * std::numeric_limits<double>::epsilon() * std::fabs(hi);
    if (std::fabs((hi - lo) - 160) > slack)
        return "electric range " + std::to_string(lo) + " .. " + std::to_string(hi) +
               " is not 160 dB wide";
    // Keeps the largest width error and the top where it arose, for the summary line.
    if (std::fabs((hi - lo) - 160) > seen.widthError) {
        seen.widthError = std::fabs((hi - lo) - 160);
        seen.widthErrorTop = hi;
    }
    const TMicParams &m = w.budget().state().MicParams;
    // With a kind chosen, the top must equal the sensitivity plus 66 exactly: dBu for analog, dBFS
    // for digital. With no kind, the top is not checked.
    if (kind != MicKind::None) {
        const double sens = kind == MicKind::Analog ? m.MicSens_dBu : m.MicSens_dBFS;
        if (hi != sens + 66)
            return "electric range tops at " + std::to_string(hi) + " for a sensitivity of " +
                   std::to_string(sens);
    }
    // Each sub-axis must carry exactly the same limits as the electric range.
    for (const auto &sub : axis.SubAxes)
        if (sub->minimum() != lo || sub->maximum() != hi)
            return "a sub-axis of the electric range differs from it";

    const double model[] = {m.MicMaxLevel_dBSPL,
                            m.MicNoise_V,
                            m.MicNoise_dBu,
                            m.MicNoise_dBV,
                            m.MicNoise_dBFS,
                            m.MicNoise_dBSPL,
                            m.MicSNR_dB,
                            m.MicSens_V,
                            m.MicSens_dBu,
                            m.MicSens_dBV,
                            m.MicSens_dBFS,
                            m.MicOut_V,
                            m.MicOut_dBu,
                            m.MicOut_dBV,
                            m.MicOut_dBFS,
                            w.budget().state().SourceLevel_dBSPL,
                            w.budget().state().SourceLevel_Pa,
                            w.budget().state().AmpGain_dB,
                            w.budget().state().AmpOut_V,
                            w.budget().state().AmpOut_dBu,
                            w.budget().state().AmpOut_dBV,
                            w.budget().state().AmpOut_dBFS};
    for (double v : model)
        if (!std::isfinite(v))
            return "a model value is not finite";
    // An empty string means the window is consistent.
    return {};
}

// Plays random events on the window, one at a time.
class Monkey {
public:
    // The fields are gathered once; a SpinField created later would never be played on or checked.
    Monkey(TfmMain &w, uint64_t seed) : m_w(w), m_rng(seed) {
        for (SpinField *f : w.findChildren<SpinField *>())
            m_fields << f;
    }

    const QList<SpinField *> &fields() const { return m_fields; }

    // Plays one action, made of one or more events; after each event calls
    // `check`, which returns false to stop.
    template <typename Check> bool act(Check &&check) {
        // r runs over 0..99, so each band's width is its share in percent. Typing digits takes 30,
        // clicks and the wheel 6 each, and select-all followed by a delete 9.
        const int r = pick(100);
        if (r < 30)
            return key(digitKey(), check);
        if (r < 34)
            return key({Qt::Key_Period, '.'}, check);
        if (r < 36)
            return key({Qt::Key_Comma, ','}, check);
        if (r < 40)
            return key({Qt::Key_Minus, '-'}, check);
        if (r < 41)
            return key(pickOf<Typed>({{Qt::Key_Plus, '+'},
                                      {Qt::Key_E, 'e'},
                                      {Qt::Key_Space, ' '},
                                      {Qt::Key_X, 'x'}}),
                       check);
        if (r < 47)
            return key({Qt::Key_Backspace, 0}, check);
        if (r < 51)
            return key({Qt::Key_Delete, 0}, check);
        if (r < 54)
            return key({Qt::Key_A, 0, Qt::ControlModifier}, check);
        if (r < 58)
            return key(
                pickOf<Typed>(
                    {{Qt::Key_Left, 0}, {Qt::Key_Right, 0}, {Qt::Key_Home, 0}, {Qt::Key_End, 0}}),
                check);
        if (r < 60)
            return key(pickOf<Typed>({{Qt::Key_Left, 0, Qt::ShiftModifier},
                                      {Qt::Key_Home, 0, Qt::ShiftModifier}}),
                       check);
        if (r < 65)
            return key(pickOf<Typed>({{Qt::Key_Up, 0}, {Qt::Key_Down, 0}}), check);
        if (r < 68)
            return key(pickOf<Typed>({{Qt::Key_PageUp, 0}, {Qt::Key_PageDown, 0}}), check);
        if (r < 74)
            return wheel(check);
        if (r < 80)
            return clickField(check);
        if (r < 82)
            return key(pickOf<Typed>({{Qt::Key_Tab, 0}, {Qt::Key_Backtab, 0, Qt::ShiftModifier}}),
                       check);
        if (r < 84)
            return clickSpinButton(check);
        if (r < 86)
            return clickRadio(check);
        // Select-all and the delete count as two events; the delete is pressed only if the check
        // after select-all lets the run go on.
        if (r < 95)
            return key({Qt::Key_A, 0, Qt::ControlModifier}, check) &&
                   key(pickOf<Typed>({{Qt::Key_Backspace, 0}, {Qt::Key_Delete, 0}}), check);
        if (r < 96)
            return paste(check);
        // The last value of r, 1 time in 100, mostly types 1 to 12 digits; one time in 20 of those
        // it types 300 to 329.
        if (r < 99)
            return digitRun(1 + pick(40), check);
        // Rarely, more digits than a double holds.
        return pick(20) == 0 ? digitRun(300 + pick(30), check) : digitRun(1 + pick(12), check);
    }

    // The last events, oldest first.
    std::string history() const {
        // At most the last 40 events, one indented line each.
        std::string s;
        for (const std::string &e : m_log)
            s += "  " + e + '\n';
        return s;
    }

    long events() const { return m_events; }

private:
    // A key with its modifiers. The character is the one it types, 0 for keys that type none.
    struct Typed {
        Qt::Key key;
        char text;
        Qt::KeyboardModifiers mods = Qt::NoModifier;
    };

    // Uniform over 0..n-1, so n must be at least 1; callers return early on an empty list, and
    // clickField passes at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    template <typename T> T pickOf(std::initializer_list<T> items) {
        return *(items.begin() + pick(int(items.size())));
    }
    // Qt's digit keys follow one another from Key_0, so Key_0 + d is the key of digit d.
    Typed digitKey() {
        const int d = pick(10);
        return {Qt::Key(Qt::Key_0 + d), char('0' + d)};
    }

    // Wheel, field clicks and spin clicks go only to enabled fields, so they land where they can
    // act.
    QList<SpinField *> enabledFields() const {
        QList<SpinField *> out;
        for (SpinField *f : m_fields)
            if (f->isEnabled())
                out << f;
        return out;
    }

    // Walks up the parents, so a SpinField's inner line edit is logged under the field's name;
    // other widgets go by their object name, else their class name.
    static QString nameOf(const QWidget *w) {
        if (!w)
            return QStringLiteral("(nothing)");
        for (const QWidget *p = w; p; p = p->parentWidget())
            if (qobject_cast<const SpinField *>(p))
                return p->objectName();
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                         : w->objectName();
    }

    // A line edit adds its text and then either its selection start and length or its cursor
    // position, so the log shows what each key acted on.
    static QString describe(const QWidget *w) {
        QString s = nameOf(w);
        if (auto *e = qobject_cast<const QLineEdit *>(w)) {
            s += QStringLiteral(" \"%1\"").arg(e->text());
            if (e->hasSelectedText())
                s += QStringLiteral(" sel %1+%2")
                         .arg(e->selectionStart())
                         .arg(e->selectedText().size());
            else
                s += QStringLiteral(" at %1").arg(e->cursorPosition());
        }
        return s;
    }

    // Numbers the event, keeps the log at 40 by dropping the oldest, then runs the check. Its
    // result decides whether the run goes on.
    template <typename Check> bool record(const QString &what, Check &&check) {
        ++m_events;
        m_log.push_back('#' + std::to_string(m_events) + ' ' + str(what));
        if (m_log.size() > 40)
            m_log.pop_front();
        return check();
    }

    template <typename Check> bool key(const Typed &k, Check &&check) {
        // With nothing focused, the key goes to the window itself.
        QWidget *target = QApplication::focusWidget();
        if (!target)
            target = &m_w;
        const QString before = describe(target);
        QTest::keyClick(target, k.key, k.mods);
        const QString name = QKeySequence(QKeyCombination(k.mods, k.key)).toString();
        return record(QStringLiteral("key %1 in %2 -> %3").arg(name, before, describe(target)),
                      check);
    }

    // Each digit is its own event and is checked; the run stops at the first failed check.
    template <typename Check> bool digitRun(int n, Check &&check) {
        for (int i = 0; i < n; ++i)
            if (!key(digitKey(), check))
                return false;
        return true;
    }

    template <typename Check> bool wheel(Check &&check) {
        const QList<SpinField *> on = enabledFields();
        if (on.isEmpty())
            return true;
        SpinField *f = on.at(pick(int(on.size())));
        // Mostly whole notches; sometimes the partial deltas of a fine wheel.
        int delta = pickOf({120, -120, 120, -120, 240, -360, 40, -40, 60});
        const QPointF pos(5, 5);
        QWheelEvent ev(pos, f->lineEdit()->mapToGlobal(pos), QPoint(), QPoint(0, delta),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        const QString before = describe(f->lineEdit());
        // Sent straight to the line edit at local (5,5) with its global point, so it is handled
        // before the check runs.
        QApplication::sendEvent(f->lineEdit(), &ev);
        return record(
            QStringLiteral("wheel %1 on %2 -> %3").arg(delta).arg(before, describe(f->lineEdit())),
            check);
    }

    template <typename Check> bool clickField(Check &&check) {
        const QList<SpinField *> on = enabledFields();
        if (on.isEmpty())
            return true;
        QLineEdit *e = on.at(pick(int(on.size())))->lineEdit();
        // x runs over 2..width-3, so the click lands inside the text box; a line edit 5 or fewer
        // pixels wide is always clicked at x=2.
        const QPoint at(2 + pick(std::max(1, e->width() - 4)), e->height() / 2);
        const QString from = describe(QApplication::focusWidget());
        QTest::mouseClick(e, Qt::LeftButton, {}, at);
        return record(QStringLiteral("click in %1 at x=%2 (focus was %3)")
                          .arg(describe(e))
                          .arg(at.x())
                          .arg(from),
                      check);
    }

    template <typename Check> bool clickSpinButton(Check &&check) {
        const QList<SpinField *> on = enabledFields();
        if (on.isEmpty())
            return true;
        SpinField *f = on.at(pick(int(on.size())));
        const bool up = pick(2) == 0;
        const QRect b = up ? f->upButtonRect() : f->downButtonRect();
        const QString before = describe(f->lineEdit());
        // The click goes to the SpinField itself, at the centre of the chosen button's rectangle.
        QTest::mouseClick(f, Qt::LeftButton, {}, b.center());
        return record(QStringLiteral("spin %1 of %2 -> %3")
                          .arg(up ? QStringLiteral("up") : QStringLiteral("down"), before,
                               describe(f->lineEdit())),
                      check);
    }

    template <typename Check> bool clickRadio(Check &&check) {
        RadioButton *rb = pick(2) == 0 ? control<RadioButton>(m_w, "rbMicAnalog")
                                       : control<RadioButton>(m_w, "rbMicDigital");
        QTest::mouseClick(rb, Qt::LeftButton, {}, QPoint(5, rb->height() / 2));
        return record(QStringLiteral("click %1").arg(rb->objectName()), check);
    }

    template <typename Check> bool paste(Check &&check) {
        // Valid and invalid texts alike: a stray letter, inner blanks, a double minus, twenty
        // digits, a comma. With nothing focused, no key is sent, but the event is still counted
        // and checked.
        const QString text =
            pickOf<QString>({QStringLiteral("12.5"), QStringLiteral("-3"), QStringLiteral("1e5"),
                             QStringLiteral("abc"), QStringLiteral(" 7 "), QStringLiteral("0,25"),
                             QStringLiteral("99999999999999999999"), QStringLiteral("-0.0001"),
                             QStringLiteral("."), QStringLiteral("--1")});
        QApplication::clipboard()->setText(text);
        QWidget *target = QApplication::focusWidget();
        const QString before = describe(target);
        if (target)
            QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        return record(
            QStringLiteral("paste \"%1\" in %2 -> %3").arg(text, before, describe(target)), check);
    }

    // The window must outlive the Monkey. A 64-bit Mersenne Twister seeded once makes a seed
    // replay the same sequence of choices.
    TfmMain &m_w;
    std::mt19937_64 m_rng;
    QList<SpinField *> m_fields;
    std::deque<std::string> m_log;
    long m_events = 0;
};

class Endurance : public ::testing::Test {
protected:
    // Also runs when an ASSERT ends play() early, so neither the error hook nor a German default
    // locale carries into the next test.
    void TearDown() override {
        errorBoxHook = nullptr;
        QLocale::setDefault(QLocale::c());
    }

    // Plays `cfg.events` events (or until the time bound) on a fresh window in
    // the current default locale, stopping at the first inconsistency.
    void play(const RunConfig &cfg, const char *localeName) {
        QStringList errors;
        // Error boxes are collected instead of shown; any message fails the run at the next check.
        errorBoxHook = [&errors](const QString &, const QString &message) { errors << message; };
        TfmMain w;
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        // Focus starts in a field, so the first typed keys land in a line edit.
        control<SpinField>(w, "seMicSens_dBu")->lineEdit()->setFocus(Qt::MouseFocusReason);

        std::printf("[ endurance ] %s locale, seed %llu (DECIBRIX_ENDURANCE_SEED), %ld events\n",
                    localeName, static_cast<unsigned long long>(cfg.seed), cfg.events);
        // Count the chart's paints, so the summary shows the overlays ran too.
        long paints = 0;
        // The chart's own handler is kept and still called after each count, so wrapping it
        // changes nothing it draws.
        const auto afterDraw = control<LevelChart>(w, "Chart1")->OnAfterDraw;
        control<LevelChart>(w, "Chart1")->OnAfterDraw = [&](QPainter &p) {
            ++paints;
            afterDraw(p);
        };
        Monkey monkey(w, cfg.seed);
        Findings seen;
        std::string fault;
        const auto started = Clock::now();
        // A deadline on the steady clock, which no change of wall time can move.
        const auto bound = started + std::chrono::duration<double>(cfg.seconds);
        bool timeUp = false;
        // record() counts the event before calling this, so the counts seen here start at 1;
        // pending events, the chart's paint among them, are processed every 32nd event and the
        // clock is read every 256th.
        auto check = [&] {
            // Paint now and then, so the chart's paint and overlays run too.
            if (monkey.events() % 32 == 0)
                QApplication::processEvents();
            if (!errors.isEmpty())
                fault = "error box: " + str(errors.join(QLatin1Char('\n')));
            else
                fault = inconsistency(w, monkey.fields(), seen);
            if (monkey.events() % 256 == 0 && Clock::now() > bound)
                timeUp = true;
            return fault.empty() && !timeUp;
        };
        // The count is checked only between actions, and one action can play up to 329 events, so
        // a run may end a little past cfg.events.
        while (monkey.events() < cfg.events && monkey.act(check)) {
        }
        seen.events = monkey.events();
        const double took = std::chrono::duration<double>(Clock::now() - started).count();

        std::printf("[ endurance ] %ld events in %.1f s, %ld chart paints\n", seen.events, took,
                    paints);
        std::printf("[ endurance ] electric range width off 160 by up to %.3g (at a top of %.3g)\n",
                    seen.widthError, seen.widthErrorTop);
        if (seen.unreadable.events > 0)
            std::printf("[ endurance ] after %ld events a focused field showed digits beyond a "
                        "double, read as 0; first %s\n",
                        seen.unreadable.events, str(seen.unreadable.first).c_str());
        if (timeUp && fault.empty())
            std::printf("[ endurance ] time bound of %.0f s reached before %ld events\n",
                        cfg.seconds, cfg.events);
        // The seed, the locale and the last events are enough to replay and follow the failure.
        EXPECT_TRUE(fault.empty())
            << "seed " << cfg.seed << ", " << localeName << " locale, event #" << monkey.events()
            << ": " << fault << "\nlast events:\n"
            << monkey.history();
        // The hook holds a reference to the local errors list, so it is cleared before the
        // function's locals go.
        errorBoxHook = nullptr;
    }
};

TEST_F(Endurance, RandomEventsKeepEveryReadoutConsistent) {
    QLocale::setDefault(QLocale::c());
    // The main run: C locale, 100000 events or 400 seconds by default.
    play(runConfig(100000, 400), "C");
}

// The comma as decimal separator, where "." is the group key that types it.
TEST_F(Endurance, RandomEventsWithCommaSeparator) {
    // Runs a quarter of the main run's events and time, at least one event: by default 25000
    // events or 100 seconds.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    RunConfig cfg = runConfig(100000, 400);
    cfg.events = std::max(1L, cfg.events / 4);
    cfg.seconds /= 4;
    play(cfg, "German");
}

} // namespace
