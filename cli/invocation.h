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

// One step of the inputs, in the order given on the command line.
struct InputStep {
    enum class Kind { Field, Analog, Digital };
    Kind kind = Kind::Field;
    Field field = Field::SourceLevel_dBSPL; // for Kind::Field
    double value = 0;
};

enum class OutputFormat { Text, Json, Csv };

// --sort COLUMN, or --sort -COLUMN for the other way round.
struct SortRequest {
    QString column;
    bool reversed = false;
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
    OutputFormat format = OutputFormat::Text;
    QSize size{980, 448};    // --size, the window's chart by default
    double scale = 1;        // --scale
    bool svg = false;        // chart: SVG vectors (OUT.svg, or --svg), else a PNG
    ChainInputs chain;       // --preamp-ein ... --target
    bool chainGiven = false; // any of them
    std::optional<SortRequest> sort;
};

// What a command needs besides Qt Core: nothing, or widgets painted offscreen.
enum class Runtime { Core, OffscreenWidgets };

// Who takes an option: bits of the commands' `options`, and the window.
enum OptionGroup : unsigned {
    kInputOptions = 1, // --sens-mv ... --gain, --analog, --digital
    kJsonOption = 2,
    kCsvOption = 4,
    kPictureOptions = 8,    // --size, --scale
    kPresetOptions = 16,    // --preset-file, --preset
    kWindowOptions = 32,    // given to the window: --preset, and Qt's own
    kLibraryOption = 64,    // --library
    kCheckOption = 128,     // --check
    kMatchingOptions = 256, // --preamp-ein ... --target
    kSortOption = 512,
};

struct Command {
    const char *name;
    const char *synopsis; // arguments and options, for the help
    const char *summary;
    unsigned options;     // OptionGroup bits
    const char *argument; // the one argument it needs ("FILE.dat"), or nullptr
    Runtime runtime;
    // Runs with the application object in place; returns the exit status.
    int (*run)(const Invocation &invocation);
};

} // namespace cli
