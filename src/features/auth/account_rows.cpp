/*
 * Turns saved accounts into the maps QML reads. rowsOf() goes through the controller's list, asks
 * it whether an account has expired and lets rowOf() build the map, with initialOf() and
 * subtitleOf() working out the derived texts.
 */
#include "features/auth/account_rows.h"

#include "app/controller/app_controller.h"
#include "shared_ui/safe_address.h"
#include "shared_ui/time_labels.h"

namespace AccountRows {

QString initialOf(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("?");
    // A character outside the basic plane is two UTF-16 units.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    // "李明" gives one unit, an emoji outside the basic plane its two, so a pair is not cut in half.
    return name.left(length);
}

QString subtitleOf(const StoredAccount &account, bool expired, Subtitle kind)
{
    // Expiry goes before the kind of page and also hides the UID.
    if (expired)
        return QStringLiteral("登录已失效，请重新登录");
    const QString uid = account.userId ? QStringLiteral("UID %1 · ").arg(*account.userId) : QString();
    // An account page row without a last use falls through to the hint below, such as "UID 42 ·
    // 点击切换到此账号".
    if (kind == Subtitle::AccountPage && account.lastUsedAt)
        return uid + QStringLiteral("最近使用 ") + TimeLabels::accountTimeLabel(account.lastUsedAt);
    return uid + QStringLiteral("点击切换到此账号");
}

QVariantMap rowOf(const StoredAccount &account, bool expired, Subtitle kind)
{
    return {
        {QStringLiteral("key"), account.key()},
        {QStringLiteral("name"), account.name},
        {QStringLiteral("initial"), initialOf(account.name)},
        {QStringLiteral("avatar"), SafeAddress::http(account.avatar).toString()},
        {QStringLiteral("expired"), expired},
        {QStringLiteral("subtitle"), subtitleOf(account, expired, kind)},
    };
}

QVariantList rowsOf(const AppController &controller, Subtitle kind, const QString &leftOut)
{
    QVariantList rows;
    for (const StoredAccount &account : controller.savedAccounts()) {
        // An empty key leaves nobody out.
        if (!leftOut.isEmpty() && account.key() == leftOut)
            continue;
        rows.append(rowOf(account, controller.isAccountExpired(account), kind));
    }
    return rows;
}

} // namespace AccountRows
