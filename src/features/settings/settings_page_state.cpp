/*
 * Gathers what the main settings page shows and does: a summary of the danmaku values, login
 * state, cache clearing, the accelerator address and the update check. start() loads the
 * preferences once, and the start functions launch coroutines without waiting for them.
 * checkUpdate() fetches a manifest and turns the outcome into one dialog state through
 * showDialog(); updateDialog() renders that state, and the release and download actions take their
 * addresses from it. Coroutines that wait test a guarded pointer before they use the page again.
 */
#include "features/settings/settings_page_state.h"

#include "app/controller/app_controller.h"
#include "app/controller/pending_result.h"
#include "app/shell/dialogs.h"
#include "app/shell/notice_host.h"
#include "core/common/app_version.h"
#include "core/common/detached_task.h"
#include "core/config/user_preferences.h"
#include "core/emoji/emoji_pack_store.h"
#include "core/navigation/navigator.h"
#include "core/network/link_router.h"
#include "core/network/service_config.h"
#include "core/platform/platform_registry.h"
#include "core/platform/url_launcher.h"
#include "features/content/rich_content_normalizer.h"
#include "features/settings/settings_values.h"

namespace {

// The article where users leave their feedback as comments.
constexpr qint64 feedbackArticleId = 122326;

// Shared by reference so that setDefaultManifestFetch() can replace it; a page copies it when
// constructed and is not affected by later replacements.
SettingsPageState::ManifestFetch &defaultFetch()
{
    static SettingsPageState::ManifestFetch fetch = [](QString base) { return UpdateChecker::fetch(std::move(base)); };
    return fetch;
}

// A manifest address counts only when the one address filter lets it through.
QString filtered(const QString &address)
{
    // The parsed result only decides. The address is returned as it was written, or empty when the
    // filter refuses it.
    const std::optional<QUrl> url = safeHttpUri(std::optional<QString>(address));
    return url ? address : QString();
}

} // namespace

SettingsPageState::SettingsPageState(QObject *parent)
    : QObject(parent), m_fetch(defaultFetch()), m_acceleratorBase(UserPreferences::defaultAcceleratorBase())
{
}

void SettingsPageState::setDefaultManifestFetch(ManifestFetch fetch)
{
    // An empty function restores the real fetch, since calling an empty one would throw.
    defaultFetch() = fetch ? std::move(fetch) : [](QString base) { return UpdateChecker::fetch(std::move(base)); };
}

void SettingsPageState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    // Drops the connections from the previous controller to this page; without this, its changes
    // would go on refreshing a page that no longer shows it.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controllerObject = controller;
    m_controller = qobject_cast<AppController *>(controller);
    // Signal is joined to signal, so loginText() is read again whenever the controller reports a
    // change, such as a login.
    if (m_controller)
        connect(m_controller, &AppController::changed, this, &SettingsPageState::changed);
    Q_EMIT controllerChanged();
    Q_EMIT changed();
}

QString SettingsPageState::danmakuSummary() const
{
    return SettingsValues::danmakuSummary(m_danmakuEnabled, m_danmakuOpacity, m_danmakuSize);
}

QString SettingsPageState::checkUpdateSubtitle() const
{
    if (m_checking)
        return QStringLiteral("正在检查…");
    return QStringLiteral("当前 v") + AppVersion::name() + QStringLiteral("，检查新版本");
}

QString SettingsPageState::aboutSubtitle() const
{
    return QStringLiteral("Kelvu Client · v") + AppVersion::name();
}

QString SettingsPageState::loginText() const
{
    const bool signedIn = m_controller && m_controller->session();
    return QStringLiteral("登录状态：") + (signedIn ? m_controller->session()->name : QStringLiteral("未登录"));
}

QVariantMap SettingsPageState::updateDialog() const
{
    if (m_dialogKind == DialogKind::none)
        return {};
    if (m_dialogKind == DialogKind::error) {
        return {{QStringLiteral("kind"), QStringLiteral("error")},
                {QStringLiteral("title"), QStringLiteral("检查更新")},
                {QStringLiteral("text"), m_dialogMessage}};
    }
    // A missing release becomes a default one, so the branches below can read its fields without
    // testing for it.
    const UpdateRelease release = m_dialogRelease.value_or(UpdateRelease());
    if (m_dialogKind == DialogKind::available) {
        return {{QStringLiteral("kind"), QStringLiteral("available")},
                {QStringLiteral("title"), QStringLiteral("发现新版本 v") + release.version},
                {QStringLiteral("date"), release.date},
                {QStringLiteral("text"), release.notes.isEmpty() ? QStringLiteral("暂无更新说明") : release.notes},
                {QStringLiteral("canDownload"), downloadAddress().has_value()}};
    }
    // What remains is the up-to-date case. The release name is always appended, the date in
    // brackets only when there is one.
    QString text = QStringLiteral("当前已是最新版本 v") + AppVersion::name() + QStringLiteral("。\n最新发布：")
        + release.name;
    if (!release.date.isEmpty())
        text += QStringLiteral("（") + release.date + QStringLiteral("）");
    return {{QStringLiteral("kind"), QStringLiteral("upToDate")},
            {QStringLiteral("title"), QStringLiteral("已是最新版本")},
            {QStringLiteral("text"), text}};
}

QCoro::Task<> SettingsPageState::load()
{
    // The reads are synchronous and never fail; they are applied together, in one change.
    m_danmakuEnabled = UserPreferences::loadDanmakuOn();
    m_danmakuOpacity = UserPreferences::loadDanmakuOpacity();
    m_danmakuSize = UserPreferences::loadDanmakuSize();
    m_acceleratorBase = UserPreferences::loadAcceleratorBase();
    // Set after the reads and before the signal, so a page that sees it as true also sees the
    // stored values.
    m_loaded = true;
    Q_EMIT changed();
    co_return;
}

QCoro::Task<> SettingsPageState::configureAccelerator(QString text)
{
    // The normalized form is both shown and saved, so the text on the page may differ from what
    // was typed.
    m_acceleratorBase = UpdateChecker::normalizeBase(text);
    Q_EMIT changed();
    UserPreferences::saveAcceleratorBase(m_acceleratorBase);
    NoticeHost::instance()->show(QStringLiteral("加速地址已更新，检查更新将使用新的地址"));
    co_return;
}

QCoro::Task<> SettingsPageState::confirmClearCache()
{
    QPointer<SettingsPageState> self(this);
    ConfirmRequest request;
    request.title = QStringLiteral("清除缓存");
    request.message = QStringLiteral("将清除表情包等本地缓存数据，不影响账号与收藏。");
    request.confirmText = QStringLiteral("清除");
    QCoro::Task<bool> asking = Dialogs::confirm(request);
    const bool confirmed = co_await std::move(asking);
    // The page is tested before the answer: if it was closed while the question was open, nothing
    // is cleared, even after a yes.
    if (!self || !confirmed)
        co_return;
    EmojiPackStore::instance().clearCache();
    NoticeHost::instance()->show(QStringLiteral("缓存已清除"));
}

QCoro::Task<> SettingsPageState::checkUpdate()
{
    if (m_checking)
        co_return;
    QPointer<SettingsPageState> self(this);
    m_checking = true;
    Q_EMIT changed();
    // A copy in the coroutine keeps the function alive through the wait, even when the page that
    // holds m_fetch is destroyed.
    const ManifestFetch fetch = m_fetch;
    try {
        QCoro::Task<UpdateManifest> fetching = fetch(m_acceleratorBase);
        const UpdateManifest manifest = co_await std::move(fetching);
        if (!self)
            co_return;
        // A release without a version cannot be compared, so it is treated like a missing one and
        // shown as an error.
        if (!manifest.latest || manifest.latest->version.isEmpty())
            showDialog(DialogKind::error, std::nullopt, QStringLiteral("更新清单中没有最新版本信息"));
        else if (UpdateChecker::isNewer(manifest.latest->version, manifest.latest->build))
            showDialog(DialogKind::available, manifest.latest);
        else
            showDialog(DialogKind::upToDate, manifest.latest);
    } catch (...) {
        // The text is taken from the exception first, which needs nothing from the page; only then
        // is it known whether there is still a page to show it on.
        const QString message = PendingResult::messageOf(std::current_exception());
        if (!self)
            co_return;
        showDialog(DialogKind::error, std::nullopt, QStringLiteral("检查更新失败：") + message);
    }
    // The dialog does not hold the check: the entry works again behind it.
    m_checking = false;
    Q_EMIT changed();
}

void SettingsPageState::showDialog(DialogKind kind, std::optional<UpdateRelease> release, QString message)
{
    // Kind, release and message are replaced together before the signal, so a reader never meets a
    // new kind with the previous release. Closing goes through here too, with the kind none.
    m_dialogKind = kind;
    m_dialogRelease = std::move(release);
    m_dialogMessage = std::move(message);
    Q_EMIT updateDialogChanged();
}

QString SettingsPageState::releasePageAddress() const
{
    const QString page = m_dialogRelease ? filtered(m_dialogRelease->page) : QString();
    // There is always a page to fall back on, the configured one, when the release gives none or
    // the filter refuses it.
    return page.isEmpty() ? ServiceConfig::current().latestReleasePage : page;
}

std::optional<QString> SettingsPageState::downloadAddress() const
{
    const QString address = m_dialogRelease ? filtered(m_dialogRelease->windowsUrl) : QString();
    // Unlike the release page, a download has no fallback: no value here turns canDownload off in
    // the dialog and makes openDownload() do nothing.
    if (address.isEmpty())
        return std::nullopt;
    return address;
}

void SettingsPageState::launch(const QString &address)
{
    // Whether the browser opened is not shown.
    if (auto *launcher = PlatformRegistry::service<UrlLauncher>(UrlLauncher::serviceName()))
        startDetached(launcher->launch(QUrl(address)));
}

void SettingsPageState::start()
{
    // Only this guard limits loading to once; load() itself would read the preferences again at
    // each call.
    if (m_started)
        return;
    m_started = true;
    startDetached(load());
}

void SettingsPageState::startConfigureAccelerator(const QString &text)
{
    startDetached(configureAccelerator(text));
}

void SettingsPageState::startClearCache()
{
    startDetached(confirmClearCache());
}

void SettingsPageState::openFeedback()
{
    pushKelvuTargetOnNavigator(Navigator::instance(), m_controllerObject,
                               KelvuLinkTarget{QStringLiteral("article"), feedbackArticleId});
}

void SettingsPageState::startCheckUpdate()
{
    startDetached(checkUpdate());
}

void SettingsPageState::openReleasePage()
{
    launch(releasePageAddress());
}

void SettingsPageState::openDownload()
{
    // The accelerator as it is at the tap, which may have changed since the check.
    if (const std::optional<QString> address = downloadAddress())
        launch(UpdateChecker::accelerate(m_acceleratorBase, *address));
}

void SettingsPageState::closeUpdateDialog()
{
    // Closing when nothing is open emits no signal.
    if (m_dialogKind == DialogKind::none)
        return;
    showDialog(DialogKind::none, std::nullopt);
}

void SettingsPageState::retryUpdate()
{
    // The old error is removed first, so it does not stand beside the running check. If a check is
    // already under way, the second call returns at once.
    closeUpdateDialog();
    startCheckUpdate();
}

// Takes the same three values, in the same order, as DanmakuSettingsPageState::reported(). Nothing
// is saved here because that page writes a change before it reports it; this only refreshes the
// summary.
void SettingsPageState::setDanmaku(bool enabled, double opacity, double size)
{
    m_danmakuEnabled = enabled;
    m_danmakuOpacity = opacity;
    m_danmakuSize = size;
    Q_EMIT changed();
}
