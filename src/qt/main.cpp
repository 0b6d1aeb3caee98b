// SPDX-License-Identifier: MIT
#include "qt/Program.h"
#include "qt/QtForm1.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    // Say what to do rather than let the toolkit abort with its own message.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !(platform && *platform)) {
        std::fputs("Lumeto is a desktop program and found no display (DISPLAY and WAYLAND_DISPLAY are "
                   "unset).\nStart it from a graphical session, or run it under a virtual display: "
                   "xvfb-run -a lumeto\n",
                   stderr);
        return 1;
    }
    // A Wayland client cannot place its own window, so the stored place would be lost there.
    // Where XWayland is at hand and the user chose no platform, go through X11 instead; the
    // toolkit falls back to Wayland when the X server cannot be reached.
    if (std::getenv("WAYLAND_DISPLAY") && std::getenv("DISPLAY") && *std::getenv("DISPLAY") && !(platform && *platform))
        setenv("QT_QPA_PLATFORM", "xcb;wayland", 1);
#endif
    QApplication app(argc, argv);
    // Lets the desktop match the window to its launcher and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(LUMETO_APP_ID));
    return lumeto::RunProgram(app, [] { return std::make_unique<lumeto::QtForm1>(); });
}
