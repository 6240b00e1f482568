// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"

#include "cli/budgetcommand.h"
#include "cli/presetlist.h"

namespace cli {

namespace {

constexpr Command kCommands[] = {
    {"budget",
     "budget [--preset-file FILE.dat | --library] [--preset NAME] [INPUTS] [MATCHING] "
     "[--sort COLUMN] [--columns A,B,...] [--json | --csv]",
     "the level budget for the inputs: every field as the window shows it, the electric range, "
     "the meter position and the status line; with --preset-file and no --preset, every preset "
     "of the file compared, one row each; with the preamp and converter, whether the microphone "
     "matches them",
     kBudget, nullptr, PresetFileFrom::Option, true, Runtime::Core, runBudget},
    {"presets", "presets FILE.dat|--library [--check] [--json | --csv]",
     "one row per preset of FILE.dat, in file order, with what loading it puts into the window; "
     "with --check, what the file loses instead, one finding per line",
     kPresets, "FILE.dat", PresetFileFrom::Argument, false, Runtime::Core, runPresets},
    {"chart",
     "chart OUT.png|OUT.svg|- [--preset-file FILE.dat|--library --preset NAME] [INPUTS] "
     "[MATCHING] [--size WxH] [--scale N | --svg]",
     "the chart as the window draws it for the inputs, as a PNG picture or SVG vectors; '-' "
     "writes it to standard output (a PNG, or SVG with --svg); with the preamp and converter, "
     "their clip points, the level that lands on the target and the chain's noise floor",
     kChart, "OUT.png|OUT.svg|-", PresetFileFrom::Option, false, Runtime::OffscreenWidgets,
     runChart, checkChartOutput},
};

} // namespace

std::span<const Command> commands() {
    return kCommands;
}

const Command *findCommand(const QString &name) {
    for (const Command &c : kCommands)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

} // namespace cli
