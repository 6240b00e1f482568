// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a parsed command line asks for, and what a command is: the types the
// option table fills in and the commands read. Holds no table itself, so a
// command's runner includes this and nothing that names it.
#include "calc/fieldcatalogue.h"
#include "calc/matching.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace cli {

enum ExitStatus : int { kExitSuccess = 0, kExitFileError = 1, kExitUsageError = 2 };

// One step of the inputs; they are applied in one fixed order (inputOrder).
struct InputStep {
    enum class Kind { Field, Analog, Digital };
    Kind kind = Kind::Field;
    calc::Field field = calc::Field::SourceLevel_dBSPL; // for Kind::Field
    double value = 0;
};

// The order inputs are applied in, whatever their order on the command line:
// the kind, then the fields by their quantity's order (calc::Quantity).
int inputOrder(const InputStep &step);

enum class OutputFormat { Text, Json, Csv };

// --sort COLUMN, or --sort -COLUMN for the other way round.
struct SortRequest {
    QString column;
    bool reversed = false;
};

// --columns A,B,... or --columns all: the comparison's text table.
struct ColumnsRequest {
    bool all = false;
    QStringList keys; // column names, each once, in the order given
    QString given;    // as typed, for a message about it
};

struct Command;

// A parsed command line that runs a command.
struct Invocation {
    const Command *command = nullptr;
    QStringList arguments; // after the command's name: FILE.dat, OUT.png
    std::vector<InputStep> inputs;
    std::optional<QString> presetFile; // --preset-file
    std::optional<QString> presetName; // --preset
    bool library = false;              // --library: the shipped library stands for the preset file
    bool check = false;                // --check
    bool chainMode = false;            // --chain: the window edits the chain
    OutputFormat format = OutputFormat::Text;
    QSize size{980, 448};    // --size, the window's chart by default
    double scale = 1;        // --scale
    bool svg = false;        // chart: SVG vectors (OUT.svg, or --svg), else a PNG
    calc::ChainInputs chain; // --preamp-ein ... --target
    std::optional<SortRequest> sort;
    std::optional<ColumnsRequest> columns;
    QStringList given; // the options given, by name, in their order
};

// What a command needs besides Qt Core: nothing, or widgets painted offscreen.
enum class Runtime { Core, OffscreenWidgets };

// Who takes an option: one bit for each command, and one for the window.
enum Taker : unsigned {
    kBudget = 1,
    kPresets = 2,
    kChart = 4,
    kWindow = 8,
};

// Where a command takes its preset file from, and so what --library stands
// for: --preset-file, or the command's argument.
enum class PresetFileFrom { Option, Argument };

struct Command {
    const char *name;
    const char *synopsis; // arguments and options, for the help
    const char *summary;
    Taker taker;          // its bit in the options' takers
    const char *argument; // the one argument it needs ("FILE.dat"), or nullptr
    PresetFileFrom presetFile;
    // A preset file without --preset: every preset of it, compared.
    bool comparesFile;
    Runtime runtime;
    // Runs with the application object in place; returns the exit status.
    int (*run)(const Invocation &invocation);
    // Checks the argument taken against the options; the error, or an
    // empty text. nullptr: nothing to check.
    QString (*checkArgument)(Invocation &invocation) = nullptr;
};

// What --library stands for in this invocation: the command's preset file,
// where it takes it from; nothing without --library.
inline std::optional<PresetFileFrom> libraryStandsFor(const Invocation &inv) {
    if (!inv.library)
        return std::nullopt;
    return inv.command->presetFile;
}

// A preset file to load from: --preset-file, or --library where the
// command takes its file from that option.
inline bool presetFileGiven(const Invocation &inv) {
    return inv.presetFile.has_value() || libraryStandsFor(inv) == PresetFileFrom::Option;
}

} // namespace cli
