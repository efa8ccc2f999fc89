#pragma once

#include "app/app_controller.h"
#include "core/common/clock.h"
#include "core/network/kelvu_api_client.h"
#include "fake_service/fake_service.h"
#include "features/auth/session_store.h"
#include "support/await_task.h"
#include "support/fakes/memory_secure_storage.h"
#include "support/test_main.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QTime>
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

// A controller over the fake service, an in-memory secure store and a clock that stands still.
struct Fixture
{
    KelvuApiClient client;
    MemorySecureStorage storage;
    ManualClock clock{at(15).toMSecsSinceEpoch()};
    std::unique_ptr<AppController> controller;

    Fixture()
    {
        AppController::Dependencies dependencies;
        dependencies.client = &client;
        dependencies.secureStorage = &storage;
        dependencies.clock = &clock;
        controller = std::make_unique<AppController>(dependencies);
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
};

} // namespace ControllerTest
