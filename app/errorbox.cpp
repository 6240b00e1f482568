// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/errorbox.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace app {

// Empty unless set; when set, reportHandlerError hands it the title and message and shows no box.
std::function<void(const QString &title, const QString &message)> errorBoxHook;

QString applicationTitle(const QString &executablePath) {
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    // Cut at the first full stop, so a name that begins with one, as ".decibrix", gives an empty
    // title.
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

void reportHandlerError(const QString &message) {
    const QString title = applicationTitle(QCoreApplication::applicationFilePath());
    if (errorBoxHook) {
        errorBoxHook(title, message);
        return;
    }
    // Modal over the active window, or without a parent when no window is active.
    QMessageBox::critical(QApplication::activeWindow(), title, message);
}

} // namespace app
