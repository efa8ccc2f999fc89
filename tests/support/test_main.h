#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtTest>

class FakeService;

// QFINDTESTDATA as it would be without the shared precompiled header: that header read QtTest before the
// folder's source directory was defined, so its QFINDTESTDATA never looks there and finds a file only
// where the compiler's file name happens to lead.
#define KELVU_FINDTESTDATA(path)                                                                          \
    QTest::qFindTestData(QStringLiteral(path), __FILE__, __LINE__, QT_TESTCASE_BUILDDIR, QT_TESTCASE_SOURCEDIR)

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

// The suites of one test folder share a program whose main runs the suite named by its first argument.
using SuiteRun = int (*)(int &argc, char **argv);
bool registerSuite(const char *name, SuiteRun run);

template <typename ApplicationType, typename TestObject>
int runSuite(int &argc, char **argv)
{
    prepareEnvironment();
    ApplicationType app(argc, argv);
    prepareApplication();
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace KelvuTest

// The build names the suite (KELVU_SUITE_NAME) of every file with one of these lines, whose suites then share
// their folder's program. The source path is set here so that it is the test file's. The name is read where
// the line is, not here: this header is also part of the tests' precompiled header.
#define KELVU_TEST_MAIN_IMPL(ApplicationType, TestObject)                                                    \
    [[maybe_unused]] static const bool kelvuSuiteRegistered =                                                 \
        KelvuTest::registerSuite(KELVU_SUITE_NAME, [](int &argc, char **argv) {                               \
            QTEST_SET_MAIN_SOURCE_PATH                                                                        \
            return KelvuTest::runSuite<ApplicationType, TestObject>(argc, argv);                              \
        });

// For tests without windows.
#define KELVU_TEST_MAIN(TestObject) KELVU_TEST_MAIN_IMPL(QCoreApplication, TestObject)
// For tests that need a GUI application (images, fonts, windows).
#define KELVU_GUI_TEST_MAIN(TestObject) KELVU_TEST_MAIN_IMPL(QGuiApplication, TestObject)
