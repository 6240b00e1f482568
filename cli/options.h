// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parsing of a command line against the option table, for the commands
// and for the window alike.
//
// A new option is one row in cli/optiontable.cpp and, if it reads something
// new, one reader in cli/optionreaders.cpp; a new level field is one row of
// the field catalogue (calc/fieldcatalogue.h), which gives its option.
#include "cli/invocation.h"
#include "cli/optiontable.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace cli {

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
    std::optional<calc::ChainInputs> chain;
    // --chain: chain mode even without a chain input.
    bool chainMode = false;
    QStringList given; // the options given, by name
    // The inputs, in the order they apply, after the preset.
    std::vector<InputStep> inputs;
    // The window's arguments with a value the commands refuse: their message
    // (the window does not open).
    QString error;
};
// The window opens for no arguments at all, or only options that Qt's
// application object takes for the window, beside at most one argument that
// is not a command (a preset file) or --library and, with either, --preset
// NAME; every input and matching option the commands take, and --chain, may
// stand beside any of them, read and checked as the commands read them.
WindowRequest windowRequest(const QStringList &arguments);

} // namespace cli
