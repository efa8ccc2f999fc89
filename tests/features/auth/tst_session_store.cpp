/*
 * Checks how saved accounts travel to and from secure storage as one JSON array under one key, how
 * an older single token is read and deleted under its own key, and how a StoredAccount gets its
 * identity key and takes over a session. The storage tests put raw text into a MemorySecureStorage
 * and compare the records a SessionStore reads, or write records and compare the raw text, which
 * pins the format from both sides. Each of them has its own storage; only defaultStorage() touches
 * the process-wide PlatformRegistry, which cleanup empties after every test.
 */
#include "core/platform/keychain_secure_storage.h"
#include "core/platform/platform_registry.h"
#include "features/auth/session_store.h"
#include "support/await_task.h"
#include "support/fakes/memory_secure_storage.h"
#include "support/test_main.h"

#include <QMetaProperty>

// Lets these types be columns of a data table, which QTest handles by metatype. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// JSON fixtures are written with single quotes.
QString q(const char *text)
{
    // Every single quote is replaced, so a fixture cannot have an apostrophe inside a value.
    return QString::fromUtf8(text).replace(u'\'', u'"');
}

// 2024-03-01 10:00:00 in Shanghai.
constexpr qint64 tenOClock = 1709258400000;

QString storedNames(const QList<StoredAccount> &accounts)
{
    // One string shows number and order of the records at once. No records give an empty string,
    // which the unreadable rows expect.
    QStringList names;
    for (const StoredAccount &account : accounts)
        names.append(account.name);
    return names.join(u',');
}

} // namespace

class TestSessionStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // defaultStorage() registers a local object. Without this the registry would go on naming it
    // after the test has returned.
    void cleanup() { PlatformRegistry::unregisterAll(); }

    // Whatever stands under the key, reading never fails for its content.
    void readsWhatIsStored_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("names");
        // The optional keeps "no entry under the key" apart from the next row's "an entry with
        // empty text"; both read as no accounts.
        QTest::newRow("nothing") << std::optional<QString>() << "";
        QTest::newRow("empty text") << std::optional<QString>(QString()) << "";
        // Cut off inside the first object: nothing is saved from the part before the break, not
        // even its name.
        QTest::newRow("malformed JSON") << std::optional<QString>(q("[{'name':'甲'")) << "";
        QTest::newRow("not an array") << std::optional<QString>(q("{'name':'甲'}")) << "";
        QTest::newRow("empty array") << std::optional<QString>(q("[]")) << "";
        // Two of the six elements are objects. The one inside the nested array is not looked for,
        // so x does not appear.
        QTest::newRow("elements that are not objects skipped")
            << std::optional<QString>(q("['甲',{'name':'乙'},42,null,[{'name':'x'}],{'name':'丙'}]")) << "乙,丙";
    }
    void readsWhatIsStored()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, names);

        MemorySecureStorage storage;
        if (stored)
            storage.values.insert(SessionStore::accountsKey, *stored);
        SessionStore store(storage);
        QCOMPARE(storedNames(KELVU_AWAIT(store.readAccounts())), names);
        // The key is spelled out instead of taken from accountsKey: changing the constant would
        // leave accounts already saved under the old key unread, and this line would show it.
        QCOMPARE(storage.readKeys, QStringList{QStringLiteral("kelvu.community.saved_accounts.v1")});
    }

    void readsFields_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<std::optional<qint64>>("userId");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDateTime>("lastUsedAt"); // invalid: none

        const std::optional<qint64> none;
        const QDateTime never;
        const QDateTime ten = QDateTime::fromMSecsSinceEpoch(tenOClock, Qt::LocalTime);
        QTest::newRow("user id as text") << q("{'user_id':'123'}") << std::optional<qint64>(123) << "" << "已登录用户"
                                         << never;
        // The fraction is cut off, not rounded: 123.9 gives 123.
        QTest::newRow("user id real") << q("{'user_id':123.9}") << std::optional<qint64>(123) << "" << "已登录用户"
                                      << never;
        QTest::newRow("user id not a number") << q("{'user_id':'abc'}") << none << "" << "已登录用户" << never;
        QTest::newRow("null fields take defaults")
            << q("{'access_token':null,'name':null,'user_id':null}") << none << "" << "已登录用户" << never;
        // A name that is present but empty stays empty; the default name stands in only for a
        // missing or null one. The number 12345 becomes the token's text.
        QTest::newRow("token written as text") << q("{'access_token':12345,'name':''}") << none << "12345" << ""
                                               << never;
        QTest::newRow("last use in milliseconds")
            << q("{'access_token':'t','name':'甲','last_used_at':1709258400000}") << none << "t" << "甲" << ten;
        // Text is not taken for a time, although the same form is taken for a user id in the first
        // row.
        QTest::newRow("last use as text is none")
            << q("{'last_used_at':'1709258400000'}") << none << "" << "已登录用户" << never;
        // Only the time is dropped; the record itself is still read.
        QTest::newRow("last use past the representable range")
            << q("{'last_used_at':9e15}") << none << "" << "已登录用户" << never;
    }
    void readsFields()
    {
        QFETCH(QString, entry);
        QFETCH(std::optional<qint64>, userId);
        QFETCH(QString, token);
        QFETCH(QString, name);
        QFETCH(QDateTime, lastUsedAt);

        MemorySecureStorage storage;
        // Brackets make the entry an array of one, and the size check below must pass before
        // first() is used.
        storage.values.insert(SessionStore::accountsKey, u'[' + entry + u']');
        SessionStore store(storage);
        const QList<StoredAccount> accounts = KELVU_AWAIT(store.readAccounts());
        QCOMPARE(accounts.size(), 1);
        const StoredAccount &account = accounts.first();
        QCOMPARE(account.userId, userId);
        QCOMPARE(account.accessToken, token);
        QCOMPARE(account.name, name);
        // Presence is compared first, so the value is dereferenced only where both sides have one.
        QCOMPARE(account.lastUsedAt.has_value(), lastUsedAt.isValid());
        if (lastUsedAt.isValid())
            QCOMPARE(*account.lastUsedAt, lastUsedAt);
    }

    // The exact text under the exact key: keys in a fixed order, optional ones only when set.
    void writesExactText()
    {
        StoredAccount bare;
        bare.accessToken = QStringLiteral("tok-1");
        bare.name = QStringLiteral("林晓雨");
        // An empty avatar is still written, as 'avatar':'', while the user id, level and other
        // fields left unset here do not appear in the text at all.
        bare.avatar = QString();

        StoredAccount full;
        full.accessToken = QStringLiteral("tok-2");
        full.userId = 10002;
        full.name = QStringLiteral("陈浩然");
        full.avatar = QStringLiteral("https://cdn.example.com/a.png");
        full.levelId = 6;
        full.exp = 15620;
        full.nekoCoin = 20.5;
        // The extra 999 ms show that the time is not rounded to seconds: 1709258400999 is expected
        // in the text.
        full.lastUsedAt = QDateTime::fromMSecsSinceEpoch(tenOClock + 999, Qt::LocalTime);

        MemorySecureStorage storage;
        // Planted to show that writing the accounts leaves the old token's entry alone.
        storage.values.insert(SessionStore::legacyTokenKey, QStringLiteral("legacy"));
        SessionStore store(storage);
        KELVU_AWAIT(store.writeAccounts({bare, full}));

        QCOMPARE(storage.writtenKeys, QStringList{QStringLiteral("kelvu.community.saved_accounts.v1")});
        QCOMPARE(storage.values.value(SessionStore::accountsKey),
                 q("[{'access_token':'tok-1','name':'林晓雨','avatar':''},"
                   "{'access_token':'tok-2','user_id':10002,'name':'陈浩然','avatar':'https://cdn.example.com/a.png',"
                   "'level_id':6,'exp':15620,'neko_coin':20.5,'last_used_at':1709258400999}]"));
        QCOMPARE(storage.values.value(SessionStore::legacyTokenKey), QStringLiteral("legacy"));

        const QList<StoredAccount> back = KELVU_AWAIT(store.readAccounts());
        QCOMPARE(back.size(), 2);
        // Fields left out of the text must come back exactly as a new StoredAccount has them, or
        // the records would differ.
        QVERIFY(back.at(0) == bare);
        QVERIFY(back.at(1) == full);

        // An empty list is stored as an empty array; the entry is not removed.
        KELVU_AWAIT(store.writeAccounts({}));
        QCOMPARE(storage.values.value(SessionStore::accountsKey), QStringLiteral("[]"));
    }

    void legacyToken()
    {
        MemorySecureStorage storage;
        SessionStore store(storage);
        // With nothing stored, reading gives no value and deleting passes quietly, so a caller
        // need not look first.
        QCOMPARE(KELVU_AWAIT(store.readLegacyToken()), std::optional<QString>());
        KELVU_AWAIT(store.deleteLegacyToken());

        // Stored under the spelled-out key and later looked up by legacyTokenKey, which ties the
        // constant to this text.
        storage.values.insert(QStringLiteral("kelvu.community.access_token"), QStringLiteral("old-single-token"));
        storage.values.insert(SessionStore::accountsKey, QStringLiteral("[]"));
        QCOMPARE(KELVU_AWAIT(store.readLegacyToken()), std::optional<QString>(QStringLiteral("old-single-token")));
        KELVU_AWAIT(store.deleteLegacyToken());
        QVERIFY(!storage.values.contains(SessionStore::legacyTokenKey));
        QVERIFY(storage.values.contains(SessionStore::accountsKey));
    }

    // The controller decides what a failing store means, so every failure reaches it.
    void storageFailuresPassOn()
    {
        MemorySecureStorage storage;
        storage.values.insert(SessionStore::accountsKey, QStringLiteral("[]"));
        SessionStore store(storage);
        storage.failWrites = true;
        QVERIFY_THROWS_EXCEPTION(SecureStorageError, KelvuTest::await(store.writeAccounts({StoredAccount()})));
        // The failed write must leave the earlier value in place.
        QCOMPARE(storage.values.value(SessionStore::accountsKey), QStringLiteral("[]"));
        storage.failReads = true;
        QVERIFY_THROWS_EXCEPTION(SecureStorageError, KelvuTest::await(store.readAccounts()));
        // An empty optional would say that there is no old token, which is a different answer from
        // "could not be read", so this has to throw.
        QVERIFY_THROWS_EXCEPTION(SecureStorageError, KelvuTest::await(store.readLegacyToken()));
        storage.failRemoves = true;
        QVERIFY_THROWS_EXCEPTION(SecureStorageError, KelvuTest::await(store.deleteLegacyToken()));
    }

    void keyFor()
    {
        // Once there is a user id the token plays no part, so the key of an account survives a new
        // login with another token.
        QCOMPARE(StoredAccount::keyFor(42, QStringLiteral("a")), QStringLiteral("u42"));
        QCOMPARE(StoredAccount::keyFor(42, QStringLiteral("b")), QStringLiteral("u42"));
        // Without an id the key comes from the token: the same for the same token, different for
        // another, and without the token's text in it, since keys are also handed out in the login
        // sheet's rows.
        const QString first = StoredAccount::keyFor(std::nullopt, QStringLiteral("token-a"));
        const QString second = StoredAccount::keyFor(std::nullopt, QStringLiteral("token-b"));
        QVERIFY(first.startsWith(u't'));
        QVERIFY(first != second);
        QCOMPARE(StoredAccount::keyFor(std::nullopt, QStringLiteral("token-a")), first);
        QVERIFY(!first.contains(QStringLiteral("token-a")));

        StoredAccount account;
        account.accessToken = QStringLiteral("token-a");
        QCOMPARE(account.key(), first);
        // Gaining an id changes the key from the t form to u7, so a key taken earlier no longer
        // matches this record.
        account.userId = 7;
        QCOMPARE(account.key(), QStringLiteral("u7"));
    }

    void fromSession()
    {
        UserSession session;
        session.accessToken = QStringLiteral("tok");
        session.userId = 10003;
        session.name = QStringLiteral("周梦琪");
        session.avatarUrl = QStringLiteral("https://cdn.example.com/z.png");
        session.levelId = 2;
        session.exp = 310;
        session.nekoCoin = 12;
        // A fixed clock makes lastUsedAt predictable to the millisecond.
        const ManualClock clock(tenOClock);

        const StoredAccount account = StoredAccount::fromSession(session, clock);
        QCOMPARE(account.accessToken, session.accessToken);
        QCOMPARE(account.userId, session.userId);
        QCOMPARE(account.name, session.name);
        QCOMPARE(account.avatar, session.avatarUrl);
        QCOMPARE(account.levelId, session.levelId);
        QCOMPARE(account.exp, session.exp);
        QCOMPARE(account.nekoCoin, session.nekoCoin);
        QCOMPARE(account.lastUsedAt, std::optional<QDateTime>(QDateTime::fromMSecsSinceEpoch(tenOClock)));
        // QDateTime compares instants, so the line above would also accept a UTC value; the time
        // spec needs its own check.
        QCOMPARE(account.lastUsedAt->timeSpec(), Qt::LocalTime);
    }

    // QML reads the records, never the token.
    void tokenStaysInCpp()
    {
        // Counting from 0 covers inherited properties too, and ignoring case finds both token and
        // accessToken.
        for (const QMetaObject *meta : {&StoredAccount::staticMetaObject, &UserSession::staticMetaObject}) {
            for (int i = 0; i < meta->propertyCount(); ++i)
                QVERIFY2(!QString::fromLatin1(meta->property(i).name()).contains(QStringLiteral("oken"), Qt::CaseInsensitive),
                         meta->property(i).name());
        }
    }

    void defaultStorage()
    {
        // Nothing is registered at this point, so this is the fallback; it has to be checked
        // before the registration below.
        auto *keychain = qobject_cast<KeychainSecureStorage *>(&SessionStore::defaultStorage());
        QVERIFY(keychain);
        // Keychain entries are found by their service name, so another name would hide what is
        // already saved.
        QCOMPARE(keychain->service(), QStringLiteral("kelvu_client"));

        MemorySecureStorage registered;
        PlatformRegistry::registerService(SecureStorage::registryName, &registered);
        QCOMPARE(&SessionStore::defaultStorage(), &registered);
        // Built without an argument after the registration, so its write must land in the
        // registered storage.
        SessionStore store;
        KELVU_AWAIT(store.writeAccounts({}));
        QCOMPARE(registered.values.value(SessionStore::accountsKey), QStringLiteral("[]"));
    }
};

KELVU_TEST_MAIN(TestSessionStore)
#include "tst_session_store.moc"
