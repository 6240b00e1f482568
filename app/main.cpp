#include "app/application.h"
#include "app/frmMain.h"

int main(int argc, char **argv) {
    DecibrixApplication app(argc, argv);
    TfmMain fmMain;
    fmMain.show();
    return app.exec();
}
