/*
 * Starts the real client as a child process on an X server and checks how its window appears,
 * closes and stays hidden when the root view fails. HostRun starts the program in a temporary home
 * and gathers the steps it traces on standard error, and XServer asks the display itself about the
 * window whose id the trace gives. One test follows a normal start up to a requested close, the
 * other feeds the program broken root modules. The steps are read in order, as the order is what
 * tells that nothing was shown too early.
 */
#include "fake_service/fake_service.h"
#include "host/root_type.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QProcess>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

constexpr int startLimitMs = 60000;

// The X server the program shows on, asked directly: where the window is and whether it is mapped, and the
// close a window manager would send.
class XServer
{
public:
    // With null arguments the server is taken from DISPLAY, which the started program inherits
    // too. xcb_connect() returns an object even when it fails, so connected() has to ask for the
    // error, and the destructor always has something to release.
    XServer() : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~XServer() { xcb_disconnect(m_connection); }

    bool connected() const { return !xcb_connection_has_error(m_connection); }

    std::optional<QRect> geometry(xcb_window_t window) const
    {
        // Replies from xcb are allocated with malloc, hence free as the deleter. A null reply
        // means the request failed, for instance because the window is gone.
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> size(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr), &std::free);
        if (!size)
            return std::nullopt;
        // A window's own x and y are relative to its parent, which may be a window manager's
        // frame. Translating its corner (0, 0) to the root window gives the place on the screen.
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> origin(
            xcb_translate_coordinates_reply(
                m_connection, xcb_translate_coordinates(m_connection, window, size->root, 0, 0), nullptr),
            &std::free);
        if (!origin)
            return std::nullopt;
        return QRect(origin->dst_x, origin->dst_y, size->width, size->height);
    }

    bool viewable(xcb_window_t window) const
    {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr),
            &std::free);
        // Viewable is more than mapped: the window's ancestors have to be mapped too.
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    void requestClose(xcb_window_t window) const
    {
        // Asks the program to close by itself, so its normal way out is tested, which killing the
        // client would skip. With an empty event mask the server delivers the message to the
        // client that created the window.
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("WM_PROTOCOLS");
        message.data.data32[0] = atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, false, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
        // Requests are buffered, and no reply is awaited here that would push them out.
        xcb_flush(m_connection);
    }

private:
    xcb_atom_t atom(const char *name) const
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, false, qstrlen(name), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    xcb_connection_t *m_connection;
};

// The program run with its window's steps on standard error, in a home of its own.
class HostRun
{
public:
    explicit HostRun(const QString &home, const QString &dataFolder = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home);
        // The standard folders and the module must come from the home and the program alone.
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "QML_IMPORT_PATH"})
            environment.remove(name);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("KELVU_HOST_TRACE", "1");
        // Left unset when no folder is given, so the program falls back on its own data.
        if (!dataFolder.isEmpty())
            environment.insert("KELVU_HOST_DATA_DIR", dataFolder);
        m_process.setProcessEnvironment(environment);
        // Connected before the start so that no early output is missed. The text grows only while
        // events are processed, so steps() shows what has been delivered so far.
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                         [this] { m_errors += m_process.readAllStandardError(); });
        m_process.start(QStringLiteral(KELVU_CLIENT_PROGRAM), {});
    }

    ~HostRun()
    {
        // A failed check leaves the test early, and the program must not go on running after it.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // The window's steps so far ("created visible=0 opacity=1 ..."), in order.
    QList<QByteArray> steps() const
    {
        QList<QByteArray> list;
        // Parsed afresh on each call. The prefix "kelvu-host: " is 12 characters long, which is
        // what mid(12) cuts off. Other lines are skipped here but stay in errors() for the failure
        // messages.
        for (const QByteArray &line : m_errors.split('\n')) {
            if (line.startsWith("kelvu-host: "))
                list.append(line.mid(12).trimmed());
        }
        return list;
    }

    std::optional<QByteArray> step(const QByteArray &name) const
    {
        // The space after the name keeps a step from matching a longer name that begins the same
        // way. The first match is returned.
        for (const QByteArray &line : steps()) {
            if (line.startsWith(name + ' '))
                return line;
        }
        return std::nullopt;
    }

    xcb_window_t window() const
    {
        // "window=" has 7 characters, and the decimal number after it ends at the next space:
        // "window=4194307 ..." gives 4194307. Without a "created" step the text is empty and the
        // result is XCB_WINDOW_NONE.
        const QByteArray created = step("created").value_or(QByteArray());
        const qsizetype at = created.indexOf("window=");
        return at < 0 ? xcb_window_t(XCB_WINDOW_NONE) : xcb_window_t(created.mid(at + 7).split(' ').first().toULongLong());
    }

    bool waitForFinished(int timeoutMs)
    {
        // Also true when the program has already ended, where QProcess's own waitForFinished()
        // would return false.
        return KelvuTest::waitUntil([this] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
    }

    QProcess &process() { return m_process; }
    const QByteArray &errors() const { return m_errors; }

private:
    QProcess m_process;
    QByteArray m_errors;
};

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is flushed and closed as it goes out of scope, so the content is on disk before the
    // program is started.
    file.write(content);
}

} // namespace

class TestHostSmoke : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here ends the whole run, so a missing display is reported once and not as a
        // long timeout in each test.
        QVERIFY2(XServer().connected(), "the host smoke test needs an X server (run it under xvfb-run)");
        installDemoRoutes(KelvuTest::api(), KelvuTest::latest());
    }

    void showsAfterTheFirstFrameAndEndsWhenClosed()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        HostRun run(home.path());
        // Ends on either outcome, so a program that quits early is reported at once and not after
        // the full limit. The check for "shown" below tells the two apart.
        const auto shownOrEnded = [&] { return run.step("shown") || run.process().state() == QProcess::NotRunning; };
        QVERIFY2(KelvuTest::waitUntil(shownOrEnded, startLimitMs), run.errors().constData());
        QVERIFY2(run.step("shown"), run.errors().constData());

        const QList<QByteArray> steps = run.steps();
        // The space after the 0 belongs to the test, here and in "opacity=0 " below: without it an
        // opacity of 0.5 would pass as 0.
        QVERIFY2(steps.first().startsWith("created visible=0 "), steps.first().constData());
        const qsizetype firstFrame = steps.indexOf(*run.step("first-frame"));
        const qsizetype shown = steps.indexOf(*run.step("shown"));
        QVERIFY(firstFrame >= 0 && shown > firstFrame);
        // Until its first frame the window is hidden or fully transparent.
        for (qsizetype i = 0; i < firstFrame; ++i)
            QVERIFY2(steps[i].contains("visible=0") || steps[i].contains("opacity=0 "), steps[i].constData());
        QVERIFY2(steps[shown].startsWith("shown visible=1 opacity=1 geometry=10,10 1280x720"),
                 steps[shown].constData());
        // The app names itself, but the window keeps the program's title.
        QVERIFY2(steps[shown].endsWith(" title=kelvu_client"), steps[shown].constData());

        const XServer server;
        const xcb_window_t window = run.window();
        QVERIFY(window != XCB_WINDOW_NONE);
        QVERIFY(server.viewable(window));
        // Confirms by the server's own account what the trace claimed, as the program could report
        // a geometry it never got.
        QCOMPARE(server.geometry(window), std::optional<QRect>(QRect(10, 10, 1280, 720)));

        // The preferences read at start create the folder named after the organisation and the application.
        QVERIFY2(QFileInfo(home.filePath(".local/share/com.orvane/kelvu_client")).isDir(), run.errors().constData());

        server.requestClose(window);
        QVERIFY2(run.waitForFinished(startLimitMs), run.errors().constData());
        QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process().exitCode(), 0);
        QVERIFY(run.step("closed"));
        // The very same "shown" line must occur once, so showing the window a second time in the
        // same state would fail.
        QCOMPARE(run.steps().count(run.step("shown").value_or(QByteArray())), 1);
    }

    void brokenRootViewEndsWithoutShowing_data()
    {
        QTest::addColumn<QString>("qmldir");
        QTest::addColumn<QByteArray>("rootSource");
        // The %1 is replaced by the root type's name from the host's header, so the module offers
        // the very type the program asks for.
        const QString module = QStringLiteral("module Kelvu\n%1 1.0 Root.qml\n").arg(QLatin1String(rootTypeName));
        QTest::newRow("module missing") << QString() << QByteArray();
        // Here the type is found but does not compile, as the property does not exist. In the row
        // below it loads, but a QtObject is not an item that a window can show.
        QTest::newRow("root type does not load")
            << module << QByteArray("import QtQuick\nItem { noSuchProperty: 1 }\n");
        QTest::newRow("root type is no item") << module << QByteArray("import QtQml\nQtObject {}\n");
    }

    void brokenRootViewEndsWithoutShowing()
    {
        QFETCH(QString, qmldir);
        QFETCH(QByteArray, rootSource);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString data = home.filePath("data");
        QVERIFY(QDir().mkpath(data));
        // For the "module missing" row nothing is written, so the data folder stays empty.
        if (!qmldir.isEmpty()) {
            writeFile(data + "/Kelvu/qmldir", qmldir.toUtf8());
            writeFile(data + "/Kelvu/Root.qml", rootSource);
        }

        HostRun run(home.path(), data);
        QVERIFY2(run.waitForFinished(startLimitMs), run.errors().constData());
        QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
        // A normal exit with code 1 shows that the failure was handled, where a crash would change
        // the exit status.
        QCOMPARE(run.process().exitCode(), 1);
        QVERIFY2(run.errors().contains("the root view could not be created"), run.errors().constData());
        // The window is created before the root view fails, so there is at least one step for the
        // loop below to check.
        QVERIFY(run.step("created"));
        for (const QByteArray &step : run.steps())
            QVERIFY2(!step.contains("visible=1"), step.constData());
    }
};

KELVU_TEST_MAIN(TestHostSmoke)
#include "tst_host_smoke.moc"
