// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the command line prints: aligned text tables for a person, JSON and
// CSV for a script. Texts for a person carry the user's decimal separator
// (they come from calc/numfmt.h); numbers in JSON and CSV always carry a full
// stop, so a script reads them the same in every locale.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace cli {

// The shortest text that reads back as `v`, with a full stop ("-35.8", "132",
// "1e-07"); -0 is written as 0, and a value that is not finite as null (JSON
// has no such numbers; nothing the program computes ends up there).
QString plainNumber(double v);

// A JSON string literal: quotes, backslashes and control characters escaped.
QString jsonString(const QString &s);

// One CSV field (RFC 4180) of text from outside (a preset's name or
// description): a line break becomes " / ", so a record is one line; other
// control characters become U+FFFD, as printableText() does; a text that begins
// with "=", "+", "-", "@", a tab or a carriage return gets a single quote in
// front, so a spreadsheet does not take it for a formula. Then quoted when it
// holds a comma, a quote or blanks at either end; quotes inside are doubled.
// Numbers the program writes do not go through here: -35.8 stays a number.
QString csvField(const QString &s);

// A CSV line of fields, each already passed through csvField, ended by CRLF
// as RFC 4180 asks.
QString csvLine(const QStringList &fields);

// A text of two lines (a preset's description) on one line of a report, a
// table or a CSV field: each line break (CRLF, LF or CR) as " / ".
QString oneLine(const QString &s);

// Indented JSON whose object members stand in the order they were written.
// Misuse (a value where a key is due) is the caller's bug; the writer does not
// check it.
class JsonWriter {
public:
    // `depth`: how many levels the text is nested in, for a value that is
    // written out piece by piece (one array element at a time).
    explicit JsonWriter(int depth = 0) : m_depth(depth), m_indent(2 * depth, QLatin1Char(' ')) {}
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The name of the object member whose value comes next.
    void key(const QString &name);
    void value(double v);
    void value(const QString &s);
    void value(bool b);
    void null();
    // The text so far; a complete document at depth 0 ends in a line feed.
    QString text() const;

private:
    void beforeValue();
    void open(QChar bracket, bool array);
    void close(QChar bracket);
    struct Level {
        bool array = false;
        int members = 0;
    };
    std::vector<Level> m_levels;
    int m_depth = 0;
    QString m_indent; // two blanks per level, the depth's included
    QString m_out;
    bool m_afterKey = false;
};

// Columns of text separated by two blanks, under a header line; each column
// as wide as its widest cell, trailing blanks dropped. The rows are measured
// first and written after, so a long table need not be held in memory.
class TextTable {
public:
    enum class Align { Left, Right };
    explicit TextTable(std::vector<std::pair<QString, Align>> columns);
    // Widens the columns for a row; missing cells are empty, surplus ones dropped.
    void measure(const QStringList &cells);
    QString header() const;
    QString line(const QStringList &cells) const;

private:
    std::vector<std::pair<QString, Align>> m_columns;
    std::vector<qsizetype> m_widths;
};

} // namespace cli
