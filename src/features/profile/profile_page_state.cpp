/*
 * Derives what the profile tab shows from the controller and turns the keys of its entries into
 * pushed pages. Each change of the controller arrives in controllerNotified(), which announces the
 * computed properties, publishes the sections if they differ and decides whether a member's
 * statistics must be loaded. Name, avatar and id prefer an account still being restored over the
 * session. The level and grid calculations are static and work on their arguments alone.
 */
#include "features/profile/profile_page_state.h"

#include "app/controller/app_controller.h"
#include "app/shell/kelvu_app_state.h"
#include "app/shell/notice_host.h"
#include "core/common/detached_task.h"
#include "core/navigation/navigator.h"

#include <QMetaObject>
#include <algorithm>

namespace {

constexpr QRgb rankGrey = 0xFF8A9096;

// Stored as a plain QObject pointer, the type that the pages' controller property is declared with
// in this feature.
QVariant controllerValue(AppController *controller)
{
    return QVariant::fromValue<QObject *>(controller);
}

// Plain maps compare by value, which is what lets controllerNotified() tell whether the sections
// have changed.
QVariantMap entryValue(const ProfilePageState::Entry &entry)
{
    return {{QStringLiteral("key"), entry.key},
            {QStringLiteral("icon"), entry.icon},
            {QStringLiteral("title"), entry.title},
            {QStringLiteral("subtitle"), entry.subtitle},
            {QStringLiteral("badge"), entry.badge}};
}

} // namespace

ProfilePageState::ProfilePageState(QObject *parent) : QObject(parent) {}

void ProfilePageState::setController(QObject *controller)
{
    if (controller == m_controllerObject)
        return;
    // Drops every connection from the old controller to this object. One already destroyed has
    // left a null pointer here, and Qt has removed its connections itself.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controllerObject = controller;
    m_controller = qobject_cast<AppController *>(controller);
    // Forgotten so that the same member under a new controller has the statistics loaded again.
    m_statsUserId.reset();
    if (m_controller)
        connect(m_controller, &AppController::changed, this, &ProfilePageState::controllerNotified);
    Q_EMIT controllerChanged();
    // The connection reports later changes only, so the present state is taken over by a direct
    // call. This also fills the sections for the first time, with the visitor's if there is no
    // controller.
    controllerNotified();
}

void ProfilePageState::setAppState(KelvuAppState *appState)
{
    if (appState == m_appState)
        return;
    m_appState = appState;
    Q_EMIT appStateChanged();
}

void ProfilePageState::controllerNotified()
{
    Q_EMIT changed();
    QVariantList sections = sectionValues();
    if (sections != m_sections) {
        m_sections = std::move(sections);
        Q_EMIT sectionsChanged();
    }
    // A session without an id counts as no member here, the same as no session at all.
    const std::optional<qint64> id =
        m_controller && m_controller->session() ? m_controller->session()->userId : std::nullopt;
    if (!id) {
        // Clearing the id makes the next sign-in count as new: the sequence 7, 7 loads once, while
        // 7, none, 7 loads twice.
        m_statsUserId.reset();
        return;
    }
    if (id == m_statsUserId)
        return;
    // The member is decided now, so a sign-out and a sign-in between two turns of the loop are both seen;
    // the loads start after this notification has reached everyone.
    m_statsUserId = id;
    QMetaObject::invokeMethod(this, &ProfilePageState::startStats, Qt::QueuedConnection);
}

void ProfilePageState::startStats()
{
    // This runs from the event loop, so the controller may have gone or the member signed out
    // since the call was queued.
    if (!m_controller || !m_controller->signedIn())
        return;
    startDetached(m_controller->loadHistory());
    startDetached(m_controller->loadFavoriteFolders());
    startDetached(m_controller->loadSubmissionCounts());
}

bool ProfilePageState::signedIn() const
{
    return m_controller && m_controller->signedIn();
}

bool ProfilePageState::restoring() const
{
    return m_controller && m_controller->awaitingMember();
}

bool ProfilePageState::accountKnown() const
{
    // restoring() comes first because it also proves that there is a controller to ask.
    return restoring() && m_controller->accountBeingRestored().has_value();
}

QString ProfilePageState::name() const
{
    // The account being restored wins over the session. The line after it relies on signedIn()
    // meaning that session() holds a value.
    if (accountKnown())
        return m_controller->accountBeingRestored()->name;
    return signedIn() ? m_controller->session()->name : QString();
}

QString ProfilePageState::avatarAddress() const
{
    if (accountKnown())
        return m_controller->accountBeingRestored()->avatar;
    return signedIn() ? m_controller->session()->avatarUrl : QString();
}

QString ProfilePageState::idLine() const
{
    // The session's id is only the starting value; a known account being restored replaces it
    // below.
    std::optional<qint64> id = signedIn() ? m_controller->session()->userId : std::nullopt;
    if (accountKnown())
        id = m_controller->accountBeingRestored()->userId;
    if (!id)
        return QStringLiteral("欢迎回来");
    return QStringLiteral("UID ") + QString::number(*id);
}

bool ProfilePageState::canOpenOwnProfile() const
{
    return signedIn() && m_controller->session()->userId.has_value();
}

LevelCard ProfilePageState::levelCard() const
{
    return m_controller ? levelCardOf(m_controller->session(), m_controller->levelSections()) : LevelCard();
}

QString ProfilePageState::historyCountText() const
{
    // An unknown total shows as "…", so it can be told from a history of 0 records. The other two
    // counts fall back to 0 instead.
    const std::optional<qint64> total = m_controller ? m_controller->historyTotalCount() : std::nullopt;
    return total ? QString::number(*total) : QStringLiteral("…");
}

QString ProfilePageState::folderCountText() const
{
    return QString::number(m_controller ? m_controller->favoriteFolders().size() : 0);
}

QString ProfilePageState::submissionCountText() const
{
    return QString::number(m_controller ? m_controller->submissionCount() : 0);
}

bool ProfilePageState::cardLayout() const
{
    return m_controller && m_controller->profileEntryLayout() == ProfileEntryLayout::Card;
}

// Picks one of three bodies, and the order matters: restoring is tested before signedIn(), and the
// visitor's body is what remains. The keys given here have to match those that activate()
// compares.
QList<ProfilePageState::Section> ProfilePageState::bodySections() const
{
    const Entry downloads{QStringLiteral("downloads"), QStringLiteral("download"), QStringLiteral("下载管理"),
                          QStringLiteral("管理本地缓存"), {}};
    const Entry theme{QStringLiteral("theme"), QStringLiteral("palette"), QStringLiteral("主题外观"),
                      QStringLiteral("模式、颜色与应用背景"), {}};
    // Used while restoring and for a visitor. The member's body has its own entry with the same
    // key and another subtitle.
    const Entry settings{QStringLiteral("settings"), QStringLiteral("settings"), QStringLiteral("设置"),
                         QStringLiteral("缓存、关于与其他选项"), {}};
    // Until the member is known only what needs no member: the downloads stay at hand on a bad network.
    if (restoring())
        return {{QStringLiteral("内容与下载"), {downloads}}, {QStringLiteral("个性化与账号"), {theme, settings}}};
    if (signedIn()) {
        return {
            {QStringLiteral("常用功能"),
             {{QStringLiteral("submissions"), QStringLiteral("edit_note"), QStringLiteral("我的投稿"),
               QStringLiteral("发布与管理作品"), {}},
              {QStringLiteral("sign"), QStringLiteral("calendar"), QStringLiteral("每日签到"),
               QStringLiteral("签到领经验"), {}},
              {QStringLiteral("assets"), QStringLiteral("wallet"), QStringLiteral("我的资产"),
               QStringLiteral("喵币与背包道具"), {}},
              downloads}},
            {QStringLiteral("偏好与账号"),
             {theme,
              {QStringLiteral("settings"), QStringLiteral("settings"), QStringLiteral("设置"),
               QStringLiteral("资料、缓存与关于"), {}},
              {QStringLiteral("accounts"), QStringLiteral("swap"), QStringLiteral("账号管理"),
               QStringLiteral("切换账号或退出"), {}}}},
        };
    }
    QList<Entry> personal{theme, settings};
    // Switching is offered to a visitor only when there is a saved account to switch to.
    if (m_controller && !m_controller->savedAccounts().isEmpty()) {
        personal.append({QStringLiteral("switch-account"), QStringLiteral("swap"), QStringLiteral("切换账号"),
                         QStringLiteral("使用已保存的账号"), {}});
    }
    // The keys ending in "-login" make activate() ask for a login instead of opening the history
    // or the favourites.
    return {
        {QStringLiteral("内容与下载"),
         {{QStringLiteral("history-login"), QStringLiteral("history"), QStringLiteral("历史记录"),
           QStringLiteral("同步浏览轨迹"), QStringLiteral("需登录")},
          {QStringLiteral("favorites-login"), QStringLiteral("bookmark"), QStringLiteral("我的收藏"),
           QStringLiteral("收纳喜欢的内容"), QStringLiteral("需登录")},
          downloads}},
        {QStringLiteral("个性化与账号"), personal},
    };
}

QVariantList ProfilePageState::sectionValues() const
{
    QVariantList sections;
    for (const Section &section : bodySections()) {
        QVariantList entries;
        for (const Entry &entry : section.entries)
            entries.append(entryValue(entry));
        sections.append(QVariantMap{{QStringLiteral("title"), section.title}, {QStringLiteral("entries"), entries}});
    }
    return sections;
}

void ProfilePageState::activate(const QString &key)
{
    if (key == QLatin1String("avatar")) {
        // Also guards the dereference of the id below; without an id a tap on the avatar does
        // nothing.
        if (canOpenOwnProfile()) {
            Navigator::instance()->push(QStringLiteral("UserProfilePage"),
                                        {{QStringLiteral("controller"), controllerValue(m_controller)},
                                         {QStringLiteral("userId"), *m_controller->session()->userId}});
        }
    } else if (key == QLatin1String("accounts") || key == QLatin1String("switch-account")) {
        // Both keys lead to the same page: "accounts" comes from the member's body,
        // "switch-account" from the visitor's.
        push(QStringLiteral("AccountManagePage"), true);
    } else if (key == QLatin1String("theme")) {
        openThemeSheet();
    } else if (key == QLatin1String("login")) {
        push(QStringLiteral("LoginSheet"), true);
    } else if (key == QLatin1String("history-login") || key == QLatin1String("favorites-login")) {
        requestLogin();
    } else if (key == QLatin1String("stat-history")) {
        push(QStringLiteral("HistoryPage"), true);
    } else if (key == QLatin1String("stat-folders")) {
        push(QStringLiteral("FavoriteFoldersPage"), true);
    } else if (key == QLatin1String("stat-submissions") || key == QLatin1String("submissions")) {
        push(QStringLiteral("SubmissionsPage"), true);
    } else if (key == QLatin1String("sign")) {
        push(QStringLiteral("SignPage"), true);
    } else if (key == QLatin1String("assets")) {
        push(QStringLiteral("AssetsPage"), true);
    } else if (key == QLatin1String("downloads")) {
        // The one page pushed without the controller property.
        push(QStringLiteral("DownloadPage"), false);
    } else if (key == QLatin1String("settings")) {
        push(QStringLiteral("SettingsPage"), true);
    }
}

void ProfilePageState::push(const QString &page, bool withController)
{
    QVariantMap properties;
    if (withController)
        properties.insert(QStringLiteral("controller"), controllerValue(m_controller));
    Navigator::instance()->push(page, properties);
}

void ProfilePageState::openThemeSheet()
{
    // The sheet works on the app state itself and also receives its current seed and mode as
    // starting values, the mode as an int. Without an app state nothing opens.
    if (!m_appState)
        return;
    Navigator::instance()->push(QStringLiteral("ThemeSheet"),
                                {{QStringLiteral("appState"), QVariant::fromValue<QObject *>(m_appState)},
                                 {QStringLiteral("seed"), m_appState->seed()},
                                 {QStringLiteral("mode"), static_cast<int>(m_appState->mode())}});
}

void ProfilePageState::requestLogin()
{
    NoticeHost::instance()->show(QStringLiteral("登录后即可查看该内容"));
    push(QStringLiteral("LoginSheet"), true);
}

// Level n takes the n-th rank: 3 gives "C" and 10 gives "S+". Levels outside the table keep their
// number, so 11 gives "Lv.11" and 0 gives "Lv.0". No level gives an empty string, by which
// levelCardOf() chooses the pill without a rank.
QString ProfilePageState::levelRankLabel(std::optional<qint64> level)
{
    if (!level)
        return {};
    static const QStringList ranks{QStringLiteral("D"),  QStringLiteral("D+"), QStringLiteral("C"),
                                   QStringLiteral("C+"), QStringLiteral("B"),  QStringLiteral("B+"),
                                   QStringLiteral("A"),  QStringLiteral("A+"), QStringLiteral("S"),
                                   QStringLiteral("S+")};
    if (*level >= 1 && *level <= ranks.size())
        return ranks.at(*level - 1);
    return QStringLiteral("Lv.") + QString::number(*level);
}

// Chosen by the label, so both steps of a letter share a colour: levels 5 and 6, "B" and "B+",
// look alike. "D", "D+", numbers outside the table and a missing level fall through to grey.
QColor ProfilePageState::levelRankColor(std::optional<qint64> level)
{
    const QString label = levelRankLabel(level);
    if (label == QLatin1String("S") || label == QLatin1String("S+"))
        return QColor::fromRgba(0xFFE6A23C);
    if (label == QLatin1String("A") || label == QLatin1String("A+"))
        return QColor::fromRgba(0xFFE04F4F);
    if (label == QLatin1String("B") || label == QLatin1String("B+"))
        return QColor::fromRgba(0xFF4F7FE0);
    if (label == QLatin1String("C") || label == QLatin1String("C+"))
        return QColor::fromRgba(0xFF4FA36C);
    return QColor::fromRgba(rankGrey);
}

LevelCard ProfilePageState::levelCardOf(const std::optional<UserSession> &session,
                                        const QList<LevelSection> &sections)
{
    LevelCard card;
    // One of the two values is enough to show the card; with neither, the default card stays
    // hidden.
    if (!session || (!session->levelId && !session->exp))
        return card;
    const std::optional<qint64> level = session->levelId;
    const std::optional<qint64> exp = session->exp;
    const QString label = levelRankLabel(level);
    card.shown = true;
    card.color = levelRankColor(level);
    card.pillText = label.isEmpty() ? QStringLiteral("等级") : QStringLiteral("等级 ") + label;
    card.expText = exp ? QStringLiteral("经验 ") + QString::number(*exp) : QString();
    card.levelText = level ? QStringLiteral("Lv.") + QString::number(*level) : QString();
    // The sections are read by position: the one of level n is the n-th.
    if (!level || !exp || *level < 1 || *level > sections.size())
        return card;
    // With thresholds 0, 100 and 300, level 2 and experience 150, current is 100 and next is 300.
    // Progress is then 50 / 200 = 0.25 and the hint says that 150 are missing to "C".
    const qint64 current = sections.at(*level - 1).experience();
    // Positions start at 0, so index *level is already the following level's section. The last
    // level has none.
    const std::optional<qint64> next =
        *level < sections.size() ? std::optional<qint64>(sections.at(*level).experience()) : std::nullopt;
    // A next threshold that is not higher than the current one is treated like the last level,
    // which also keeps the divisor below above zero.
    if (!next || *next <= current) {
        card.progress = 1;
        card.hint = QStringLiteral("已达最高等级");
        return card;
    }
    // Clamped because experience and level may disagree: 350 in the example above would give 1.25
    // and becomes 1, while 80 would be negative and becomes 0.
    card.progress = std::clamp(double(*exp - current) / double(*next - current), 0.0, 1.0);
    // Experience beyond the next threshold (a level the service has not raised yet) leaves nothing to go.
    const qint64 remaining = std::max<qint64>(*next - *exp, 0);
    card.hint = QStringLiteral("距 ") + levelRankLabel(*level + 1) + QStringLiteral(" 还差 ")
                + QString::number(remaining) + QStringLiteral(" 经验");
    return card;
}

int ProfilePageState::columnsFor(double width)
{
    if (width >= 840)
        return 4;
    if (width >= 560)
        return 3;
    return 2;
}

// The gaps between columns are taken off before dividing: 400 wide gives 2 columns of (400 - 10) /
// 2 = 195, and 900 gives 4 of (900 - 30) / 4 = 217.5. A width smaller than the gap, such as 0
// before layout, would come out negative and is raised to 0.
double ProfilePageState::cardWidthFor(double width)
{
    const int columns = columnsFor(width);
    return std::max(0.0, (width - (columns - 1) * cardSpacing) / columns);
}
