// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/numberinput.h"

#include "calc/numfmt.h"

#include <QKeyEvent>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace widgets {

namespace {

constexpr int kWheelNotch = 120;
// A wild wheel delta must not turn into millions of recalculations.
constexpr int kMaxWheelSteps = 50;

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QChar groupSeparator() {
    const QString g = QLocale().groupSeparator();
    return g.size() == 1 ? g.at(0) : QChar();
}

} // namespace

double NumberInput::read(const QString &text) {
    return calc::numfmt::valueOf(text);
}

QString NumberInput::format(double v) const {
    if (!std::isfinite(v))
        v = 0;
    return calc::numfmt::fieldText(v, decimals);
}

std::optional<double> NumberInput::keyStep(int key) const {
    switch (key) {
    case Qt::Key_Up:
        return increment;
    case Qt::Key_Down:
        return -increment;
    case Qt::Key_PageUp:
        return pageStep;
    case Qt::Key_PageDown:
        return -pageStep;
    default:
        return std::nullopt;
    }
}

std::vector<NumberInput::Typed> NumberInput::typed(const QString &text, bool keypad) const {
    std::vector<Typed> out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // Outside the Basic Multilingual Plane: neither a digit nor a separator.
            ++i;
            out.push_back({Typing::Refuse, {}});
        } else if (isAsciiDigit(c)) {
            out.push_back({Typing::Insert, QString(c)});
        } else if (entersSeparator(c, keypad)) {
            out.push_back({Typing::Insert, QString(calc::numfmt::decimalSeparator())});
        } else if (c == QLatin1Char('-')) {
            out.push_back({isSigned ? Typing::ToggleMinus : Typing::Ignore, {}});
        } else if (c == QLatin1Char('+')) {
            out.push_back({Typing::Ignore, {}});
        } else {
            out.push_back({Typing::Refuse, {}});
        }
    }
    return out;
}

bool NumberInput::entersSeparator(QChar c, bool keypad) {
    const QChar group = groupSeparator();
    if (c == calc::numfmt::decimalSeparator() || c == group)
        return true;
    if (keypad && (c == QLatin1Char('.') || c == QLatin1Char(',')))
        return true;
    if (group.isSpace() && c.isSpace())
        return true;
    // Swiss locales group with U+2019, which the keyboard types as an apostrophe.
    return group == QChar(0x2019) && c == QLatin1Char('\'');
}

// `s` may hold digits, at most one separator and, for a paste, a leading minus;
// the text must stay a number the user could have typed key by key.
bool NumberInput::acceptsInsert(const QString &rest, int pos, const QString &s) const {
    const QChar sep = calc::numfmt::decimalSeparator();
    QString body = s;
    const bool minus = body.startsWith(QLatin1Char('-'));
    if (minus)
        body.remove(0, 1);
    int sepInBody = -1;
    for (int i = 0; i < body.size(); ++i) {
        if (body.at(i) == sep && sepInBody < 0)
            sepInBody = i;
        else if (!isAsciiDigit(body.at(i)))
            return false;
    }
    if (body.isEmpty() && !minus)
        return false;

    const bool restHasMinus = rest.startsWith(QLatin1Char('-'));
    if (minus && (!isSigned || pos != 0 || restHasMinus))
        return false;
    if (pos == 0 && restHasMinus)
        return false;

    const int restSep = rest.indexOf(sep);
    if (sepInBody >= 0) {
        if (restSep >= 0)
            return false;
        if (decimals == 0 && !rest.isEmpty())
            return false;
        const int decimalsAfter = int(body.size()) - sepInBody - 1 + int(rest.size()) - pos;
        return decimalsAfter <= decimals;
    }
    if (restSep >= 0 && restSep < pos)
        return int(rest.size()) - restSep - 1 + int(body.size()) <= decimals;
    return true;
}

bool NumberInput::couldBeTyped(const QString &before, const QString &after) const {
    // The one stretch that changed, as if it had been selected and replaced.
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before.at(head) == after.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head &&
           before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail))
        ++tail;
    const QString inserted = after.mid(head, after.size() - head - tail);
    if (inserted.isEmpty())
        return true; // a deletion
    QString rest = before;
    rest.remove(head, before.size() - head - tail);
    return acceptsInsert(rest, int(head), inserted);
}

QString NumberInput::pasted(QString s) {
    s = s.trimmed();
    const QChar sep = calc::numfmt::decimalSeparator();
    if (!s.contains(sep))
        for (QChar &c : s)
            if (entersSeparator(c, false))
                c = sep;
    return s;
}

// Mirrors the line edit's own test, so that every key it would insert goes
// through the typing rules instead.
bool NumberInput::insertsText(const QKeyEvent *ke) {
    const QString t = ke->text();
    if (t.isEmpty())
        return false;
    const QChar c = t.at(0);
    if (c.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers mods = ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                          Qt::AltModifier | Qt::MetaModifier);
    if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    return c.isPrint() || c.category() == QChar::Other_PrivateUse ||
           (c.isHighSurrogate() && t.size() > 1 && t.at(1).isLowSurrogate());
}

// Ctrl with Alt is how Windows reports AltGr, which types the layout's third
// level: no chord.
bool NumberInput::isChord(const QKeyEvent *ke) {
    const Qt::KeyboardModifiers mods = ke->modifiers();
    return (mods & Qt::MetaModifier) || ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier));
}

int WheelNotches::take(int angleDelta) {
    m_remainder += angleDelta;
    const int notches = m_remainder / kWheelNotch;
    m_remainder -= notches * kWheelNotch;
    return std::clamp(notches, -kMaxWheelSteps, kMaxWheelSteps);
}

} // namespace widgets
