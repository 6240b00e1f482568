#pragma once
// `decibrix budget` and `decibrix chart`: the level budget for the inputs
// given, on the terminal or as a picture, through the same core and the same
// chart as the window.
//
// The inputs start from the window's start-up state and are applied in the
// order given, each as a person types a number: the field's handler runs with
// it even where the field already shows that text, then the field is left and
// its text rewritten in the field's format.
// --analog and --digital check that radio button.
#include "cli/commandline.h"

#include <QString>
#include <vector>

class LevelBudget;

namespace budgetcommand {

// Applies `inputs` to `budget`, which start() has already run.
void applyInputs(LevelBudget &budget, const std::vector<cli::InputStep> &inputs);

// The status line as a person reads it: the markup's text without its tags.
QString statusText(const QString &markup);

// The budget's report: every field as the window shows it, the kind, the
// electric range, the meter position and the status line; as aligned text or
// as one JSON object (numbers as numbers, the shown texts beside them).
QString report(const LevelBudget &budget, cli::OutputFormat format);

int runBudget(const cli::Invocation &invocation);
int runChart(const cli::Invocation &invocation);

} // namespace budgetcommand
