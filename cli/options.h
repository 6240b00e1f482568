// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options, each one row that says who takes it, what it reads, what it
// excludes and what it needs; and the parsing of a command line against
// them, for the commands and for the window alike.
//
// A new option is one row in cli/optiontable.cpp and, if it reads something
// new, one reader in cli/optionreaders.cpp; a new level field is one row of
// the field catalogue (calc/fieldcatalogue.h), which gives its option.
#include "calc/fieldcatalogue.h"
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
using OptionReader = QString (*)(const Option &option, const QString &value,
                                 Invocation &invocation);
// What an option given needs of the rest of the command line, once every
// option is read: the error, or an empty text.
using OptionCheck = QString (*)(const Option &option, const Invocation &invocation);

struct Option {
    QString name;        // without dashes
    QString valueName;   // in the help ("MV"); empty: a switch
    QString help;        // empty: left out of the help (Qt's own window options)
    unsigned takers = 0; // Taker bits: the commands, and the window
    bool input = false;  // an input step: listed with the inputs in the help
    // nullptr: an option Qt's application object takes for the window.
    OptionReader read = nullptr;
    std::optional<Field> field;                          // a level field's option
    std::optional<InputRange> range;                     // the numbers it takes
    std::optional<double> ChainInputs::*chain = nullptr; // a preamp or converter input
    QStringList excludes;                                // options that cannot stand beside it
    OptionCheck check = nullptr;                         // what it needs besides
    bool valueAfterEquals = false;                       // the window takes -name=value too
    bool takesValue() const { return !valueName.isEmpty(); }
};

// Every option, in the help's order: the level fields, then the others, then
// Qt's own window options.
const std::vector<Option> &options();
// The option called `name` that `taker` takes, or nullptr.
const Option *findOption(const QString &name, unsigned taker);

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
};
// The window opens for no arguments at all, or only options that Qt's
// application object takes for the window, beside at most one argument that
// is not a command (a preset file) or --library and, with either, --preset
// NAME.
WindowRequest windowRequest(const QStringList &arguments);

} // namespace cli
