// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windowsystem.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace app {

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

QtMessageHandler g_previous = nullptr;
bool g_holding = false;
std::vector<HeldMessage> g_held;

void hold(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (type != QtFatalMsg) {
        g_held.push_back({type, QByteArray(context.category), text});
        return;
    }
    // The only fatal message while the application object is made is the
    // window system's; what Qt said before it belongs to it.
    std::fputs("decibrix: the window needs a display, and none could be opened; the commands "
               "budget, presets and chart need none (see 'decibrix --help')\n",
               stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

WindowSystemStart::WindowSystemStart() {
    g_held.clear();
    g_holding = true;
    g_previous = qInstallMessageHandler(hold);
}

WindowSystemStart::~WindowSystemStart() {
    started();
}

void WindowSystemStart::started() {
    if (!g_holding)
        return;
    g_holding = false;
    qInstallMessageHandler(g_previous);
    for (const HeldMessage &m : g_held) {
        const QMessageLogContext context(nullptr, 0, nullptr, m.category.constData());
        if (g_previous)
            g_previous(m.type, context, m.text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(m.type, context, m.text)));
    }
    g_held.clear();
}

} // namespace app
