#pragma once
/*
 * The command line. With no arguments (or only Qt's own window options such
 * as -platform or -style) the program opens its window; with a command or
 * --help/--version it answers on the terminal and opens no window.
 *
 * One run: main() asks opensWindow(); if not, runCommandLine() parses the
 * arguments (parseCommandLine: every option checked, input values read as
 * numbers, nothing silently read as 0), answers --help and --version without
 * any application object, creates the application object the command needs
 * (QCoreApplication for one that draws nothing) and calls the command's
 * runner from the command table.
 *
 * Exit status: 0 success, 1 a file that cannot be read or written, 2 a usage
 * error. Every error is one line on standard error.
 */
#include "calc/levelbudget.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <span>
#include <vector>

namespace cli {

enum ExitStatus : int { kExitSuccess = 0, kExitFileError = 1, kExitUsageError = 2 };

// One of the thirteen level fields, as the command line names it.
// Its format (decimals, sign) is the field's own: fieldDesign(field).
struct LevelFieldOption {
    const char *option;    // "sens-mv": --sens-mv, and the key in JSON and CSV ("sens_mv")
    Field field;           // the level field it enters
    const char *valueName; // in the help: "MV"
    const char *help;
};

// The input options in the help's order: sensitivity, noise, maximum level,
// source, gain.
std::span<const LevelFieldOption> levelFieldOptions();
// The entry for a level field.
const LevelFieldOption &levelFieldOption(Field field);

// One step of the inputs, in the order given on the command line.
struct InputStep {
    enum class Kind { Field, Analog, Digital };
    Kind kind = Kind::Field;
    const LevelFieldOption *field = nullptr; // for Kind::Field
    double value = 0;
};

enum class OutputFormat { Text, Json, Csv };

struct Command;

// A parsed command line that runs a command.
struct Invocation {
    const Command *command = nullptr;
    QStringList arguments; // after the command's name: FILE.dat, OUT.png
    std::vector<InputStep> inputs;
    std::optional<QString> presetFile; // --preset-file
    std::optional<QString> presetName; // --preset
    OutputFormat format = OutputFormat::Text;
    QSize size{980, 448}; // --size, the window's chart by default
    double scale = 1;     // --scale
};

// What a command needs besides Qt Core: nothing, or widgets painted offscreen.
enum class Runtime { Core, OffscreenWidgets };

// Which options a command takes.
enum OptionGroup : unsigned {
    kInputOptions = 1, // --sens-mv ... --gain, --analog, --digital
    kJsonOption = 2,
    kCsvOption = 4,
    kPictureOptions = 8, // --size, --scale
    kPresetOptions = 16, // --preset-file, --preset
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

std::span<const Command> commands();

struct ParseResult {
    enum class Action { Window, Help, Version, Run, Error };
    Action action = Action::Error;
    Invocation invocation; // for Run
    QString error;         // for Error: one line, without the program's name
};

// `arguments` as QCoreApplication::arguments() gives them, program first.
ParseResult parseCommandLine(const QStringList &arguments);

// True when the arguments leave the program to its window: none at all, or
// only options that Qt's application object takes for the window, beside at
// most one argument that is not a command (a preset file) and, with it,
// --preset NAME.
bool opensWindow(const QStringList &arguments);
bool opensWindow(int argc, char **argv);

// What the window is asked to do once it shows: open a preset file and pick
// one of its presets, as a user would.
struct WindowRequest {
    bool opensWindow = false;
    QString presetFile; // empty: none
    QString presetName; // null: none
};
WindowRequest windowRequest(const QStringList &arguments);
WindowRequest windowRequest(int argc, char **argv);

// Parses, answers and returns the exit status; creates no window.
int runCommandLine(int argc, char **argv);

QString helpText();
QString versionText(); // "Decibrix 1.0.0"

// For the commands: writes UTF-8 text to standard output, buffered;
// finishOutput() flushes it. Both return false once the output could not be
// written (a full disk, say), which is then reported, once.
bool writeOutput(const QString &text);
bool finishOutput();
// "decibrix: " + message, one line on standard error.
void reportError(const QString &message);
// A path as the user gave it, quoted for a message: 'mics.dat'.
QString quoted(const QString &text);

} // namespace cli
