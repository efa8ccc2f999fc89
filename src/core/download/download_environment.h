#pragma once

#include "core/download/download_network_type.h"

#include <QCoroTask>
#include <QObject>

// The network as the download engine sees it: the current type, and a signal for every change.
class DownloadEnvironment : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~DownloadEnvironment() override = default;

    // Never fails: what cannot be read is unknown.
    virtual QCoro::Task<DownloadNetworkType> currentNetwork() = 0;

Q_SIGNALS:
    void networkChanged(DownloadNetworkType type);
};
