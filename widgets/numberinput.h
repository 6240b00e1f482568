// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a numeric field takes and how it writes its number, apart from any
// widget: which keys step it and by how much, which characters it types and
// which it refuses, whether an insert (typed, pasted, dropped or made by an
// assistive tool) leaves a number the user could have typed key by key, how
// wheel notches add up, and the field's format. The spin field feeds it its
// text and its events and does what it answers.
#include <QChar>
#include <QString>
#include <optional>
#include <vector>

class QKeyEvent;

namespace widgets {

class NumberInput {
public:
    int decimals = 0;
    double increment = 1;
    double pageStep = 10;
    bool isSigned = true;

    // The shown text's value: empty or unreadable text reads 0.
    static double read(const QString &text);
    // `v` in the field's format; a value that is no number is written as 0.
    QString format(double v) const;

    // How far a step key moves the value: the arrows a small step, Page Up and
    // Page Down a page step; none for any other key.
    std::optional<double> keyStep(int key) const;

    // What typing one character does.
    enum class Typing { Insert, ToggleMinus, Ignore, Refuse };
    struct Typed {
        Typing typing;
        QString text; // for Insert: what goes in (the decimal separator for its keys)
    };
    // One for each character of `text`, a character outside the Basic
    // Multilingual Plane (a surrogate pair) counted once.
    std::vector<Typed> typed(const QString &text, bool keypad) const;
    // Whether `c` types the decimal separator (the group separator's key, the
    // keypad's point or comma, ...).
    static bool entersSeparator(QChar c, bool keypad);

    // Whether inserting `s` at `pos` into `rest` leaves a number the user
    // could have typed: digits, at most one separator and no more decimals
    // than the field shows; for a paste, a leading minus in a signed field.
    bool acceptsInsert(const QString &rest, int pos, const QString &s) const;
    // Whether typing (or deleting) could have turned `before` into `after`.
    bool couldBeTyped(const QString &before, const QString &after) const;
    // A pasted or dropped text as the field would take it: trimmed, with the
    // keys that type the separator standing for it.
    static QString pasted(QString s);

    // Whether the line edit would insert the key's text.
    static bool insertsText(const QKeyEvent *ke);
    // A key held with Alt or Meta: a shortcut the window did not take, which
    // types nothing into a number.
    static bool isChord(const QKeyEvent *ke);
};

// Wheel notches, added up across events that each turn less than a notch; a
// wild delta gives a bounded count of steps.
class WheelNotches {
public:
    // Steps up (positive) or down for a wheel turn of `angleDelta` eighths of a degree.
    int take(int angleDelta);

private:
    int m_remainder = 0;
};

} // namespace widgets
