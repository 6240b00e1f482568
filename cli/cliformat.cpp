// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cliformat.h"

#include "presets/namedfile.h"

#include <charconv>
#include <cmath>

namespace cli {

// Writes the number without the locale, so a script reads "-35.8" the same in every language. A
// value that is not finite gives null, and both zeros give "0".
QString plainNumber(double v) {
    if (!std::isfinite(v))
        return QStringLiteral("null");
    // The equality also holds for -0, so that value is written as "0" and not as "-0".
    if (v == 0)
        return QStringLiteral("0");
    char buf[64];
    // The to_chars call without a format gives the shortest text that reads back as the same
    // double, and 64 bytes holds any such text.
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, res.ptr - buf);
}

namespace {

bool needsEscape(QChar c) {
    // Only code units below 0x20, the quote and the backslash are escaped; every other character,
    // non-ASCII included, goes out as it is.
    return c.unicode() < 0x20 || c == QLatin1Char('"') || c == QLatin1Char('\\');
}

// Appends `s` as a JSON string literal: runs without escapes are appended
// whole, as nearly every text is one.
void appendJsonString(QString &out, const QString &s) {
    out += QLatin1Char('"');
    // `run` marks where the current stretch of unescaped characters begins, so it can be copied in
    // one append.
    qsizetype run = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!needsEscape(c))
            continue;
        // Flushes the stretch before the escape. For `a"b` this appends "a" at i=1, sets run=2,
        // writes \" and leaves "b" for the final append.
        out += QStringView(s).mid(run, i - run);
        run = i + 1;
        switch (c.unicode()) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        }
    }
    // Appends the stretch after the last escape, or the whole text when nothing needed escaping.
    out += QStringView(s).mid(run);
    out += QLatin1Char('"');
}

} // namespace

QString jsonString(const QString &s) {
    QString out;
    // Reserves room for the two quotes; escapes may still grow the string.
    out.reserve(s.size() + 2);
    appendJsonString(out, s);
    return out;
}

QString oneLine(const QString &s) {
    QString out = s;
    // CRLF is replaced first so the pair becomes one " / " and not two.
    out.replace(QLatin1String("\r\n"), QLatin1String(" / "));
    out.replace(QLatin1Char('\n'), QLatin1String(" / "));
    out.replace(QLatin1Char('\r'), QLatin1String(" / "));
    return out;
}

QString csvField(const QString &s) {
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    QString out = oneLine(s);
    // The test looks at the first character of the text as given, so a leading CR still gets the
    // quote even though oneLine has already replaced it.
    if (!s.isEmpty() && formulaStarts.contains(s.front()))
        out.prepend(QLatin1Char('\''));
    out = presets::printableText(out);
    // Decides on quoting after the other rewrites, so any quote mark they add is counted.
    const bool quote = out.contains(QLatin1Char(',')) || out.contains(QLatin1Char('"')) ||
                       (!out.isEmpty() && (out.front().isSpace() || out.back().isSpace()));
    if (!quote)
        return out;
    // Doubles each inner quote, so `a"b` is written as "a""b".
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString csvLine(const QStringList &fields) {
    return fields.join(QLatin1Char(',')) + QLatin1String("\r\n");
}

// ---------------------------------------------------------------- JsonWriter

void JsonWriter::beforeValue() {
    // A value that follows a key stays on the key's line after ": ", with no comma or line break.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_levels.empty())
        return;
    Level &level = m_levels.back();
    // Only members after the first are preceded by a comma; each member starts on a new line at
    // the current indent.
    if (level.members++ > 0)
        m_out += QLatin1Char(',');
    m_out += QLatin1Char('\n');
    m_out += m_indent;
}

// The indentation is kept as the levels open and close, not made per member.
void JsonWriter::open(QChar bracket, bool array) {
    // Separates the bracket as a member of the enclosing level before its own level is pushed.
    beforeValue();
    m_out += bracket;
    m_levels.push_back({array, 0});
    m_indent += QLatin1String("  ");
}

void JsonWriter::beginObject() {
    open(QLatin1Char('{'), false);
}

void JsonWriter::beginArray() {
    open(QLatin1Char('['), true);
}

void JsonWriter::close(QChar bracket) {
    // Checked before the pop; an empty object or array closes on its own line as {} or [].
    const bool hadMembers = !m_levels.empty() && m_levels.back().members > 0;
    if (!m_levels.empty()) {
        m_levels.pop_back();
        // The indent shrinks before the line break, so the closing bracket lines up with the line
        // that opened it.
        m_indent.chop(2);
    }
    if (hadMembers) {
        m_out += QLatin1Char('\n');
        m_out += m_indent;
    }
    m_out += bracket;
    // Only a complete document at depth 0 ends with a line feed; a nested piece leaves that to the
    // caller.
    if (m_levels.empty() && m_depth == 0)
        m_out += QLatin1Char('\n');
}

void JsonWriter::endObject() {
    close(QLatin1Char('}'));
}

void JsonWriter::endArray() {
    close(QLatin1Char(']'));
}

void JsonWriter::key(const QString &name) {
    beforeValue();
    appendJsonString(m_out, name);
    m_out += QLatin1String(": ");
    m_afterKey = true;
}

void JsonWriter::value(double v) {
    beforeValue();
    m_out += plainNumber(v);
}

void JsonWriter::value(const QString &s) {
    beforeValue();
    appendJsonString(m_out, s);
}

void JsonWriter::value(bool b) {
    beforeValue();
    m_out += b ? QLatin1String("true") : QLatin1String("false");
}

void JsonWriter::null() {
    beforeValue();
    m_out += QLatin1String("null");
}

QString JsonWriter::text() const {
    return m_out;
}

// ---------------------------------------------------------------- TextTable

TextTable::TextTable(std::vector<std::pair<QString, Align>> columns)
    : m_columns(std::move(columns)) {
    // Widths start at the titles' lengths, so the header always fits.
    for (const auto &column : m_columns)
        m_widths.push_back(column.first.size());
}

void TextTable::measure(const QStringList &cells) {
    for (qsizetype i = 0; i < cells.size() && size_t(i) < m_widths.size(); ++i)
        m_widths[size_t(i)] = std::max(m_widths[size_t(i)], cells[i].size());
}

QString TextTable::header() const {
    QStringList titles;
    for (const auto &column : m_columns)
        titles << column.first;
    return line(titles);
}

QString TextTable::line(const QStringList &cells) const {
    QString l;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const QString cell = qsizetype(i) < cells.size() ? cells[qsizetype(i)] : QString();
        if (i > 0)
            l += QLatin1String("  ");
        // A cell wider than its measured width is not cut off; it pushes the later columns of that
        // line to the right.
        l += m_columns[i].second == Align::Right ? cell.rightJustified(m_widths[i])
                                                 : cell.leftJustified(m_widths[i]);
    }
    // Drops the padding of an empty or left-aligned last cell.
    while (l.endsWith(QLatin1Char(' ')))
        l.chop(1);
    return l + QLatin1Char('\n');
}

} // namespace cli
