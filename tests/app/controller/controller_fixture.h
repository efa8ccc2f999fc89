#pragma once

#include "app/controller/app_controller.h"
#include "core/common/clock.h"
#include "core/network/kelvu_api_client.h"
#include "core/notify/local_message_notifier.h"
#include "fake_service/fake_service.h"
#include "features/auth/session_store.h"
#include "support/await_task.h"
#include "support/fakes/memory_secure_storage.h"
#include "support/fakes/recording_notification_service.h"
#include "support/test_main.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QTime>
#include <chrono>
#include <memory>

namespace ControllerTest {

inline const QString userInfoPath = QStringLiteral("/v1/user/info");

// The token check of the fake service, answered from a table: a listed token belongs to its member, a token
// in down meets a busy service, any other token is refused.
struct TokenTable
{
    QHash<QString, qint64> members;
    QHash<qint64, QString> names;
    QSet<QString> down;

    void clear()
    {
        members.clear();
        names.clear();
        down.clear();
    }
    void accept(const QString &token, qint64 member, const QString &name = QString())
    {
        members.insert(token, member);
        names.insert(member, name.isEmpty() ? QStringLiteral("会员%1").arg(member) : name);
    }
};

inline TokenTable &tokens()
{
    static TokenTable table;
    return table;
}

inline void installTokenCheck(FakeService &api)
{
    api.route("GET", userInfoPath, [](const FakeRequest &request) {
        const QString token = QString::fromUtf8(request.header("authorization"));
        if (tokens().down.contains(token))
            return FakeReply::failure(503, QStringLiteral("服务暂时不可用"), 503);
        if (!tokens().members.contains(token))
            return FakeReply::failure(401, QStringLiteral("登录已失效，请重新登录"), 401);
        const qint64 id = tokens().members.value(token);
        Json user = Json::object();
        user["id"] = id;
        user["name"] = JsonText::toStd(tokens().names.value(id));
        Json data = Json::object();
        data["login"] = true;
        data["user"] = user;
        return FakeReply::envelope(data);
    });
}

// A time on the fixed test day, local time.
inline QDateTime at(int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 5, 6), QTime(hour, minute), Qt::LocalTime);
}

inline StoredAccount savedAccount(const QString &token, std::optional<qint64> member,
                                  std::optional<QDateTime> lastUse = std::nullopt)
{
    StoredAccount account;
    account.accessToken = token;
    account.userId = member;
    account.name = member ? QStringLiteral("会员%1").arg(*member) : StoredAccount::defaultName();
    account.lastUsedAt = lastUse;
    return account;
}

// The tokens of accounts, in order: what a comparison should show.
inline QStringList tokensOf(const QList<StoredAccount> &accounts)
{
    QStringList list;
    for (const StoredAccount &account : accounts)
        list.append(account.accessToken);
    return list;
}

// The tokens the service was asked to check, in order.
inline QStringList checkedTokens(const FakeService &api)
{
    QStringList list;
    for (const FakeRequest &request : api.requestsTo(userInfoPath))
        list.append(QString::fromUtf8(request.header("authorization")));
    return list;
}

// Between tests: no scripted reply, hold or recorded request in either service, no accepted token, nothing
// the client wrote.
inline void resetServices()
{
    KelvuTest::api().reset();
    KelvuTest::latest().reset();
    tokens().clear();
    KelvuTest::clearStandardFolders();
}

// The controller's timer intervals; long enough by default that no timer fires during a test.
struct Intervals
{
    std::chrono::milliseconds unreadPoll{30000};
    std::chrono::milliseconds autoSign{30000};
};

// A controller over the fake service, an in-memory secure store, a clock that stands still and a notifier
// whose notices are recorded.
struct Fixture
{
    KelvuApiClient client;
    MemorySecureStorage storage;
    ManualClock clock{at(15).toMSecsSinceEpoch()};
    RecordingNotificationService notices;
    LocalMessageNotifier notifier{&notices};
    std::unique_ptr<AppController> controller;

    explicit Fixture(Intervals intervals = {})
    {
        AppController::Dependencies dependencies;
        dependencies.client = &client;
        dependencies.secureStorage = &storage;
        dependencies.clock = &clock;
        dependencies.notifier = &notifier;
        dependencies.unreadPollInterval = intervals.unreadPoll;
        dependencies.autoSignInterval = intervals.autoSign;
        dependencies.videoUploadConfirmInterval = std::chrono::milliseconds(5);
        controller = std::make_unique<AppController>(dependencies);
    }
    // Background work still waiting for the web interface ends before the controller goes.
    ~Fixture()
    {
        client.abortPending();
        QCoreApplication::processEvents();
    }

    void seedAccounts(const QList<StoredAccount> &accounts)
    {
        storage.values.insert(SessionStore::accountsKey, SessionStore::accountsText(accounts));
    }
    QList<StoredAccount> storedAccounts() const
    {
        return SessionStore::accountsFromText(storage.values.value(SessionStore::accountsKey));
    }
    int accountWrites() const { return int(storage.writtenKeys.count(SessionStore::accountsKey)); }

    // Starts as the root view does and waits for the start to finish.
    void initialize() { KelvuTest::await(controller->initialize()); }

    // Two saved members: A (member 1), used last and so restored at start, and B (member 2), accepted too.
    static StoredAccount accountA() { return savedAccount(QStringLiteral("A"), 1, at(14)); }
    static StoredAccount accountB() { return savedAccount(QStringLiteral("B"), 2, at(13)); }
    void seedTwoMembers()
    {
        tokens().accept(QStringLiteral("A"), 1);
        tokens().accept(QStringLiteral("B"), 2);
        seedAccounts({accountA(), accountB()});
    }

    // Starts signed in as the member, the way a saved account is restored (needs installTokenCheck). Accounts
    // seeded before stay; the member's should then be the one used last.
    void signIn(const QString &token, qint64 member)
    {
        tokens().accept(token, member);
        if (!storage.values.contains(SessionStore::accountsKey))
            seedAccounts({savedAccount(token, member, at(14))});
        initialize();
    }
};

} // namespace ControllerTest
