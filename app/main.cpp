#include "app/application.h"
#include "app/frmMain.h"
#include "app/windowsystem.h"
#include "cli/commandline.h"

int main(int argc, char **argv) {
    // A command, --help or --version is answered on the terminal, with no
    // window and no window system.
    if (!cli::opensWindow(argc, argv))
        return cli::runCommandLine(argc, argv);
    WindowSystemStart windowSystem;
    DecibrixApplication app(argc, argv);
    windowSystem.started();
    TfmMain fmMain;
    fmMain.show();
    return app.exec();
}
