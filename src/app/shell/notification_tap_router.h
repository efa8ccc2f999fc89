#pragma once

#include <QString>

class AppController;
class Navigator;

// A tapped notice: back to the home shell when the navigator exists, then the messages tab on the sub-tab
// that shows what the notice announced ("like", "comment", "mention", "system"; anything else opens the
// private messages).
void routeNotificationTap(Navigator *navigator, AppController &controller, const QString &payload);
