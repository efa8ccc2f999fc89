/*
 * Holds a copy of the engine's download policy for the settings controls and passes edits back to
 * the engine. start() fills the copy, and both edits then go through updatePolicy(). The space
 * figures come from the owned controller, whose change signal is forwarded as spaceChanged.
 */
#include "features/download/download_settings_page_state.h"

#include "core/common/detached_task.h"
#include "core/download/download_manager.h"
#include "core/navigation/navigator.h"

DownloadSettingsPageState::DownloadSettingsPageState(QObject *parent)
    : QObject(parent), m_controller(new DownloadController(this))
{
    connect(m_controller, &DownloadController::changed, this, &DownloadSettingsPageState::spaceChanged);
}

DownloadSettingsPageState::~DownloadSettingsPageState()
{
    // The controller is a child object, deleted later by the QObject destructor, so it is still
    // valid here.
    m_controller->dispose();
}

void DownloadSettingsPageState::setManagerObject(QObject *manager)
{
    if (manager == m_controller->managerObject())
        return;
    m_controller->setManagerObject(manager);
    Q_EMIT managerChanged();
}

QString DownloadSettingsPageState::concurrencyText() const
{
    return QStringLiteral("同时下载 %1 个任务").arg(maxConcurrent());
}

QString DownloadSettingsPageState::spaceText() const
{
    return QStringLiteral("已下载 %1 个视频 · 占用 %2").arg(m_controller->completedCount()).arg(m_controller->usedText());
}

void DownloadSettingsPageState::start()
{
    // What the engine holds now, not a fresh read of the stored preferences.
    m_policy = manager().policy();
    Q_EMIT policyChanged();
    m_controller->start();
}

void DownloadSettingsPageState::setWifiOnly(bool wifiOnly)
{
    startDetached(updatePolicy(policy().copyWith({.wifiOnly = wifiOnly})));
}

void DownloadSettingsPageState::selectMaxConcurrent()
{
    startDetached(chooseMaxConcurrent());
}

QCoro::Task<> DownloadSettingsPageState::updatePolicy(DownloadPolicy policy)
{
    // The copy changes before the await, so the controls follow at once instead of waiting for the
    // engine.
    m_policy = policy;
    Q_EMIT policyChanged();
    co_await manager().updatePolicy(policy);
}

QCoro::Task<> DownloadSettingsPageState::chooseMaxConcurrent()
{
    if (m_choosing)
        co_return;
    m_choosing = true;
    // The page may be destroyed while the sheet is open; no member may be touched after the await
    // until this pointer is checked.
    QPointer<DownloadSettingsPageState> self(this);
    QVariantMap arguments;
    arguments.insert(QStringLiteral("current"), maxConcurrent());
    const QVariant chosen = co_await Navigator::instance()->pushForResult(concurrencySheetName, arguments);
    if (!self)
        co_return;
    m_choosing = false;
    bool isNumber = false;
    const int count = chosen.toInt(&isNumber);
    if (!chosen.isValid() || !isNumber || count < 1 || count > 5)
        co_return;
    DownloadPolicy::Changes changes;
    changes.maxConcurrent = count;
    // The policy is read again here, so a wifiOnly change made while the sheet was open is kept.
    co_await updatePolicy(policy().copyWith(changes));
}
