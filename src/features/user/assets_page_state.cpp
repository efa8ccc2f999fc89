/*
 * Turns the controller's session and backpack into the texts and row maps that a QML page binds
 * to. Nothing is cached here: the getters read the controller again on each call, and its changed
 * signal is passed on as this object's own changed, which makes the bindings re-read them. start()
 * queues its requests a single time, while retry() repeats the backpack load alone. Without a
 * controller the page shows a dash, a loading body and no rows.
 */
#include "features/user/assets_page_state.h"

#include "app/controller/app_controller.h"
#include "core/common/detached_task.h"

#include <QLocale>
#include <cmath>

AssetsPageState::AssetsPageState(QObject *parent) : QObject(parent) {}

QString AssetsPageState::formatCoin(std::optional<double> value)
{
    // NaN and infinity are shown like a missing value, so the whole-number test below sees finite
    // numbers only.
    if (!value || !std::isfinite(*value))
        return QStringLiteral("—");
    // 12.0 gives "12" here, while 12.5 falls through to "12.5". The 'f' format is needed because
    // 'g' may write a large whole number with an exponent.
    if (*value == std::round(*value))
        return QString::number(*value, 'f', 0);
    return QString::number(*value, 'g', QLocale::FloatingPointShortest);
}

QString AssetsPageState::iconOf(const QString &tag)
{
    if (tag == u"change_name_card")
        return QStringLiteral("badge");
    if (tag == u"resign_card")
        return QStringLiteral("event_repeat");
    return QStringLiteral("box");
}

void AssetsPageState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    // Without this the previous controller would go on triggering changed after it was replaced.
    disconnect(m_watch);
    m_controllerObject = controller;
    m_controller = qobject_cast<AppController *>(controller);
    if (m_controller)
        m_watch = connect(m_controller, &AppController::changed, this, &AssetsPageState::changed);
    Q_EMIT controllerChanged();
    Q_EMIT changed();
}

QString AssetsPageState::coinText() const
{
    if (!m_controller || !m_controller->session())
        return formatCoin(std::nullopt);
    return formatCoin(m_controller->session()->nekoCoin);
}

QString AssetsPageState::backpackBody() const
{
    if (!m_controller)
        return QStringLiteral("loading");
    // Items held from an earlier load stay on screen over a failed reload.
    if (!m_controller->backpackItems().isEmpty())
        return QStringLiteral("items");
    // Tested before the error, so a reload with nothing held shows "loading" even while an earlier
    // error is still set.
    if (m_controller->backpackLoading())
        return QStringLiteral("loading");
    if (m_controller->backpackError())
        return QStringLiteral("error");
    return QStringLiteral("empty");
}

QString AssetsPageState::backpackError() const
{
    return m_controller ? m_controller->backpackError().value_or(QString()) : QString();
}

QVariantList AssetsPageState::rows() const
{
    QVariantList rows;
    if (!m_controller)
        return rows;
    for (const BackpackItem &item : m_controller->backpackItems()) {
        rows.append(QVariantMap{
            {QStringLiteral("name"), item.name()},
            {QStringLiteral("subtitle"), item.description().isEmpty() ? item.tag() : item.description()},
            {QStringLiteral("countText"), QStringLiteral("×%1").arg(item.count())},
            {QStringLiteral("icon"), iconOf(item.tag())},
        });
    }
    return rows;
}

void AssetsPageState::start()
{
    if (m_started)
        return;
    // Set before the queued call runs, so a second start() queues nothing. The controller has to
    // be in place by the time that call runs.
    m_started = true;
    QPointer<AssetsPageState> self(this);
    // Queued, so the first frame shows before the requests start; gone with the page, nothing starts.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self || !self->m_controller)
                return;
            startDetached(self->m_controller->refreshSession());
            startDetached(self->m_controller->loadBackpack());
        },
        Qt::QueuedConnection);
}

void AssetsPageState::retry()
{
    if (m_controller)
        startDetached(m_controller->loadBackpack());
}
