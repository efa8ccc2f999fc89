/*
 * Sets up the process a suite runs in: the time zone and test-mode folders first, then the
 * application's names, two fake services and the client configuration that points at them. The
 * services live in function-local statics that prepareApplication() fills, so api() and latest()
 * may be called only after it.
 */
#include "support/test_main.h"

#include "core/network/service_config.h"
#include "fake_service/fake_service.h"

#include <QDir>
#include <QStandardPaths>
#include <ctime>
#include <memory>

namespace KelvuTest {

namespace {
std::unique_ptr<FakeService> &apiInstance()
{
    static std::unique_ptr<FakeService> service;
    return service;
}

std::unique_ptr<FakeService> &latestInstance()
{
    static std::unique_ptr<FakeService> service;
    return service;
}
} // namespace

void prepareEnvironment()
{
    qputenv("TZ", "Asia/Shanghai");
    // The C library may already have read another zone; this makes it read TZ again.
    tzset();
    QStandardPaths::setTestModeEnabled(true);
}

void prepareApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("com.orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("kelvu_client"));

    apiInstance() = std::make_unique<FakeService>();
    latestInstance() = std::make_unique<FakeService>();
    if (!apiInstance()->start() || !latestInstance()->start())
        qFatal("the fake services could not listen on 127.0.0.1");

    // The addresses are taken once both services listen, and the variables set before
    // fromEnvironment() reads them. One service stands in for both the API and the CDN.
    const QByteArray apiBase = apiInstance()->baseUrl().toString().toUtf8();
    qputenv("KELVU_API_BASE", apiBase);
    qputenv("KELVU_CDN_BASE", apiBase);
    qputenv("KELVU_LATEST_BASE", latestInstance()->baseUrl().toString().toUtf8());
    ServiceConfig::setCurrent(ServiceConfig::fromEnvironment());
}

FakeService &api()
{
    return *apiInstance();
}

FakeService &latest()
{
    return *latestInstance();
}

void clearStandardFolders()
{
    // The App locations contain the organization and application names, so they lead to the
    // client's folders only after prepareApplication() has set these.
    const QList<QStandardPaths::StandardLocation> locations = {
        QStandardPaths::AppDataLocation,  QStandardPaths::AppLocalDataLocation, QStandardPaths::AppConfigLocation,
        QStandardPaths::CacheLocation,    QStandardPaths::GenericCacheLocation,  QStandardPaths::DocumentsLocation,
        QStandardPaths::PicturesLocation, QStandardPaths::MoviesLocation,
    };
    for (const QStandardPaths::StandardLocation location : locations) {
        const QString path = QStandardPaths::writableLocation(location);
        // Test mode keeps these under ~/.qttest; never remove a real user folder.
        if (!path.isEmpty() && path.contains(QStringLiteral(".qttest")))
            QDir(path).removeRecursively();
    }
}

QString artifactsDir()
{
    // Unset and empty count alike, and both fall back to the system's temporary directory.
    QString dir = qEnvironmentVariable("KELVU_ARTIFACTS_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("kelvu-artifacts"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace KelvuTest
