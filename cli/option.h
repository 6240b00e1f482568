// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What an option is: one row that says who takes it, what it reads, what it
// excludes and what it needs.
#include "calc/fieldcatalogue.h"
#include "cli/invocation.h"

#include <QString>
#include <QStringList>
#include <optional>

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
    QString name;      // without dashes
    QString valueName; // in the help ("MV"); empty: a switch
    // The help line: `help`, who takes it with `helpAside` beside them (the
    // help names them from `takers`), then `helpMore`.
    QString help;        // empty: left out of the help (Qt's own window options)
    QString helpAside;   // "default 0"
    QString helpMore;    // the range, limits, what else it does
    unsigned takers = 0; // Taker bits: the commands, and the window
    bool input = false;  // an input step: listed with the inputs in the help
    // nullptr: an option Qt's application object takes for the window.
    OptionReader read = nullptr;
    std::optional<calc::Field> field;           // a level field's option
    std::optional<calc::InputRange> range;      // the numbers it takes
    std::optional<calc::ChainInput> chainInput; // a preamp or converter input
    QStringList excludes;                       // options that cannot stand beside it
    OptionCheck check = nullptr;                // what it needs besides
    bool valueAfterEquals = false;              // the window takes -name=value too
    bool takesValue() const { return !valueName.isEmpty(); }
};

} // namespace cli
