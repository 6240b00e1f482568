// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The option table and the parsing of a command line against it, for the
// commands and for the window alike.
//
// A new option is one row in the table (options.cpp) and, if it reads
// something new, one handler beside it; a new level field is one row of the
// field catalogue (calc/fieldcatalogue.h), which gives its option.
#include "cli/invocation.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace cli {

struct Option;
// Reads one use of `option` with its value as given (empty for a switch) into
// the invocation; returns the error (one line, without the program's name),
// or an empty text.
using OptionHandler = QString (*)(const Option &option, const QString &value,
                                  Invocation &invocation);

struct Option {
    QString name;      // without dashes
    QString valueName; // in the help ("MV"); empty: a switch
    QString help;      // empty: left out of the help (Qt's own window options)
    unsigned groups;   // OptionGroup bits: who takes it
    // nullptr: an option Qt's application object takes for the window.
    OptionHandler handle;
    std::optional<Field> field; // a level field's option
    bool valueAfterEquals;      // the window takes -name=value too
    bool takesValue() const { return !valueName.isEmpty(); }
};

// Every option, in the help's order: the level fields, then the others, then
// Qt's own window options.
const std::vector<Option> &options();

struct ParseResult {
    enum class Action { Window, Help, Version, Run, Error };
    Action action = Action::Error;
    Invocation invocation; // for Run
    QString error;         // for Error: one line, without the program's name
};

// `arguments` as QCoreApplication::arguments() gives them, program first.
ParseResult parseCommandLine(const QStringList &arguments);

// What the window is asked to do once it shows: open a preset file and pick
// one of its presets, as a user would.
struct WindowRequest {
    bool opensWindow = false;
    QString presetFile;   // empty: none
    QString presetName;   // null: none
    bool library = false; // the microphone library instead of a file
    // The preamp and converter whose levels the chart draws; none: the
    // microphone alone.
    std::optional<ChainInputs> chain;
};
// The window opens for no arguments at all, or only options that Qt's
// application object takes for the window, beside at most one argument that
// is not a command (a preset file) or --library and, with either, --preset
// NAME; the preamp and converter options may stand beside any of them.
WindowRequest windowRequest(const QStringList &arguments);
bool opensWindow(const QStringList &arguments);

} // namespace cli
