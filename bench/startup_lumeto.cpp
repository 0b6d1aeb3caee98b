// SPDX-License-Identifier: MIT
// Start-up of the real program: the entry routine's steps, then out after the first frame.
#include "bench/FirstFrame.h"
#include "qt/UiStyle.h"
#include "qt/QtForm1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    lumeto::ApplyAppStyle(app);
    lumeto::QtForm1 form;
    QuitAfterFirstPaint quit;
    form.installEventFilter(&quit);
    form.show();
    return app.exec();
}
