#pragma once

#include "app/shell/kelvu_app_state.h"
#include "features/auth/user_session.h"
#include "features/home/records/level_section.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppController;

// What the level card shows for a member.
struct LevelCard
{
    Q_GADGET
    QML_VALUE_TYPE(levelCard)
    Q_PROPERTY(bool shown MEMBER shown CONSTANT FINAL)
    Q_PROPERTY(QString pillText MEMBER pillText CONSTANT FINAL)
    Q_PROPERTY(QColor color MEMBER color CONSTANT FINAL)
    Q_PROPERTY(QString expText MEMBER expText CONSTANT FINAL)
    Q_PROPERTY(double progress MEMBER progress CONSTANT FINAL)
    Q_PROPERTY(QString hint MEMBER hint CONSTANT FINAL)
    Q_PROPERTY(QString levelText MEMBER levelText CONSTANT FINAL)

public:
    bool shown = false;
    QString pillText;  // "等级 C", or "等级" without a rank
    QColor color;
    QString expText;   // "经验 450"; "" while unknown
    double progress = 0;
    QString hint;      // "" for none
    QString levelText; // "Lv.3"; "" while unknown

    bool operator==(const LevelCard &) const = default;
};

// The profile tab: the header and body of a member or a visitor, the level card, the three statistics and the
// entries, each of which opens its page or sheet. It holds nothing of the controller's; its one state of its
// own is the member whose statistics it last asked for, kept so that they load once per signed-in account
// (again after a switch, and again after signing out and in).
class ProfilePageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    // The root view's theme, which the theme sheet opens with and acts on.
    Q_PROPERTY(KelvuAppState *appState READ appState WRITE setAppState NOTIFY appStateChanged FINAL)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed FINAL)
    // The saved accounts are still being checked: the header shows the account being checked (accountKnown) or
    // waits, the statistics load, and the entries are those that need no member; never the visitor's login call.
    Q_PROPERTY(bool restoring READ restoring NOTIFY changed FINAL)
    Q_PROPERTY(bool accountKnown READ accountKnown NOTIFY changed FINAL)
    Q_PROPERTY(QString name READ name NOTIFY changed FINAL)
    Q_PROPERTY(QString avatarAddress READ avatarAddress NOTIFY changed FINAL)
    // "UID " and the id, or "欢迎回来" without one.
    Q_PROPERTY(QString idLine READ idLine NOTIFY changed FINAL)
    Q_PROPERTY(bool canOpenOwnProfile READ canOpenOwnProfile NOTIFY changed FINAL)
    Q_PROPERTY(LevelCard levelCard READ levelCard NOTIFY changed FINAL)
    Q_PROPERTY(QString historyCountText READ historyCountText NOTIFY changed FINAL)
    Q_PROPERTY(QString folderCountText READ folderCountText NOTIFY changed FINAL)
    Q_PROPERTY(QString submissionCountText READ submissionCountText NOTIFY changed FINAL)
    // The groups of the body shown: [{title, entries: [{key, icon, title, subtitle, badge}]}]. Notified only
    // when they differ, so the entries are not rebuilt on every notification of the controller.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY sectionsChanged FINAL)
    Q_PROPERTY(bool cardLayout READ cardLayout NOTIFY changed FINAL)

public:
    explicit ProfilePageState(QObject *parent = nullptr);

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    KelvuAppState *appState() const { return m_appState; }
    void setAppState(KelvuAppState *appState);

    bool signedIn() const;
    bool restoring() const;
    bool accountKnown() const;
    QString name() const;
    QString avatarAddress() const;
    QString idLine() const;
    bool canOpenOwnProfile() const;
    LevelCard levelCard() const;
    QString historyCountText() const;
    QString folderCountText() const;
    QString submissionCountText() const;
    QVariantList sections() const { return m_sections; }
    bool cardLayout() const;

    // The entries' own keys, which activate() takes.
    struct Entry
    {
        QString key;
        QString icon;
        QString title;
        QString subtitle;
        QString badge;
    };
    struct Section
    {
        QString title;
        QList<Entry> entries;
    };
    QList<Section> bodySections() const;

    // Opens what the entry, statistic or header control of that key opens; an unknown key does nothing.
    // Keys beyond the entries: "avatar", "login", and the statistics "stat-history", "stat-folders" and
    // "stat-submissions".
    Q_INVOKABLE void activate(const QString &key);

    static QString levelRankLabel(std::optional<qint64> level);
    static QColor levelRankColor(std::optional<qint64> level);
    static LevelCard levelCardOf(const std::optional<UserSession> &session, const QList<LevelSection> &sections);
    // The grid of cards: 4 columns from 840 wide, 3 from 560, else 2, and the width of one card.
    Q_INVOKABLE static int columnsFor(double width);
    Q_INVOKABLE static double cardWidthFor(double width);

    static constexpr double cardSpacing = 10;

Q_SIGNALS:
    void controllerChanged();
    void appStateChanged();
    void changed();
    void sectionsChanged();

private:
    void controllerNotified();
    void startStats();
    QVariantList sectionValues() const;
    void push(const QString &page, bool withController);
    void openThemeSheet();
    void requestLogin();

    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    QPointer<KelvuAppState> m_appState;
    std::optional<qint64> m_statsUserId;
    QVariantList m_sections;
};
