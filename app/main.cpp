// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"
#include "app/frmMain.h"
#include "app/windowsystem.h"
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
    if (request.chain)
        fmMain.ShowChain(*request.chain);
    fmMain.show();
    fmMain.reportLine = [](const QString &line) { cli::reportError(line); };
    const QString problem =
        fmMain.openFromCommandLine(request.presetFile, request.library, request.presetName);
    if (!problem.isEmpty())
        cli::reportError(problem);
    return application.exec();
}
