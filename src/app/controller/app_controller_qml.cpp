#include "app/controller/app_controller.h"
#include "app/controller/qml_values.h"

#include <QMetaProperty>
#include <stdexcept>

namespace {

// What QML reads of a record: its properties, which leave the token out.
template<typename Gadget>
QVariantMap propertiesOf(const Gadget &gadget)
{
    QVariantMap map;
    const QMetaObject &meta = Gadget::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        map.insert(QString::fromLatin1(property.name()), property.readOnGadget(&gadget));
    }
    return map;
}

const auto messageValue = &QmlValues::optionalValue<QString>;

} // namespace

// ---- What QML reads ----

QVariant AppController::sessionValue() const
{
    return m_session ? QVariant(propertiesOf(*m_session)) : QVariant();
}

QVariantList AppController::savedAccountsValue() const
{
    QVariantList accounts;
    for (const StoredAccount &account : m_savedAccounts)
        accounts.append(propertiesOf(account));
    return accounts;
}

QStringList AppController::expiredAccountKeysValue() const
{
    QStringList keys(m_expiredAccountKeys.begin(), m_expiredAccountKeys.end());
    keys.sort();
    return keys;
}

QVariant AppController::shownCategoryIdValue() const
{
    return QmlValues::optionalValue(m_shownCategoryId);
}

QVariant AppController::notifyCountsValue() const
{
    return QmlValues::optionalValue(m_notifyCounts);
}

bool AppController::isAccountExpired(const QString &accountKey) const
{
    return m_expiredAccountKeys.contains(accountKey);
}

// ---- What QML starts ----

PendingResult *AppController::startInitialize()
{
    return PendingResult::track(initialize());
}

PendingResult *AppController::startLogin(const QString &account, const QString &password)
{
    return PendingResult::track(login(account, password), messageValue);
}

PendingResult *AppController::startLoginBySms(const QString &phone, const QString &code)
{
    return PendingResult::track(loginBySms(phone, code), messageValue);
}

PendingResult *AppController::startSendLoginCode(const QString &phone)
{
    return PendingResult::track(sendLoginCode(phone), messageValue);
}

PendingResult *AppController::startSwitchToAccount(const QString &accountKey)
{
    const std::optional<StoredAccount> account = savedAccountWithKey(accountKey);
    if (!account)
        return PendingResult::rejected(std::make_exception_ptr(std::invalid_argument("no saved account has this key")));
    return PendingResult::track(switchToAccount(*account), messageValue);
}

PendingResult *AppController::startRemoveSavedAccount(const QString &accountKey)
{
    const std::optional<StoredAccount> account = savedAccountWithKey(accountKey);
    if (!account)
        return PendingResult::track([]() -> QCoro::Task<> { co_return; }());
    return PendingResult::track(removeSavedAccount(*account));
}

PendingResult *AppController::startLogoutCurrent()
{
    return PendingResult::track(logoutCurrent(), [](const std::optional<StoredAccount> &account) {
        return account ? QVariant(propertiesOf(*account)) : QVariant();
    });
}

PendingResult *AppController::startRefreshSession()
{
    return PendingResult::track(refreshSession());
}

PendingResult *AppController::startRefreshUnreadCounts()
{
    return PendingResult::track(refreshUnreadCounts());
}

PendingResult *AppController::startSetProfileEntryLayout(ProfileEntryLayouts::ProfileEntryLayout layout)
{
    return PendingResult::track(setProfileEntryLayout(layout));
}
