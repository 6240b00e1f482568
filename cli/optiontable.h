// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The option table (optiontable.cpp): the level fields' options from the
// field catalogue, then one row for each other option.
#include "cli/option.h"

#include <QString>
#include <vector>

namespace cli {

// Every option, in the help's order: the level fields, then the others, then
// Qt's own window options.
const std::vector<Option> &options();
// The option called `name` that `taker` takes, or nullptr.
const Option *findOption(const QString &name, unsigned taker);

} // namespace cli
