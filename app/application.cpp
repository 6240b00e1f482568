#include "app/application.h"

#include "app/errorbox.h"

DecibrixApplication::DecibrixApplication(int &argc, char **argv) : QApplication(argc, argv) {
    setApplicationName(applicationTitle(applicationFilePath()));
    setDesktopFileName(QStringLiteral("io.github.decibrix.Decibrix"));
}

bool DecibrixApplication::notify(QObject *receiver, QEvent *event) {
    bool handled = false;
    runGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
