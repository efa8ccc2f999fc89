/*
 * Turns an empty or refused address into an empty QUrl, so QML gets a plain value.
 */
#include "shared_ui/safe_address.h"

#include "features/content/rich_content_normalizer.h"

SafeAddress::SafeAddress(QObject *parent) : QObject(parent) {}

QUrl SafeAddress::http(const QString &address)
{
    if (address.isEmpty())
        return QUrl();
    return safeHttpUri(address).value_or(QUrl());
}
