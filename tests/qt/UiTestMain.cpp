// SPDX-License-Identifier: MIT
#include "qt/UiStyle.h"
#include "qt/UiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Runs the Qt tests in the application's own style, offscreen unless a platform is already set.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings a test writes never reach the real user's.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QDir(config.path()).absolutePath().toLocal8Bit());
    QApplication app(argc, argv);
    lumeto::ApplyAppStyle(app);
    ::testing::InitGoogleTest(&argc, argv);
    // Needs the application to exist, because the guard timer is made its child.
    lumeto::test::FailOnUnexpectedBoxes();
    return RUN_ALL_TESTS();
}
