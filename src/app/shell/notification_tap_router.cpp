/*
 * Turns a tapped notice's payload into a messages tab, matching the string exactly, and returns to
 * the root page before the controller opens that tab.
 */
#include "app/shell/notification_tap_router.h"

#include "app/controller/app_controller.h"
#include "core/navigation/navigator.h"

#include <optional>

namespace {

constexpr int privateMessagesTab = 0;
constexpr int notificationsTab = 1;

std::optional<int> notifySubTabFor(const QString &payload)
{
    if (payload == u"like")
        return 0;
    if (payload == u"comment")
        return 1;
    if (payload == u"mention")
        return 2;
    if (payload == u"system")
        return 3;
    return std::nullopt;
}

} // namespace

void routeNotificationTap(Navigator *navigator, AppController &controller, const QString &payload)
{
    // A null or unready navigator skips only the pop; the tab still opens.
    if (navigator && navigator->ready())
        navigator->popToRoot();
    const std::optional<int> notifyTab = notifySubTabFor(payload);
    // Tests presence, not value: "like" gives sub-tab 0, which counts as a match.
    if (notifyTab)
        controller.openMessagesTab(notificationsTab, notifyTab);
    else
        controller.openMessagesTab(privateMessagesTab);
}
