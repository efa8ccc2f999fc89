#include "core/network/kelvu_api_client.h"
#include "core/platform/keychain_secure_storage.h"
#include "fake_service/fake_service.h"
#include "features/auth/auth_repository.h"
#include "features/auth/session_store.h"
#include "support/await_task.h"
#include "support/test_main.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

void installAuthRoutes(FakeService &api);

namespace {

// Entries of these tests are filed apart from the client's own, so a run never touches a real install's.
const QString testService = QStringLiteral("kelvu_client_tests");

QString uniqueText(const char *prefix)
{
    return QString::fromLatin1(prefix) + QString::number(QRandomGenerator::global()->generate64(), 16);
}

// Every file under the folder that holds any of the texts, in UTF-8 or UTF-16.
QStringList filesHolding(const QString &folder, const QStringList &texts)
{
    QList<QByteArray> needles;
    for (const QString &text : texts) {
        needles.append(text.toUtf8());
        needles.append(QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
    }
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        for (const QByteArray &needle : needles) {
            if (content.contains(needle)) {
                found.append(file.fileName());
                break;
            }
        }
    }
    return found;
}

struct ProbeRun
{
    QString output;
    QString home;
};

} // namespace

class TestKeychainSecureStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        installAuthRoutes(KelvuTest::api());
        // The keyring daemon of the test session serves the Secret Service on the session bus; the test's
        // own home is not the daemon's, so the keyring reaches this process over D-Bus alone.
        const QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "no D-Bus session bus; run the tests through scripts/test");
        QVERIFY2(bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")),
                 "no Secret Service on the session bus; run the tests through scripts/test");
        removeTestEntries();
    }
    void cleanupTestCase() { removeTestEntries(); }
    void init() { KelvuTest::clearStandardFolders(); }

    void bothKeysRoundTrip()
    {
        KeychainSecureStorage storage(testService);
        SessionStore store(storage);

        StoredAccount account;
        account.accessToken = uniqueText("kv.round-trip.");
        account.userId = 10001;
        account.name = QStringLiteral("林晓雨");
        account.nekoCoin = 128.5;
        account.lastUsedAt = QDateTime::fromMSecsSinceEpoch(1709258400123, Qt::LocalTime);
        KELVU_AWAIT(store.writeAccounts({account}));

        // Read back through another handle: the value lives in the keyring, not in the object.
        KeychainSecureStorage other(testService);
        SessionStore reread(other);
        const QList<StoredAccount> back = KELVU_AWAIT(reread.readAccounts());
        QCOMPARE(back.size(), 1);
        QVERIFY(back.first() == account);

        const QString legacy = uniqueText("legacy.");
        KELVU_AWAIT(storage.write(SessionStore::legacyTokenKey, legacy));
        QCOMPARE(KELVU_AWAIT(reread.readLegacyToken()), std::optional<QString>(legacy));
        KELVU_AWAIT(reread.deleteLegacyToken());
        QCOMPARE(KELVU_AWAIT(store.readLegacyToken()), std::optional<QString>());
        // Deleting what is gone succeeds.
        KELVU_AWAIT(store.deleteLegacyToken());

        KELVU_AWAIT(storage.remove(SessionStore::accountsKey));
        QCOMPARE(KELVU_AWAIT(storage.read(SessionStore::accountsKey)), std::optional<QString>());
        QVERIFY(KELVU_AWAIT(store.readAccounts()).isEmpty());
    }

    // After a login is saved, neither the token nor the password is in any file of the test's home.
    void loginLeavesNoSecretInFiles()
    {
        const QString home = QDir::homePath();
        if (!home.contains(QStringLiteral("test-home")))
            QSKIP("searches the whole home folder; runs under ctest, which gives each test its own");

        KelvuApiClient client;
        AuthRepository auth(client);
        const QString password = QStringLiteral("haoran888");
        const UserSession session = KELVU_AWAIT(auth.login(QStringLiteral("chenhaoran"), password));
        KeychainSecureStorage storage(testService);
        SessionStore store(storage);
        KELVU_AWAIT(store.writeAccounts({StoredAccount::fromSession(session)}));
        KELVU_AWAIT(storage.write(SessionStore::legacyTokenKey, session.accessToken));

        // The secret is in the keyring...
        const QList<StoredAccount> saved = KELVU_AWAIT(store.readAccounts());
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().accessToken, session.accessToken);
        // ...and nowhere else.
        const QStringList holders = filesHolding(home, {session.accessToken, password});
        QVERIFY2(holders.isEmpty(), qPrintable(holders.join(u',')));

        removeTestEntries();
    }

    // Without a keyring every write fails and nothing lands in a settings file instead.
    void missingKeyringFailsWithoutPlaintext()
    {
        const QString secret = uniqueText("kv.no-keyring.");

        const ProbeRun reachable = runProbe(secret, false);
        QCOMPARE(reachable.output, QStringLiteral("written"));

        const ProbeRun missing = runProbe(secret, true);
        QCOMPARE(missing.output, QStringLiteral("failed"));
        const QStringList holders = filesHolding(missing.home, {secret});
        QVERIFY2(holders.isEmpty(), qPrintable(holders.join(u',')));
    }

private:
    void removeTestEntries()
    {
        KeychainSecureStorage storage(testService);
        KELVU_AWAIT(storage.remove(SessionStore::accountsKey));
        KELVU_AWAIT(storage.remove(SessionStore::legacyTokenKey));
    }

    // Runs the probe with a home of its own, on this session's bus or on a bus that does not exist.
    ProbeRun runProbe(const QString &secret, bool withoutBus)
    {
        m_homes.emplace_back(std::make_unique<QTemporaryDir>());
        const QString home = m_homes.back()->path();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                                 "KDE_FULL_SESSION"})
            environment.remove(QString::fromLatin1(name));
        if (withoutBus)
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                               QStringLiteral("unix:path=") + home + QStringLiteral("/no-bus"));

        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral(KELVU_KEYCHAIN_PROBE),
                    {testService, QStringLiteral("kelvu.tests.probe"), secret});
        if (!probe.waitForFinished(30000)) {
            probe.kill();
            probe.waitForFinished();
        }
        return {QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), home};
    }

    std::vector<std::unique_ptr<QTemporaryDir>> m_homes;
};

KELVU_TEST_MAIN(TestKeychainSecureStorage)
#include "tst_keychain_secure_storage.moc"
