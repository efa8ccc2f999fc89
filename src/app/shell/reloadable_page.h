#pragma once

#include <QCoroTask>
#include <QObject>

// The state of a page that a host shows inside itself and asks to reload what it shows, as the message
// center asks its private-message and notification pages.
class ReloadablePage
{
public:
    virtual ~ReloadablePage() = default;
    virtual QCoro::Task<> reload() = 0;
};

#define ReloadablePage_iid "com.orvane.kelvu_client.ReloadablePage"
Q_DECLARE_INTERFACE(ReloadablePage, ReloadablePage_iid)
