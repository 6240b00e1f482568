// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"
#include "app/frmMain.h"
#include "app/windowsystem.h"
#include "cli/budgetreport.h"
#include "cli/commandline.h"
#include "cli/output.h"

int main(int argc, char **argv) {
    // A command, --help or --version is answered on the terminal, with no
    // window and no window system.
    const cli::WindowRequest request = cli::windowRequest(argc, argv);
    if (!request.opensWindow)
        return cli::runCommandLine(argc, argv);
    app::WindowSystemStart windowSystem;
    app::DecibrixApplication application(argc, argv);
    windowSystem.started();
    app::TfmMain fmMain;
    fmMain.reportLine = [](const QString &line) { cli::reportError(line); };
    // The preset first, then the inputs as typed into its fields, as the
    // commands apply them; all before the window shows.
    const QString problem =
        fmMain.openFromCommandLine(request.presetFile, request.library, request.presetName);
    if (!problem.isEmpty())
        cli::reportError(problem);
    cli::applyInputs(fmMain.budget(), request.inputs);
    // A preset may have made the microphone digital, which has no preamp.
    if (request.chain)
        if (const std::optional<calc::ChainProblem> refused =
                calc::checkChain(*request.chain, fmMain.budget().kind())) {
            cli::reportError(refused->message);
            return cli::kExitUsageError;
        }
    // Chain mode: with chain inputs or --chain; a plain start never enters it.
    if (request.chain || request.chainMode)
        fmMain.EnterChainMode(request.chain.value_or(calc::ChainInputs{}), request.given);
    fmMain.show();
    if (fmMain.inChainMode())
        fmMain.ActDisplayChainExecute(nullptr);
    return application.exec();
}
