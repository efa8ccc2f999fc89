// Writes one value to the system keyring the way the client does and reports how it went, so that a test
// can watch the keyring fail in a process of its own (another session bus, another home).
//   keychain_probe <service> <key> <value>
// Prints "written" or "failed" and removes what it wrote.
#include "core/platform/keychain_secure_storage.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTextStream>

namespace {
QCoro::Task<bool> writeAndRemove(QString service, QString key, QString value)
{
    KeychainSecureStorage storage(service);
    try {
        auto write = storage.write(key, value);
        co_await std::move(write);
    } catch (const SecureStorageError &) {
        co_return false;
    }
    auto remove = storage.remove(key);
    co_await std::move(remove);
    co_return true;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("com.orvane"));
    QCoreApplication::setApplicationName(QStringLiteral("kelvu_client"));
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;

    int exitCode = 3;
    auto run = [&]() -> QCoro::Task<> {
        auto probe = writeAndRemove(args.at(1), args.at(2), args.at(3));
        const bool written = co_await std::move(probe);
        QTextStream(stdout) << (written ? "written" : "failed") << Qt::endl;
        exitCode = 0;
        app.quit();
    };
    auto task = run();
    if (exitCode == 3)
        app.exec();
    return exitCode;
}
