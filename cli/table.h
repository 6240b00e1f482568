// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every listing and report the command line prints as rows: its columns, its
// cells, and one writer per output format. The presets listing, the
// comparison of a file's presets, the findings of --check and a single
// budget's CSV all go through here, so a format is written once.
//
// A new format is one writer in table.cpp, one row of outputFormats() and
// one option row (cli/optiontable.cpp).
#include "calc/matching.h"
#include "cli/invocation.h"

#include <QString>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace cli {

class JsonWriter;

// How a cell reads in each format. Text from outside (a preset's name) is
// made printable in text and CSV; a number shows its text to a person and
// its value to a script; a flag is "yes"/"no" to a person, true/false to a
// script.
enum class CellKind { Text, Number, Flag };

// Where a column of the budget comparison belongs: the preset it was loaded
// from, the microphone and its budget, or the matching figures.
enum class ColumnPart { Preset, Microphone, Matching };

struct Column {
    QString key;    // CSV header, JSON member, --sort name
    QString header; // text table
    CellKind kind = CellKind::Number;
    // The order that puts the better microphone first: higher numbers first,
    // or lower; a flag's "no" counts 0 and "yes" 1; text A to Z.
    bool higherFirst = false;
    unsigned needs = 0; // ChainNeed bits: the inputs before it is shown
    ColumnPart part = ColumnPart::Microphone;
};

struct Cell {
    bool present = false; // "-" in text, null in JSON, empty in CSV where not
    QString text;         // as a person reads it
    double number = 0;    // a number's value; a flag's 0 or 1
};
Cell textCell(const QString &text);
// A figure rounded once to `decimals`, its row's; a value that is not finite
// is 0.
Cell figureCell(double v, int decimals = calc::kFigureDecimals);
Cell flagCell(bool on);

struct TableRow {
    std::vector<Cell> cells; // one per column
    // The row's JSON object, one level deep, where it holds more than the
    // cells (the comparison's full report); empty: made from the cells.
    QString json;
};

struct Table {
    std::vector<Column> columns;
    // A text row as one line of its own (a finding) instead of an aligned
    // table with a header; empty: the table.
    std::function<QString(const TableRow &)> textLine;
    // Text: whether the header line stands above the rows (a listing) or not
    // (a report's caption and value lines), and what every line starts with.
    bool textHeader = true;
    QString textIndent;
};

// Takes the output piece by piece; false when it failed.
using Sink = std::function<bool(const QString &text)>;

class TableWriter {
public:
    virtual ~TableWriter() = default;
    // Text aligns its columns: every row passes measure() before begin().
    virtual bool measuresRows() const { return false; }
    virtual void measure(const TableRow &) {}
    virtual bool begin() = 0;
    virtual bool write(const TableRow &row) = 0;
    virtual bool end() = 0;
};

// What each format is called and who writes it.
struct OutputFormatInfo {
    OutputFormat format;
    std::unique_ptr<TableWriter> (*writer)(const Table &table, const Sink &sink);
};
std::span<const OutputFormatInfo> outputFormats();

std::unique_ptr<TableWriter> tableWriter(OutputFormat format, const Table &table, const Sink &sink);

// The rows `next` hands out until it gives false, in `format`. A writer that
// measures asks for the rows twice: `restart` begins them again.
bool writeTable(TableWriter &writer, const std::function<bool(TableRow &row)> &next,
                const std::function<void()> &restart);
// Rows held in memory.
bool writeTable(TableWriter &writer, const std::vector<TableRow> &rows);

// A report's lines, each a caption and a value cell, as aligned text without
// a header, every line starting with `indent`.
QString captionLines(const std::vector<std::pair<QString, Cell>> &lines,
                     const QString &indent = QString());

// A cell as a JSON value: null where empty.
void jsonValue(JsonWriter &json, const Column &column, const Cell &cell);

// The line a text cell shows: its text made printable, a line break as " / ".
QString shownText(const Column &column, const Cell &cell);

} // namespace cli
