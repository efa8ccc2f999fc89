#pragma once

#include "core/download/download_policy.h"
#include "features/download/download_controller.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

class DownloadManager;

// The download settings page "下载设置": the two settings of the network policy, applied at once through the
// engine, and the space the downloads take.
class DownloadSettingsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("features/download/download_controller.h")
    // The engine; the process-wide manager when unset. Set before start().
    Q_PROPERTY(QObject *manager READ managerObject WRITE setManagerObject NOTIFY managerChanged FINAL)
    Q_PROPERTY(DownloadController *controller READ controller CONSTANT FINAL)
    // The controls follow the policy only once it is read.
    Q_PROPERTY(bool loaded READ loaded NOTIFY policyChanged FINAL)
    Q_PROPERTY(bool wifiOnly READ wifiOnly NOTIFY policyChanged FINAL)
    Q_PROPERTY(int maxConcurrent READ maxConcurrent NOTIFY policyChanged FINAL)
    // "同时下载 N 个任务"
    Q_PROPERTY(QString concurrencyText READ concurrencyText NOTIFY policyChanged FINAL)
    // "已下载 C 个视频 · 占用 <bytes>"
    Q_PROPERTY(QString spaceText READ spaceText NOTIFY spaceChanged FINAL)

public:
    // The sheet of 1 to 5 downloads at a time; it closes with the number tapped.
    static inline const QString concurrencySheetName = QStringLiteral("DownloadConcurrencySheet");

    explicit DownloadSettingsPageState(QObject *parent = nullptr);
    ~DownloadSettingsPageState() override;

    QObject *managerObject() const { return m_controller->managerObject(); }
    void setManagerObject(QObject *manager);
    DownloadManager &manager() const { return m_controller->manager(); }
    DownloadController *controller() const { return m_controller; }
    bool loaded() const { return m_policy.has_value(); }
    // The default policy until the engine's is read.
    DownloadPolicy policy() const { return m_policy.value_or(DownloadPolicy()); }
    bool wifiOnly() const { return policy().wifiOnly; }
    int maxConcurrent() const { return policy().maxConcurrent; }
    QString concurrencyText() const;
    QString spaceText() const;

    Q_INVOKABLE void start();
    Q_INVOKABLE void setWifiOnly(bool wifiOnly);
    // The choice sheet of 1 to 5 downloads at a time.
    Q_INVOKABLE void selectMaxConcurrent();

    QCoro::Task<> updatePolicy(DownloadPolicy policy);
    QCoro::Task<> chooseMaxConcurrent();

Q_SIGNALS:
    void managerChanged();
    void policyChanged();
    void spaceChanged();

private:
    DownloadController *m_controller;
    std::optional<DownloadPolicy> m_policy;
    bool m_choosing = false;
};
