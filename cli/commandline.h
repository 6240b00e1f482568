// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/*
 * The command line as a program run. With no arguments (or only Qt's own
 * window options such as -platform or -style) the program opens its window;
 * with a command or --help/--version it answers on the terminal and opens no
 * window.
 *
 * One run: main() asks windowRequest(); if the window does not open,
 * runCommandLine() parses the arguments against the option table
 * (cli/options.h: every option checked, input values read as numbers,
 * nothing silently read as 0), answers --help and --version without any
 * application object, creates the application object the command needs
 * (QCoreApplication for one that draws nothing) and calls the command's
 * runner from the command table (cli/commands.h).
 *
 * Exit status: 0 success, 1 a file that cannot be read or written, 2 a usage
 * error. Every error is one line on standard error (cli/output.h).
 */
#include "cli/options.h"

namespace cli {

WindowRequest windowRequest(int argc, char **argv);

// Parses, answers and returns the exit status; creates no window.
int runCommandLine(int argc, char **argv);

} // namespace cli
