/*
 * Runs two in-process HTTP servers for a demo, seeds them with routes and prints their base
 * addresses for whoever started the process. Both servers must be listening before
 * installDemoRoutes, because route installers put the base address, port included, into the seeded
 * links. Startup errors go to stderr and end the process with exit code 1; otherwise the event
 * loop serves requests until the process stops.
 */
#include "fake_service/fake_service.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

// The demo service: the web interface and the latest-content service with seeded data, on loopback.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption apiPort(QStringLiteral("port"), QStringLiteral("Port of the web interface (0: any)."),
                                     QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption latestPort(QStringLiteral("latest-port"),
                                        QStringLiteral("Port of the latest-content service (0: any)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption portsFile(QStringLiteral("ports-file"),
                                       QStringLiteral("Write the two base addresses to this file."),
                                       QStringLiteral("file"));
    const QCommandLineOption benchItems(QStringLiteral("bench-items"),
                                        QStringLiteral("Serve this many more items, in category 9900 (for benches)."),
                                        QStringLiteral("count"), QStringLiteral("0"));
    parser.addOptions({apiPort, latestPort, portsFile, benchItems});
    parser.process(app);

    FakeService api;
    FakeService latest;
    // Port 0 lets the system choose a free port, and text that is no number reads as 0 too.
    if (!api.start(quint16(parser.value(apiPort).toUInt())) || !latest.start(quint16(parser.value(latestPort).toUInt()))) {
        QTextStream(stderr) << "kelvu-fake-service: cannot listen on 127.0.0.1\n";
        return 1;
    }
    bool countRead = false;
    // toInt returns 0 for unreadable text as well, so countRead is what tells "abc" from a real
    // "0".
    const int extraItems = parser.value(benchItems).toInt(&countRead);
    if (!countRead || extraItems < 0) {
        QTextStream(stderr) << "kelvu-fake-service: --bench-items takes a count of 0 or more\n";
        return 1;
    }
    installDemoRoutes(api, latest, extraItems);

    const QString lines = QStringLiteral("KELVU_API_BASE=%1\nKELVU_LATEST_BASE=%2\n")
                              .arg(api.baseUrl().toString(), latest.baseUrl().toString());
    QTextStream(stdout) << lines;
    // Pushed out before exec() blocks, so a parent process reading a pipe learns the ports at
    // once.
    QTextStream(stdout).flush();
    if (parser.isSet(portsFile)) {
        QFile file(parser.value(portsFile));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(lines.toUtf8());
    }
    return app.exec();
}
