#pragma once

#include "core/network/content_preview.h"
#include "features/home/records/timeline_feed.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The text shared for a member's profile: the title line and the member page on the site.
QString userProfileShareText(const QString &name, qint64 userId);
// "D" … "S+" for levels 1 to 10, else "Lv." and the number.
QString levelLabel(qint64 levelId);
QColor levelColor(const QString &label);

// Where a tap on a profile card leads: a page and the properties it is pushed with (the controller aside).
struct CardRoute
{
    QString page;
    QVariantMap properties;

    friend bool operator==(const CardRoute &, const CardRoute &) = default;
};
// A feed row: a synced post with its resource opens the resource, else the post itself when it has an id.
std::optional<CardRoute> feedCardRoute(const TimelineFeed &feed);
// The forwarded item inside a feed row: a feed opens the feed page, anything else the content page.
CardRoute resourceCardRoute(const ContentPreview &resource);
// A thumbnail of the post's strip: the image viewer over the whole gallery; none for an address that does not
// parse.
std::optional<CardRoute> thumbnailRoute(const QStringList &images, int index);

// The profile pages' texts and routes, for QML.
class ProfileText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ProfileText(QObject *parent = nullptr);

    // levelId: a number or null; "" for null.
    Q_INVOKABLE static QString levelLabel(const QVariant &levelId);
    Q_INVOKABLE static QColor levelColor(const QString &label);
    // "♀" for "female", "女" or "2", "♂" for any other non-empty value, "" for none.
    Q_INVOKABLE static QString genderSymbol(const QString &gender);
    Q_INVOKABLE static QColor genderColor(const QString &gender);
    // The header's self-description: the record's empty-bio value reads as a friendlier line.
    Q_INVOKABLE static QString headerBio(const QString &bio);
    // A follow row's bio: "暂无简介" for an empty one.
    Q_INVOKABLE static QString rowBio(const QString &bio);
    // The first character of the name, or the fallback for an empty name.
    Q_INVOKABLE static QString initial(const QString &name, const QString &fallback);
    // "12 赞 · 3 评论 · 5 分钟前", the time told by the controller's clock.
    Q_INVOKABLE static QString feedMeta(QObject *controller, const TimelineFeed &feed);
    // "12 赞 · 456 浏览"
    Q_INVOKABLE static QString contentMeta(const ContentPreview &card);
    // "动态", "视频" or "文章".
    Q_INVOKABLE static QString typeTag(int type);
    // The lines a feed row's text takes: 4 for a plain text over a forwarded item, else all.
    Q_INVOKABLE static int feedTextLines(const TimelineFeed &feed);

    // Push what a tap leads to; nothing when it leads nowhere.
    Q_INVOKABLE static void openFeed(QObject *controller, const TimelineFeed &feed);
    Q_INVOKABLE static void openResource(QObject *controller, const ContentPreview &resource);
    Q_INVOKABLE static void openThumbnail(const QStringList &images, int index);
    Q_INVOKABLE static bool thumbnailOpens(const QStringList &images, int index);
};
