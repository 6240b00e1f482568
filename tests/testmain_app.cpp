// SPDX-License-Identifier: GPL-3.0-or-later
// Entry point of the window's test binaries: the program's own application
// object, so events reach the window through its dispatch and error box.
#include "app/application.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace app;

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    DecibrixApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
