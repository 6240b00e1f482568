#pragma once
// The window's controls, found by their names the way an automated client
// finds them: the window keeps them to itself.
#include "app/frmMain.h"

#include <QObject>
#include <QtGlobal>

template <typename T> T *control(const QObject &window, const char *name) {
    T *c = window.findChild<T *>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}
