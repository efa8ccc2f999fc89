#pragma once

#include "features/auth/stored_account.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

class AppController;

// The rows of saved accounts that the login sheet and the account page show, as QML reads them: key, name,
// initial (the avatar's fallback letter), avatar (a filtered address, empty when refused), expired and
// subtitle.
namespace AccountRows {

enum class Subtitle { LoginSheet, AccountPage };

// The first character of the name, "?" for an empty one.
QString initialOf(const QString &name);
QString subtitleOf(const StoredAccount &account, bool expired, Subtitle kind);
QVariantMap rowOf(const StoredAccount &account, bool expired, Subtitle kind);
// The controller's saved accounts in its order, without the key given (none: all of them).
QVariantList rowsOf(const AppController &controller, Subtitle kind, const QString &leftOut = QString());

} // namespace AccountRows
