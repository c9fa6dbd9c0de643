// Test main: one Qt application object for the whole binary, as widgets,
// timers and queued events need.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#ifdef ZEL7A_TEST_GUI
#include <QApplication>
using TestApp = QApplication;
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif

int main(int argc, char** argv) {
#ifdef ZEL7A_TEST_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    testing::InitGoogleMock(&argc, argv);
    TestApp app(argc, argv);
    return RUN_ALL_TESTS();
}
