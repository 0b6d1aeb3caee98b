// SPDX-License-Identifier: MIT
// The floor: what any Qt Widgets program of this size pays to show one window with one label.
#include "bench/FirstFrame.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(392, 248);
    QLabel label(QStringLiteral("951 kbps"), &window);
    label.move(72, 152);
    QuitAfterFirstPaint quit;
    window.installEventFilter(&quit);
    window.show();
    return app.exec();
}
