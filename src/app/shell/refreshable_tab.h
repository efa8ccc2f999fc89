#pragma once

#include <QCoroTask>
#include <QObject>

// A tab page's state that the shell's refresh button reaches: the page refreshes what it shows.
class RefreshableTab
{
public:
    virtual ~RefreshableTab() = default;
    virtual QCoro::Task<> refreshActiveTab() = 0;
};

#define RefreshableTab_iid "com.orvane.kelvu_client.RefreshableTab"
Q_DECLARE_INTERFACE(RefreshableTab, RefreshableTab_iid)
