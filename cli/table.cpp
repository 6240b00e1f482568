// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/table.h"

#include "calc/numfmt.h"
#include "cli/cliformat.h"
#include "presets/namedfile.h"

namespace cli {

namespace {

// Text output: each row is either one line of its own from textLine, or a line of an aligned
// table. Only the aligned table needs widths, so measuresRows() is true just when textLine is
// empty, and writeTable then passes every row through measure() before begin().
class TextWriter : public TableWriter {
public:
    TextWriter(const Table &table, const Sink &sink)
        : m_table(table), m_sink(sink), m_text(alignedColumns(table)) {}

    bool measuresRows() const override { return !m_table.textLine; }
    void measure(const TableRow &row) override { m_text.measure(cells(row)); }
    // The header line is written only for an aligned table with textHeader set. With textLine, or
    // without a header (as captionLines asks), begin writes nothing and succeeds.
    bool begin() override {
        return m_table.textLine || !m_table.textHeader ||
               m_sink(m_table.textIndent + m_text.header());
    }
    bool write(const TableRow &row) override {
        return m_sink(m_table.textLine ? m_table.textLine(row)
                                       : m_table.textIndent + m_text.line(cells(row)));
    }
    bool end() override { return true; }

private:
    // Number columns align right; text and flag columns align left.
    static TextTable alignedColumns(const Table &table) {
        std::vector<std::pair<QString, TextTable::Align>> columns;
        for (const Column &c : table.columns)
            columns.emplace_back(c.header, c.kind == CellKind::Number ? TextTable::Align::Right
                                                                      : TextTable::Align::Left);
        return TextTable(std::move(columns));
    }
    // Each cell goes through shownText, so an absent cell reads "-" and a flag "yes"/"no".
    // row.cells is indexed by column, so a row must hold a cell for every column.
    QStringList cells(const TableRow &row) const {
        QStringList out;
        for (size_t c = 0; c < m_table.columns.size(); ++c)
            out << shownText(m_table.columns[c], row.cells[c]);
        return out;
    }

    const Table &m_table;
    Sink m_sink;
    TextTable m_text;
};

// CSV never measures, so rows pass once: first a line of the column keys, then one line per row.
class CsvWriter : public TableWriter {
public:
    CsvWriter(const Table &table, const Sink &sink) : m_table(table), m_sink(sink) {}

    bool begin() override {
        QStringList header;
        for (const Column &c : m_table.columns)
            header << c.key;
        return m_sink(csvLine(header));
    }
    bool write(const TableRow &row) override {
        QStringList fields;
        for (size_t c = 0; c < m_table.columns.size(); ++c)
            fields << field(m_table.columns[c], row.cells[c]);
        return m_sink(csvLine(fields));
    }
    bool end() override { return true; }

private:
    // A number field is plainNumber of the cell's value, not its text. For a figureCell that value
    // is already the rounded one.
    static QString field(const Column &column, const Cell &cell) {
        if (!cell.present)
            return QString();
        switch (column.kind) {
        case CellKind::Text:
            return csvField(cell.text);
        case CellKind::Flag:
            return cell.number != 0 ? QStringLiteral("true") : QStringLiteral("false");
        case CellKind::Number:
            break;
        }
        return plainNumber(cell.number);
    }

    const Table &m_table;
    Sink m_sink;
};

// One array of objects, each one level deep: the only place the command
// line frames JSON rows.
class JsonArrayWriter : public TableWriter {
public:
    JsonArrayWriter(const Table &table, const Sink &sink) : m_table(table), m_sink(sink) {}

    // "[" stands alone, and each row brings its own newline and two-space indent, with a comma
    // before every row after the first. Two rows give "[\n  {a},\n  {b}\n]\n"; no rows give
    // "[]\n".
    bool begin() override { return m_sink(QStringLiteral("[")); }
    bool write(const TableRow &row) override {
        const QString before = m_count++ > 0 ? QStringLiteral(",\n  ") : QStringLiteral("\n  ");
        // A row's own json, when set, replaces the object made from its cells.
        return m_sink(before + (row.json.isEmpty() ? object(row) : row.json));
    }
    bool end() override {
        return m_sink(m_count > 0 ? QStringLiteral("\n]\n") : QStringLiteral("]\n"));
    }

private:
    QString object(const TableRow &row) const {
        JsonWriter json(1);
        json.beginObject();
        for (size_t c = 0; c < m_table.columns.size(); ++c) {
            json.key(m_table.columns[c].key);
            jsonValue(json, m_table.columns[c], row.cells[c]);
        }
        json.endObject();
        return json.text();
    }

    const Table &m_table;
    Sink m_sink;
    size_t m_count = 0;
};

template <typename Writer> std::unique_ptr<TableWriter> make(const Table &table, const Sink &sink) {
    return std::make_unique<Writer>(table, sink);
}

// tableWriter searches this table. A format that is not listed here falls back to text.
constexpr OutputFormatInfo kFormats[] = {
    {OutputFormat::Text, make<TextWriter>},
    {OutputFormat::Json, make<JsonArrayWriter>},
    {OutputFormat::Csv, make<CsvWriter>},
};

} // namespace

Cell textCell(const QString &text) {
    return {true, text, 0};
}

// The rounded text and the rounded value are kept together, so a person and a script see the same
// figure.
Cell figureCell(double v, int decimals) {
    const calc::numfmt::Rounded r = calc::numfmt::rounded(v, decimals);
    return {true, r.text, r.value};
}

Cell flagCell(bool on) {
    return {true, QString(), on ? 1.0 : 0.0};
}

// The aligned text of two untitled text columns without a header line is gathered into one string.
// The sink never fails, so the result is ignored.
QString captionLines(const std::vector<std::pair<QString, Cell>> &lines, const QString &indent) {
    Table table;
    table.columns = {{QString(), QString(), CellKind::Text},
                     {QString(), QString(), CellKind::Text}};
    table.textHeader = false;
    table.textIndent = indent;
    std::vector<TableRow> rows;
    for (const auto &[caption, value] : lines)
        rows.push_back({{textCell(caption), value}, {}});
    QString out;
    const auto writer = tableWriter(OutputFormat::Text, table, [&out](const QString &text) {
        out += text;
        return true;
    });
    writeTable(*writer, rows);
    return out;
}

// A number is written as the cell's value. A flag is true when that value is nonzero.
void jsonValue(JsonWriter &json, const Column &column, const Cell &cell) {
    if (!cell.present) {
        json.null();
        return;
    }
    switch (column.kind) {
    case CellKind::Text:
        json.value(cell.text);
        return;
    case CellKind::Flag:
        json.value(cell.number != 0);
        return;
    case CellKind::Number:
        break;
    }
    json.value(cell.number);
}

std::span<const OutputFormatInfo> outputFormats() {
    return kFormats;
}

std::unique_ptr<TableWriter> tableWriter(OutputFormat format, const Table &table,
                                         const Sink &sink) {
    for (const OutputFormatInfo &f : kFormats)
        if (f.format == format)
            return f.writer(table, sink);
    return make<TextWriter>(table, sink);
}

// When the writer measures, `next` is drained once for the widths and then `restart` must begin
// the rows again. One TableRow object is handed to `next` for every call.
bool writeTable(TableWriter &writer, const std::function<bool(TableRow &row)> &next,
                const std::function<void()> &restart) {
    TableRow row;
    if (writer.measuresRows()) {
        while (next(row))
            writer.measure(row);
        restart();
    }
    // A failed begin or write stops at once, and end() is not called.
    if (!writer.begin())
        return false;
    while (next(row))
        if (!writer.write(row))
            return false;
    return writer.end();
}

bool writeTable(TableWriter &writer, const std::vector<TableRow> &rows) {
    if (writer.measuresRows())
        for (const TableRow &row : rows)
            writer.measure(row);
    if (!writer.begin())
        return false;
    for (const TableRow &row : rows)
        if (!writer.write(row))
            return false;
    return writer.end();
}

// A text cell is put onto one line and its control characters are replaced. A number shows its
// text, which is empty unless the cell was made with one.
QString shownText(const Column &column, const Cell &cell) {
    if (!cell.present)
        return QStringLiteral("-");
    switch (column.kind) {
    case CellKind::Flag:
        return cell.number != 0 ? QStringLiteral("yes") : QStringLiteral("no");
    case CellKind::Text:
        return presets::printableText(oneLine(cell.text));
    case CellKind::Number:
        break;
    }
    return cell.text;
}

} // namespace cli
