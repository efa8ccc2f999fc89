#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtTest>

class FakeService;

namespace KelvuTest {

// Pins the time zone to Asia/Shanghai and turns on QStandardPaths' test mode; call before the application.
void prepareEnvironment();
// Names the application as the host does, starts the two in-process fake services (the web interface and
// the latest-content service) and points the client's configuration at them.
void prepareApplication();

// The fake web interface and the fake latest-content service of this test run.
FakeService &api();
FakeService &latest();

// Removes everything the client wrote under the test-mode standard folders.
void clearStandardFolders();

// Where tests leave screenshots and other artifacts for a person to look at.
QString artifactsDir();

} // namespace KelvuTest

#define KELVU_TEST_MAIN_IMPL(ApplicationType, TestObject)                                                    \
    int main(int argc, char *argv[])                                                                          \
    {                                                                                                         \
        KelvuTest::prepareEnvironment();                                                                      \
        ApplicationType app(argc, argv);                                                                      \
        KelvuTest::prepareApplication();                                                                      \
        TestObject test;                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                            \
        return QTest::qExec(&test, argc, argv);                                                               \
    }

// For tests without windows.
#define KELVU_TEST_MAIN(TestObject) KELVU_TEST_MAIN_IMPL(QCoreApplication, TestObject)
// For tests that need a GUI application (images, fonts, windows).
#define KELVU_GUI_TEST_MAIN(TestObject) KELVU_TEST_MAIN_IMPL(QGuiApplication, TestObject)
