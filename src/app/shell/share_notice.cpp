/*
 * Chooses the notice by delivery; the empty string covers Nothing and also any value the switch
 * does not name.
 */
#include "app/shell/share_notice.h"

QString ShareNotice::copied()
{
    return QStringLiteral("系统分享不可用，分享内容已复制");
}

QString ShareNotice::after(ShareService::Delivery delivery, const QString &sheetText)
{
    switch (delivery) {
    case ShareService::Delivery::Sheet:
        return sheetText;
    case ShareService::Delivery::Clipboard:
        return copied();
    case ShareService::Delivery::Nothing:
        break;
    }
    return {};
}
