// Widget tests need one application object for the whole program. Without
// a platform named by the caller they run offscreen on one screen tall
// enough for the window at every zoom, so no display is needed; the
// screenshot tests name xcb and run under Xvfb.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" ZV_OFFSCREEN_CONFIG);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
