// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of bench_window's start-up on an X display: a Qt program that
// shows a main window of Decibrix's size with one label, and runs until it is
// ended.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Decibrix")));
    window.resize(980, 633);
    window.show();
    return app.exec();
}
