// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An exception escaping a handler is shown in a critical message box titled
// with the application title, and the program goes on.
#include <QString>
#include <exception>
#include <functional>

namespace app {

// "decibrix.bin" -> "Decibrix": the file name without folder, cut at its first
// full stop, every letter after the first in lower case.
QString applicationTitle(const QString &executablePath);

// Shows the error box (or hands it to errorBoxHook when set, as tests do).
void reportHandlerError(const QString &message);
extern std::function<void(const QString &title, const QString &message)> errorBoxHook;

template <typename F> void runGuarded(F &&f) {
    try {
        f();
    } catch (const std::exception &e) {
        reportHandlerError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportHandlerError(QStringLiteral("Unexpected error"));
    }
}

} // namespace app
