/*
 * Runs the controller against the session's real Secret Service: it seeds two accounts, lets the
 * controller restore one, then forgets the other and logs out. The keyring text is read back at
 * the end, because a token could linger there although the controller no longer lists it. The fake
 * service has to know both tokens first, or the restore would fail.
 */
#include "app/controller/controller_fixture.h"
#include "core/platform/keychain_secure_storage.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

using namespace ControllerTest;

namespace {

// Filed apart from the client's own entries, so a run never touches a real install's.
const QString testService = QStringLiteral("kelvu_client_tests");

} // namespace

// Forgetting an account and logging out of another on the real keyring: what is stored afterwards holds
// neither token.
class TestAccountKeyring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "no D-Bus session bus; run the tests through scripts/test");
        QVERIFY2(bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")),
                 "no Secret Service on the session bus; run the tests through scripts/test");
        installTokenCheck(KelvuTest::api());
    }
    void cleanupTestCase()
    {
        // Runs after the test function even if that stopped at a failed check, so the entry is not
        // left in the keyring.
        KeychainSecureStorage storage(testService);
        KELVU_AWAIT(storage.remove(SessionStore::accountsKey));
    }

    void forgottenAndLoggedOutTokensLeaveTheKeyring()
    {
        resetServices();
        // The time in the tokens keeps them apart from those of an earlier run.
        const QString forgotten = QStringLiteral("kv.forget.%1").arg(QDateTime::currentMSecsSinceEpoch());
        const QString current = QStringLiteral("kv.logout.%1").arg(QDateTime::currentMSecsSinceEpoch());
        tokens().accept(current, 21);
        tokens().accept(forgotten, 22);

        KeychainSecureStorage storage(testService);
        {
            // Seeding through its own storage object means the controller can learn of the
            // accounts only from the keyring.
            KeychainSecureStorage seeding(testService);
            SessionStore seed(seeding);
            KELVU_AWAIT(seed.writeAccounts({savedAccount(current, 21, at(14)), savedAccount(forgotten, 22, at(12))}));
        }
        KelvuApiClient client;
        ManualClock clock{at(15).toMSecsSinceEpoch()};
        AppController::Dependencies dependencies;
        dependencies.client = &client;
        dependencies.secureStorage = &storage;
        dependencies.clock = &clock;
        AppController controller(dependencies);
        KELVU_AWAIT(controller.initialize());
        QCOMPARE(controller.session()->accessToken, current);

        // The other account goes first; were it still saved, logging out could sign it in and
        // signedIn() would stay true.
        KELVU_AWAIT(controller.removeSavedAccount(controller.savedAccounts().at(1)));
        KELVU_AWAIT(controller.logoutCurrent());
        QVERIFY(!controller.signedIn());

        KeychainSecureStorage fresh(testService);
        const std::optional<QString> stored = KELVU_AWAIT(fresh.read(SessionStore::accountsKey));
        // The key itself outlives both removals, holding a text that parses to an empty list.
        QVERIFY(stored);
        QVERIFY(!stored->contains(forgotten));
        QVERIFY(!stored->contains(current));
        QCOMPARE(SessionStore::accountsFromText(*stored), QList<StoredAccount>());
        client.abortPending();
    }
};

KELVU_TEST_MAIN(TestAccountKeyring)
#include "tst_account_keyring.moc"
