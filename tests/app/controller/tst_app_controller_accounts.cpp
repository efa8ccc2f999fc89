/*
 * Drives an AppController through its account life: migration, restore, switch, removal, logout,
 * login and refresh, plus the tab requests and the start of the home. A test typically seeds the
 * stored accounts, says in the shared tokens() table which tokens the fake service accepts, starts
 * the controller and then runs one operation. It compares the session, the client's token, the
 * saved list in memory, the stored list and the number of change signals. The services and the
 * table outlive a test, so they are emptied before each one. Spies and request counts begin after
 * the start wherever only the operation itself is to be counted.
 */
#include "app/controller/controller_fixture.h"
#include "core/config/user_preferences.h"

#include <QSignalSpy>

using namespace ControllerTest;

// Lets login_data carry whole FakeReply values in a test column.
Q_DECLARE_METATYPE(FakeReply)

namespace {

const QString loginPath = QStringLiteral("/v1/auth/login");
const QString sendCodePath = QStringLiteral("/v1/auth/send_login_code");
const QString recommendPath = QStringLiteral("/v1/recommend/get");

// "A@12:00 B@10:00 C": the tokens A, B and C of the members 1, 2 and 3 (by letter), last used at those times
// of the test day, C never.
QList<StoredAccount> accounts(const QString &entries)
{
    QList<StoredAccount> list;
    for (const QString &entry : entries.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // "A@12:00" splits into the token A and the time 12:00. "C" has no second section, so its
        // time is empty and lastUse stays unset.
        const QString token = entry.section(QLatin1Char('@'), 0, 0);
        const QString time = entry.section(QLatin1Char('@'), 1, 1);
        std::optional<QDateTime> lastUse;
        if (!time.isEmpty())
            lastUse = at(time.section(QLatin1Char(':'), 0, 0).toInt(), time.section(QLatin1Char(':'), 1, 1).toInt());
        // Only the first letter decides the member: A gives 1, B gives 2. An entry therefore has
        // to begin with a token, or there is no character to read.
        list.append(savedAccount(token, token.at(0).unicode() - 'A' + 1, lastUse));
    }
    return list;
}

QStringList words(const QString &text)
{
    // Skipping empty parts turns an empty column into an empty list and not a list holding one
    // empty string, so it compares equal to the tokens of no accounts.
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Every listed token is accepted for its member (by letter), under a name the saved accounts do not carry.
void acceptTokens(const QString &list)
{
    // A name starting with 新名字 in a result shows that it came from a token check, while 会员
    // followed by the id shows that it came from the seeded list.
    for (const QString &token : words(list))
        tokens().accept(token, token.at(0).unicode() - 'A' + 1, QStringLiteral("新名字") + token);
}

// Gives the first entry with the token, or null when there is none. The pointer aims into the list
// passed in, so it is good only while that list lives unchanged.
const StoredAccount *findAccount(const QList<StoredAccount> &list, const QString &token)
{
    for (const StoredAccount &account : list) {
        if (account.accessToken == token)
            return &account;
    }
    return nullptr;
}

// The reply holds a token and nothing about the member, so the id and name have to come from a
// token check. That is why the login test also enters the new token in the table.
FakeReply loginReply(const QString &token)
{
    Json data = Json::object();
    data["access_token"] = JsonText::toStd(token);
    return FakeReply::envelope(data);
}

// The cards differ in nothing but their id, which is enough for a test that counts the home items.
FakeReply cardsReply(std::initializer_list<int> ids)
{
    Json list = Json::array();
    for (const int id : ids) {
        Json card = Json::object();
        card["id"] = id;
        card["type"] = 1;
        card["title"] = "推荐";
        list.push_back(card);
    }
    Json data = Json::object();
    data["list"] = list;
    return FakeReply::envelope(data);
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name with _data adds, and QFETCH
// reads the columns of the current row by name.
class TestAppControllerAccounts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The handler looks into tokens() when a request arrives, so one installation serves all tests
    // and a change of the table takes effect at the next check.
    void initTestCase() { installTokenCheck(KelvuTest::api()); }
    // Runs before each data row as well, so no row sees the tokens, requests or stored files of
    // the row before.
    void init() { resetServices(); }

    // The first start after the single-token version: the legacy token is migrated once, deleted only when
    // the service refused it, and kept when the check could not be made or the migrated list not written.
    void legacyMigration_data()
    {
        QTest::addColumn<QString>("legacyToken");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("failWrites");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("legacyKept");

        QTest::newRow("accepted") << "legacy" << "accepted" << false << true << true << false;
        QTest::newRow("refused") << "legacy" << "refused" << false << false << false << false;
        QTest::newRow("unreachable") << "legacy" << "unreachable" << false << false << false << true;
        // The member is signed in although nothing was written. The legacy token must then stay,
        // as it is the one copy left in the storage for a later start.
        QTest::newRow("write failure") << "legacy" << "accepted" << true << true << false << true;
        // The table accepts even the empty token in this row, so staying signed out shows that no
        // check was made for it. Its key is left in place.
        QTest::newRow("empty legacy token") << "" << "accepted" << false << false << false << true;
    }
    void legacyMigration()
    {
        QFETCH(QString, legacyToken);
        QFETCH(QString, outcome);
        QFETCH(bool, failWrites);
        QFETCH(bool, signedIn);
        QFETCH(bool, written);
        QFETCH(bool, legacyKept);

        Fixture f;
        f.storage.values.insert(SessionStore::legacyTokenKey, legacyToken);
        // A refused token needs no branch: one that is neither listed nor down gets a 401 from the
        // table.
        if (outcome == u"accepted")
            tokens().accept(legacyToken, 10001);
        else if (outcome == u"unreachable")
            tokens().down.insert(legacyToken);
        f.storage.failWrites = failWrites;
        // The spy is set up before the start so that it also counts the signals sent while the
        // start runs.
        QSignalSpy changed(f.controller.get(), &AppController::changed);

        f.initialize();

        // Exactly one check for a token with text, none for an empty one.
        QCOMPARE(checkedTokens(KelvuTest::api()), legacyToken.isEmpty() ? QStringList() : QStringList{legacyToken});
        QCOMPARE(f.controller->signedIn(), signedIn);
        QCOMPARE(f.client.accessToken(), signedIn ? legacyToken : QString());
        // The migrated account is held even when writing it failed.
        QCOMPARE(f.controller->savedAccounts().size(), signedIn ? 1 : 0);
        if (signedIn) {
            const StoredAccount &account = f.controller->savedAccounts().constFirst();
            QCOMPARE(account.accessToken, legacyToken);
            QCOMPARE(account.userId, std::optional<qint64>(10001));
            // 15:00 is the fixture's standing clock: the migration counts as a use, whereas a
            // restore from the saved list keeps the stored times.
            QCOMPARE(account.lastUsedAt, std::optional<QDateTime>(at(15)));
            // The key is made from the member id 10001, not from the token.
            QCOMPARE(f.controller->activeAccountKey(), std::optional<QString>(QStringLiteral("u10001")));
        }
        QCOMPARE(f.storage.values.contains(SessionStore::accountsKey), written);
        if (written)
            QCOMPARE(f.storedAccounts(), f.controller->savedAccounts());
        QCOMPARE(f.storage.values.contains(SessionStore::legacyTokenKey), legacyKept);
        // Once after the layout, once after the restore however it ended, twice for each of the three lists.
        QCOMPARE(changed.size(), 8);
    }

    // The restore at start tries the saved accounts most recently used first and keeps the first accepted.
    void restoreOrder_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("accepted");
        QTest::addColumn<QString>("unreachable");
        QTest::addColumn<QString>("tried");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("expired");
        QTest::addColumn<QString>("written");

        // A at 12:00 is asked first and refused, which marks it expired; B is accepted, so C is
        // never asked. C has no time and comes last in the written list.
        QTest::newRow("most recent refused, older accepted")
            << "B@10:00 A@12:00 C" << "B" << "" << "A B" << "B" << "A" << "A B C";
        // B stands before A in the storage and both were used at 10:00, so B is asked first. A
        // sort that did not keep the order of equals could fail this row.
        QTest::newRow("equal times keep their stored order")
            << "B@10:00 A@10:00 C" << "A" << "" << "B A" << "A" << "B" << "B A C";
        // C is stored first but was never used, so A at 09:00 goes before it.
        QTest::newRow("never used sorts after every time") << "C A@09:00" << "C" << "" << "A C" << "C" << "A"
                                                           << "A C";
        // Both refusals mark their accounts expired, yet neither account leaves the list. The
        // empty last column means that no write takes place.
        QTest::newRow("none accepted, nothing written") << "A@12:00 B@10:00" << "" << "" << "A B" << "" << "A B"
                                                        << "";
    }
    void restoreOrder()
    {
        QFETCH(QString, stored);
        QFETCH(QString, accepted);
        QFETCH(QString, unreachable);
        QFETCH(QString, tried);
        QFETCH(QString, session);
        QFETCH(QString, expired);
        QFETCH(QString, written);

        Fixture f;
        const QList<StoredAccount> seeded = accounts(stored);
        f.seedAccounts(seeded);
        acceptTokens(accepted);
        for (const QString &token : words(unreachable))
            tokens().down.insert(token);

        f.initialize();

        QCOMPARE(checkedTokens(KelvuTest::api()), words(tried));
        QCOMPARE(f.client.accessToken(), session);
        // No session reads as an empty token, matching the empty session column of the row where
        // none is accepted.
        QCOMPARE(f.controller->session() ? f.controller->session()->accessToken : QString(), session);
        // Goes over the accounts not expected to be expired too: one that was never asked, like C
        // in the first row, must not carry the mark.
        for (const StoredAccount &account : seeded)
            QCOMPARE(f.controller->isAccountExpired(account), words(expired).contains(account.accessToken));
        // Sorted, and neither refreshed from the session nor marked as used now.
        QStringList order = words(written);
        // Without a write there is no expected order in the last column; all accounts were then
        // tried, so the order of the tries serves instead.
        if (order.isEmpty())
            order = words(tried);
        QCOMPARE(tokensOf(f.controller->savedAccounts()), order);
        for (const StoredAccount &account : f.controller->savedAccounts())
            QCOMPARE(account, *findAccount(seeded, account.accessToken));
        // Seeding puts its text straight into the map of the storage and is not counted, so one
        // write here is the restore's own.
        QCOMPARE(f.accountWrites(), written.isEmpty() ? 0 : 1);
        if (!written.isEmpty())
            QCOMPARE(f.storedAccounts(), f.controller->savedAccounts());
    }

    // A check that cannot reach the service says nothing of the token: that account stays the member as it was
    // saved, neither expired nor rewritten, and the older accounts are not tried (they would wait as long).
    void anUnreachableCheckKeepsTheSavedMember()
    {
        Fixture f;
        const QList<StoredAccount> seeded = accounts(QStringLiteral("A@12:00 B@10:00"));
        f.seedAccounts(seeded);
        // B would be accepted if it were asked, so a restore that went on after A would end signed
        // in as B and be noticed below.
        acceptTokens(QStringLiteral("B"));
        tokens().down.insert(QStringLiteral("A"));
        QSignalSpy changed(f.controller.get(), &AppController::changed);
        QStringList shownWhileChecking;
        // Notes at every change signal which account the controller shows as being restored. That
        // state is gone once the start has ended, so it has to be caught on the way.
        connect(f.controller.get(), &AppController::changed, this, [&] {
            if (f.controller->restoringAccounts() && f.controller->accountBeingRestored())
                shownWhileChecking.append(f.controller->accountBeingRestored()->accessToken);
        });

        f.initialize();

        QCOMPARE(checkedTokens(KelvuTest::api()), QStringList{QStringLiteral("A")});
        QVERIFY(shownWhileChecking.contains(QStringLiteral("A")));
        QVERIFY(!shownWhileChecking.contains(QStringLiteral("B")));
        QVERIFY(f.controller->signedIn());
        QCOMPARE(f.controller->session()->accessToken, QStringLiteral("A"));
        QCOMPARE(f.controller->session()->userId, std::optional<qint64>(1));
        // This is the name from the seeded entry, as no reply brought another.
        QCOMPARE(f.controller->session()->name, QStringLiteral("会员1"));
        QCOMPARE(f.client.accessToken(), QStringLiteral("A"));
        QCOMPARE(f.controller->activeAccountKey(), std::optional<QString>(seeded.constFirst().key()));
        QVERIFY(!f.controller->restoringAccounts());
        QVERIFY(!f.controller->accountBeingRestored());
        for (const StoredAccount &account : seeded)
            QVERIFY(!f.controller->isAccountExpired(account));
        // Equal to the seeded list in order and in every field, the time of last use included.
        QCOMPARE(f.controller->savedAccounts(), seeded);
        QCOMPARE(f.accountWrites(), 0);
        QVERIFY(!changed.isEmpty());
    }

    void switchToAccount_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("targetState");
        QTest::addColumn<QVariant>("result"); // null: none
        QTest::addColumn<QString>("session");
        QTest::addColumn<bool>("targetExpired");
        QTest::addColumn<int>("checks");
        QTest::addColumn<int>("notifications");

        // Choosing the account already in use succeeds without a message, a check or a signal.
        QTest::newRow("the active account") << "A" << "accepted" << QVariant() << "A" << false << 0 << 0;
        // A null result means success. One check is enough to move the session to B.
        QTest::newRow("another member") << "B" << "accepted" << QVariant() << "B" << false << 1 << 3;
        // The message is the controller's own, not the text of the service's 401 reply. The target
        // is marked expired and the session stays with A.
        QTest::newRow("refused") << "B" << "refused" << QVariant(QStringLiteral("该账号的登录状态已失效，请重新登录"))
                                 << "A" << true << 1 << 2;
        // Here the text of the 503 reply is passed on as it came, and B is not marked expired,
        // since its token was never judged.
        QTest::newRow("service unreachable") << "B" << "unreachable" << QVariant(QStringLiteral("服务暂时不可用"))
                                             << "A" << false << 1 << 2;
    }
    void switchToAccount()
    {
        QFETCH(QString, target);
        QFETCH(QString, targetState);
        QFETCH(QVariant, result);
        QFETCH(QString, session);
        QFETCH(bool, targetExpired);
        QFETCH(int, checks);
        QFETCH(int, notifications);

        Fixture f;
        auto &api = KelvuTest::api();
        api.setReply(recommendPath, cardsReply({1, 2, 3}));
        f.seedAccounts(accounts(QStringLiteral("A@12:00 B@10:00")));
        // A is the most recent and accepted, so the start settles on it and B is first asked by
        // the switch.
        acceptTokens(QStringLiteral("A"));
        if (targetState == u"accepted")
            acceptTokens(QStringLiteral("B"));
        else if (targetState == u"unreachable")
            tokens().down.insert(QStringLiteral("B"));
        f.initialize();
        QCOMPARE(f.controller->homeItems().size(), 3);
        // Drops the requests of the start, so that the checks counted below belong to the switch
        // alone.
        api.clearRequests();
        // The successful restore has already written the list once, so later writes are compared
        // with this count and not with 0.
        const int writesBefore = f.accountWrites();
        QSignalSpy changed(f.controller.get(), &AppController::changed);

        // A copy, because the switch may change the saved list while the account is still needed
        // for the comparisons below.
        const StoredAccount account = *findAccount(f.controller->savedAccounts(), target);
        const std::optional<QString> message = KELVU_AWAIT(f.controller->switchToAccount(account));

        QCOMPARE(message ? QVariant(*message) : QVariant(), result);
        QCOMPARE(f.controller->session()->accessToken, session);
        QCOMPARE(f.client.accessToken(), session);
        QCOMPARE(f.controller->isAccountExpired(account), targetExpired);
        QCOMPARE(api.requestCount(userInfoPath), checks);
        QCOMPARE(changed.size(), notifications);
        QVERIFY(!f.controller->switchingAccount());
        // The lists shared by every member stay.
        QCOMPARE(f.controller->homeItems().size(), 3);
        // Only the switch to B that succeeds writes. B gets the clock's time and the name from the
        // check, but its place stays after A although it is now the latest used.
        if (session == u"B" && target == u"B") {
            QCOMPARE(tokensOf(f.controller->savedAccounts()), words(QStringLiteral("A B")));
            const StoredAccount *switched = findAccount(f.controller->savedAccounts(), QStringLiteral("B"));
            QCOMPARE(switched->lastUsedAt, std::optional<QDateTime>(at(15)));
            QCOMPARE(switched->name, QStringLiteral("新名字B"));
            QCOMPARE(f.storedAccounts(), f.controller->savedAccounts());
        } else {
            QCOMPARE(f.accountWrites(), writesBefore);
        }
    }

    void switchWhileSwitching()
    {
        Fixture f;
        auto &api = KelvuTest::api();
        f.seedAccounts(accounts(QStringLiteral("A@12:00 B@10:00 C@09:00")));
        acceptTokens(QStringLiteral("A B C"));
        f.initialize();
        api.clearRequests();
        // Held replies leave the first switch waiting in its token check, which gives the second
        // call something to run into.
        api.holdReplies(userInfoPath);

        auto first = f.controller->switchToAccount(f.controller->savedAccounts().at(1));
        // Waits until the check has reached the service; the state tested next is that of a switch
        // under way.
        QVERIFY(api.waitForRequests(userInfoPath, 1));
        QVERIFY(f.controller->switchingAccount());
        // The second call asks for C, ends at once with a message and sends no check of its own.
        const std::optional<QString> second =
            KELVU_AWAIT(f.controller->switchToAccount(f.controller->savedAccounts().at(2)));
        QCOMPARE(second, std::optional<QString>(QStringLiteral("正在切换账号，请稍候…")));
        QCOMPARE(api.requestCount(userInfoPath), 1);

        api.releaseAllHeld(userInfoPath);
        // No message means that the first switch went through. The client then holds B, so the
        // turned-down call for C has left no trace.
        QVERIFY(!KELVU_AWAIT(std::move(first)));
        QCOMPARE(f.client.accessToken(), QStringLiteral("B"));
        QVERIFY(!f.controller->switchingAccount());
    }

    void removeSavedAccount_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("notifications");

        // The account in use cannot be removed here: the list, the storage and the signal count
        // stay as they were.
        QTest::newRow("the active account") << "A" << "C A B C-old" << 0;
        // Entries are matched by member and not by token: removing C takes C-old along, since both
        // belong to member 3.
        QTest::newRow("every entry of another member") << "C" << "A B" << 1;
    }
    void removeSavedAccount()
    {
        QFETCH(QString, removed);
        QFETCH(QString, kept);
        QFETCH(int, notifications);

        Fixture f;
        // Two entries of member 3: the refused C, tried first, and an older one under another token.
        QList<StoredAccount> seeded = accounts(QStringLiteral("C@13:00 A@12:00 B@10:00"));
        seeded.append(savedAccount(QStringLiteral("C-old"), 3, at(8)));
        f.seedAccounts(seeded);
        // Neither entry of member 3 is accepted, so the start marks C expired and then settles on
        // A. C-old, the oldest, is not asked.
        acceptTokens(QStringLiteral("A B"));
        f.initialize();
        const StoredAccount account = *findAccount(f.controller->savedAccounts(), removed);
        // Makes sure that there is a mark to lose before the removal; otherwise the test for its
        // absence further down would prove nothing.
        QVERIFY(f.controller->isAccountExpired(*findAccount(seeded, QStringLiteral("C"))));
        const int writesBefore = f.accountWrites();
        QSignalSpy changed(f.controller.get(), &AppController::changed);

        KELVU_AWAIT(f.controller->removeSavedAccount(account));

        QCOMPARE(tokensOf(f.controller->savedAccounts()), words(kept));
        QCOMPARE(changed.size(), notifications);
        QCOMPARE(f.controller->session()->accessToken, QStringLiteral("A"));
        if (notifications) {
            // The expired mark goes together with the entry, so the same account saved again would
            // not begin as expired.
            QVERIFY(!f.controller->isAccountExpired(account));
            QCOMPARE(f.storedAccounts(), f.controller->savedAccounts());
        } else {
            QCOMPARE(f.accountWrites(), writesBefore);
        }
    }

    void logoutCurrent_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("acceptedLater");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("expired");

        // Logging out A drops its entry. B at 11:00 is tried next, refused and marked but kept,
        // then C at 10:00 is accepted and becomes the session.
        QTest::newRow("the older of two others is accepted")
            << "A@12:00 B@11:00 C@10:00" << "C" << "C" << "B C" << "B";
        // With nobody left to fall back on, the result, the session and both lists end up empty.
        QTest::newRow("no other account") << "A@12:00" << "" << "" << "" << "";
    }
    void logoutCurrent()
    {
        QFETCH(QString, stored);
        QFETCH(QString, acceptedLater);
        QFETCH(QString, result);
        QFETCH(QString, kept);
        QFETCH(QString, expired);

        Fixture f;
        const QList<StoredAccount> seeded = accounts(stored);
        f.seedAccounts(seeded);
        acceptTokens(QStringLiteral("A"));
        f.initialize();
        QCOMPARE(f.client.accessToken(), QStringLiteral("A"));
        // Accepted after the start, so it is the logout that first finds this token good.
        acceptTokens(acceptedLater);
        QSignalSpy changed(f.controller.get(), &AppController::changed);

        // The task gives the account that took over, or none when nobody is signed in afterwards.
        const std::optional<StoredAccount> best = KELVU_AWAIT(f.controller->logoutCurrent());

        QCOMPARE(best ? best->accessToken : QString(), result);
        QCOMPARE(f.controller->session() ? f.controller->session()->accessToken : QString(), result);
        QCOMPARE(f.client.accessToken(), result);
        QCOMPARE(tokensOf(f.controller->savedAccounts()), words(kept));
        QCOMPARE(tokensOf(f.storedAccounts()), words(kept));
        // With none kept, the next start asks the home before the storage answers.
        QCOMPARE(SessionStore(f.storage).heldNothing(), kept.isEmpty());
        // A is in the seeded list too: having logged out, it must not count as expired.
        for (const StoredAccount &account : seeded)
            QCOMPARE(f.controller->isAccountExpired(account), words(expired).contains(account.accessToken));
        // The account that takes over keeps its old time, 10:00 for C, whereas a switch chosen by
        // the user stamps the current one.
        if (best)
            QCOMPARE(best->lastUsedAt, findAccount(seeded, result)->lastUsedAt);
        // One signal covers the whole logout, even when it tries two accounts on the way.
        QCOMPARE(changed.size(), 1);
    }

    void sendLoginCode()
    {
        Fixture f;
        auto &api = KelvuTest::api();
        api.setReply(sendCodePath, FakeReply::envelope(Json(), 1, QStringLiteral("验证码已发送")));
        api.holdReplies(sendCodePath);
        QSignalSpy changed(f.controller.get(), &AppController::changed);

        // The spaces around the number are deliberate: the request below must carry it without
        // them.
        auto first = f.controller->sendLoginCode(QStringLiteral(" 13800000000 "));
        QVERIFY(api.waitForRequests(sendCodePath, 1));
        QVERIFY(f.controller->sendingLoginCode());
        // While the first request is held, a second call ends with a message, sends nothing and,
        // as the counts below show, adds no signal.
        QCOMPARE(KELVU_AWAIT(f.controller->sendLoginCode(QStringLiteral("13800000000"))),
                 std::optional<QString>(QStringLiteral("验证码正在发送，请稍候…")));
        QCOMPARE(api.requestCount(sendCodePath), 1);
        // The signal for the start of the sending; the second one follows when it ends.
        QCOMPARE(changed.size(), 1);

        api.releaseAllHeld(sendCodePath);
        QVERIFY(!KELVU_AWAIT(std::move(first)));
        QVERIFY(api.lastRequest(sendCodePath).jsonBody()->at("phone") == Json("13800000000"));
        QVERIFY(!f.controller->sendingLoginCode());
        QCOMPARE(changed.size(), 2);

        // Without this the next reply would be held as well, and the await below would wait for a
        // release that never comes.
        api.stopHolding(sendCodePath);
        api.setReply(sendCodePath, FakeReply::failure(400, QStringLiteral("手机号格式不正确")));
        // The text of the failed reply reaches the caller unchanged, and the sending state is
        // cleared after a failure too.
        QCOMPARE(KELVU_AWAIT(f.controller->sendLoginCode(QStringLiteral("1380"))),
                 std::optional<QString>(QStringLiteral("手机号格式不正确")));
        QVERIFY(!f.controller->sendingLoginCode());
    }

    // A login of a saved member replaces its entry in place; a new member is appended.
    void login_data()
    {
        QTest::addColumn<FakeReply>("loginReply");
        QTest::addColumn<QString>("newToken");
        QTest::addColumn<int>("member");
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("session");
        QTest::addColumn<bool>("failWrites");
        QTest::addColumn<bool>("failReadsAtStart");

        // The new token differs from the saved one, so the entry can only be found by member 2.
        // B-new takes the place of B.
        QTest::newRow("a saved member again") << loginReply(QStringLiteral("B-new")) << "B-new" << 2 << QVariant()
                                              << "A B-new" << "B-new" << false << false;
        // Member 3 has no entry yet, so C-new goes to the end of the list.
        QTest::newRow("a new member") << loginReply(QStringLiteral("C-new")) << "C-new" << 3 << QVariant()
                                      << "A B C-new" << "C-new" << false << false;
        // The write is swallowed; the list in memory keeps the new entry.
        QTest::newRow("a new member, the write fails") << loginReply(QStringLiteral("C-new")) << "C-new" << 3
                                                       << QVariant() << "A B C-new" << "C-new" << true << false;
        // The stored list was unreadable at start: the login must not write it over with the new entry alone.
        QTest::newRow("a saved member, the list unread at start")
            << loginReply(QStringLiteral("B-new")) << "B-new" << 2 << QVariant() << "A B-new" << "B-new" << false
            << true;
        // A and B can be in the result only if the stored list is read again after the start,
        // since the first read failed.
        QTest::newRow("a new member, the list unread at start")
            << loginReply(QStringLiteral("C-new")) << "C-new" << 3 << QVariant() << "A B C-new" << "C-new" << false
            << true;
        // Member 0 marks the row as a login that fails: no token is accepted for it, and the
        // session and the list stay with A and B.
        QTest::newRow("wrong password") << FakeReply::failure(1002, QStringLiteral("账号或密码错误")) << "" << 0
                                        << QVariant(QStringLiteral("账号或密码错误")) << "A B" << "A" << false
                                        << false;
    }
    void login()
    {
        QFETCH(FakeReply, loginReply);
        QFETCH(QString, newToken);
        QFETCH(int, member);
        QFETCH(QVariant, result);
        QFETCH(QString, saved);
        QFETCH(QString, session);
        QFETCH(bool, failWrites);
        QFETCH(bool, failReadsAtStart);

        Fixture f;
        auto &api = KelvuTest::api();
        f.seedAccounts(accounts(QStringLiteral("A@12:00 B@10:00")));
        acceptTokens(QStringLiteral("A"));
        // Reads fail during the start alone. They work again before the login, which can then
        // still find the stored accounts.
        f.storage.failReads = failReadsAtStart;
        f.initialize();
        f.storage.failReads = false;
        // Set after the start so that only writes made from here on fail, not the restore's own.
        f.storage.failWrites = failWrites;
        if (member)
            tokens().accept(newToken, member);
        api.setReply(loginPath, loginReply);
        QSignalSpy changed(f.controller.get(), &AppController::changed);

        const std::optional<QString> message =
            KELVU_AWAIT(f.controller->login(QStringLiteral("  someone "), QStringLiteral(" secret ")));

        QCOMPARE(message ? QVariant(*message) : QVariant(), result);
        // The account name is sent without its outer spaces but the password keeps them, as they
        // can be part of it. The order of the form fields is compared too.
        const QList<QPair<QString, QString>> fields = {{QStringLiteral("account"), QStringLiteral("someone")},
                                                       {QStringLiteral("password"), QStringLiteral(" secret ")}};
        QCOMPARE(api.lastRequest(loginPath).formFields(), fields);
        QCOMPARE(tokensOf(f.controller->savedAccounts()), words(saved));
        // When writing fails, the storage still holds the seeded A and B while the list in memory
        // already has the new entry.
        QCOMPARE(tokensOf(f.storedAccounts()), failWrites ? words(QStringLiteral("A B")) : words(saved));
        QCOMPARE(f.controller->session()->accessToken, session);
        QCOMPARE(f.client.accessToken(), session);
        if (member) {
            const StoredAccount *entry = findAccount(f.controller->savedAccounts(), newToken);
            QCOMPARE(entry->userId, std::optional<qint64>(member));
            // A login counts as a use and takes the time of the standing clock.
            QCOMPARE(entry->lastUsedAt, std::optional<QDateTime>(at(15)));
        }
        QVERIFY(!f.controller->loggingIn());
        // A login that succeeded loads the member's favourite folders too.
        QCOMPARE(changed.size(), member ? 4 : 2);
        // The folders are asked for once after a login that succeeded and not at all after a wrong
        // password.
        QCOMPARE(api.requestCount(QStringLiteral("/v1/favorite/get_favorite_list")), member ? 1 : 0);
    }

    // A refresh that the service does not confirm keeps the member signed in with the old token.
    void refreshSession_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("notifications");

        // The name is the one from the check at the start; the refusal neither replaces it nor
        // sends a signal.
        QTest::newRow("refused") << "refused" << "新名字A" << 0;
        QTest::newRow("unreachable") << "unreachable" << "新名字A" << 0;
        // A changed name is the one case here that tells the pages and writes the list.
        QTest::newRow("accepted with a new name") << "renamed" << "新昵称" << 1;
    }
    void refreshSession()
    {
        QFETCH(QString, state);
        QFETCH(QString, name);
        QFETCH(int, notifications);

        Fixture f;
        const QList<StoredAccount> seeded = accounts(QStringLiteral("A@12:00 B@10:00"));
        f.seedAccounts(seeded);
        acceptTokens(QStringLiteral("A"));
        f.initialize();
        // Takes back the acceptance the start needed. A is refused from now on unless one of the
        // branches below enters it again.
        tokens().clear();
        if (state == u"unreachable")
            tokens().down.insert(QStringLiteral("A"));
        else if (state == u"renamed")
            tokens().accept(QStringLiteral("A"), 1, QStringLiteral("新昵称"));
        const int writesBefore = f.accountWrites();
        QSignalSpy changed(f.controller.get(), &AppController::changed);

        KELVU_AWAIT(f.controller->refreshSession());

        QCOMPARE(f.controller->session()->accessToken, QStringLiteral("A"));
        QCOMPARE(f.controller->session()->name, name);
        QCOMPARE(f.client.accessToken(), QStringLiteral("A"));
        // Holds for the refused row too: unlike a restore or a switch, a refresh does not mark the
        // account expired.
        QVERIFY(!f.controller->isAccountExpired(seeded.at(0)));
        QCOMPARE(changed.size(), notifications);
        const StoredAccount &entry = f.controller->savedAccounts().at(0);
        if (notifications) {
            QCOMPARE(entry.name, name);
            // The name is updated but the time stays at 12:00, so a refresh is not counted as a
            // use.
            QCOMPARE(entry.lastUsedAt, std::optional<QDateTime>(at(12)));
            QCOMPARE(f.storedAccounts(), f.controller->savedAccounts());
        } else {
            // The saved entry still has the name 会员1 while the session shows 新名字A, because the
            // restore did not write the checked name back into the list.
            QCOMPARE(entry, seeded.at(0));
            QCOMPARE(f.accountWrites(), writesBefore);
        }
    }

    void messagesTabRequests()
    {
        Fixture f;
        AppController &controller = *f.controller;
        QSignalSpy homeTab(&controller, &AppController::homeTabChanged);
        QSignalSpy messageTab(&controller, &AppController::messageSubTabChanged);
        QSignalSpy notifyTab(&controller, &AppController::notifySubTabChanged);
        // Nothing has asked for a notification sub-tab yet, so there is no request to take.
        QVERIFY(!controller.consumeNotifySubTab());

        // The first number is the message sub-tab, the second the notification sub-tab; the home
        // tab moves to the messages by itself.
        controller.openMessagesTab(1, 2);
        QCOMPARE(controller.homeTab(), 2);
        QCOMPARE(controller.messageSubTab(), 1);
        QCOMPARE(controller.notifySubTab(), 2);
        // Taking the request also clears it, so the page acts on it once: the first call answers
        // true and the next one false.
        QVERIFY(controller.consumeNotifySubTab());
        QVERIFY(!controller.consumeNotifySubTab());

        // The same values again: no change to tell, but the page is asked once more.
        controller.openMessagesTab(1, 2);
        QCOMPARE(homeTab.size(), 1);
        QCOMPARE(messageTab.size(), 1);
        QCOMPARE(notifyTab.size(), 1);
        QVERIFY(controller.consumeNotifySubTab());

        // Without a second number no notification sub-tab is asked for. The message sub-tab goes
        // from 1 to 0, which makes its second signal.
        controller.openMessagesTab(0);
        QCOMPARE(messageTab.size(), 2);
        QVERIFY(!controller.consumeNotifySubTab());
    }

    // The home asks at once only when the storage held nothing at the last look, and always as the member
    // restored: a storage that holds a member after all has the home asked again as that member.
    void homeAtStart_data()
    {
        // Null means that no earlier start left a note, which is not the same as a note saying
        // false.
        QTest::addColumn<QVariant>("heldNothing");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("legacyToken");
        QTest::addColumn<bool>("asksAtOnce");
        QTest::addColumn<QStringList>("homeTokens");
        QTest::addColumn<bool>("heldNothingAfter");

        // A request without a member carries an empty token, so one empty string stands for one
        // such request.
        const QStringList anonymous{QString()};
        QTest::newRow("first start, nothing stored") << QVariant() << "" << "" << false << anonymous << true;
        // The early request turns out right, so the home is not asked a second time.
        QTest::newRow("nothing stored last time") << QVariant(true) << "" << "" << true << anonymous << true;
        QTest::newRow("member stored") << QVariant(false) << "A@12:00" << "" << false << QStringList{"A"} << false;
        QTest::newRow("first start, member stored") << QVariant() << "A@12:00" << "" << false << QStringList{"A"}
                                                    << false;
        // The note was out of date: the home is asked early without a member, then again as A once
        // the storage has answered.
        QTest::newRow("member stored by another program")
            << QVariant(true) << "A@12:00" << "" << true << QStringList{QString(), "A"} << false;
        QTest::newRow("earlier version's token") << QVariant() << "" << "L" << false << QStringList{"L"} << false;
    }
    void homeAtStart()
    {
        QFETCH(QVariant, heldNothing);
        QFETCH(QString, stored);
        QFETCH(QString, legacyToken);
        QFETCH(bool, asksAtOnce);
        QFETCH(QStringList, homeTokens);
        QFETCH(bool, heldNothingAfter);

        Fixture f;
        SessionStore store(f.storage);
        // A null column leaves the note unwritten, as on a first start.
        if (heldNothing.isValid())
            store.noteHeldNothing(heldNothing.toBool());
        // For an empty column this stores the text of an empty list, not a missing entry.
        f.seedAccounts(accounts(stored));
        // Takes A out of "A@12:00". An empty column gives an empty text, for which no token is
        // accepted.
        acceptTokens(stored.section(QLatin1Char('@'), 0, 0));
        if (!legacyToken.isEmpty()) {
            f.storage.values.insert(SessionStore::legacyTokenKey, legacyToken);
            tokens().accept(legacyToken, 10001);
        }
        // Keeps the storage from answering, so the moment before the start knows its member can be
        // looked at.
        f.storage.holdReads = true;

        QCoro::Task<> start = f.controller->initialize();
        QTRY_VERIFY2(!f.storage.readKeys.isEmpty(), "the start reads the secure storage");
        // The storage has been asked but has not answered, so a home already loading was asked on
        // the strength of the note alone.
        QCOMPARE(f.controller->homeModel()->loading(), asksAtOnce);
        // Has to come before the await, or the start would wait forever for the held reads.
        f.storage.releaseReads();
        KELVU_AWAIT(std::move(start));

        QStringList asked;
        for (const FakeRequest &request : KelvuTest::api().requestsTo(recommendPath))
            asked.append(QString::fromUtf8(request.header("authorization")));
        // Comparing whole lists checks the number of requests and their order as well as their
        // tokens.
        QCOMPARE(asked, homeTokens);
        // The start renews the note from what it found, and the next start goes by it.
        QCOMPARE(store.heldNothing(), heldNothingAfter);
    }

    void initializeReadsThePreferencesFirst()
    {
        UserPreferences::saveProfileEntryLayout(ProfileEntryLayout::Card);
        UserPreferences::saveLatestMarkedIds({QStringLiteral("video-1"), QStringLiteral("feed-2")});
        Fixture f;
        QSignalSpy changed(f.controller.get(), &AppController::changed);
        QList<ProfileEntryLayout> layoutAtFirstChange;
        // Records the layout at every signal, so that the first entry is what a page would see at
        // the first change.
        connect(f.controller.get(), &AppController::changed, this,
                [&] { layoutAtFirstChange.append(f.controller->profileEntryLayout()); });

        f.initialize();

        // The saved layout must be in place by the first signal; set later, it would let a page
        // show another layout first.
        QCOMPARE(layoutAtFirstChange.value(0), ProfileEntryLayout::Card);
        QCOMPARE(f.controller->latestMarkedIds(), QStringList({QStringLiteral("video-1"), QStringLiteral("feed-2")}));
        QCOMPARE(KelvuTest::api().requestCount(recommendPath), 1);
        QCOMPARE(KelvuTest::api().requestCount(QStringLiteral("/v1/category/all")), 1);
        QCOMPARE(KelvuTest::api().requestCount(QStringLiteral("/v1/user/level_section")), 1);
        // The same eight as in legacyMigration, though nobody is signed in: 1 for the layout, 1
        // for the restore and 2 for each of 3 lists.
        QCOMPARE(changed.size(), 8);

        changed.clear();
        // Card is already the layout, so nothing is signalled; the change to List sends one signal
        // and is saved.
        KELVU_AWAIT(f.controller->setProfileEntryLayout(ProfileEntryLayout::Card));
        QCOMPARE(changed.size(), 0);
        KELVU_AWAIT(f.controller->setProfileEntryLayout(ProfileEntryLayout::List));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(UserPreferences::loadProfileEntryLayout(), ProfileEntryLayout::List);
    }
};

KELVU_TEST_MAIN(TestAppControllerAccounts)
#include "tst_app_controller_accounts.moc"
