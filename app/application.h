// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QApplication>

namespace app {

// The application object: any exception that escapes an event handler ends
// that handler only; it is shown in the error box and the program goes on.
class DecibrixApplication : public QApplication {
public:
    DecibrixApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace app
