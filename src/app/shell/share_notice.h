#pragma once

#include "core/platform/share_service.h"

#include <QString>

// What the user is told once the share service has taken a share. The desktop has no share sheet: its
// service copies what would have been shared to the clipboard instead, and every share that went there says
// so with the same notice, whichever page shared.
namespace ShareNotice {

// The notice of a share that went to the clipboard.
QString copied();
// The notice to show after a share: the copied notice when it went to the clipboard, else the page's own
// text for a sheet that took it ("" shows nothing), and nothing when there was nothing to share.
QString after(ShareService::Delivery delivery, const QString &sheetText = {});

} // namespace ShareNotice
