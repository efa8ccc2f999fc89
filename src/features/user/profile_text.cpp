/*
 * Turns members, posts and works into the labels, colours and page routes that profile rows show
 * and follow. Choosing a destination is kept apart from going there: the route functions return a
 * CardRoute as plain data, and the open methods hand it to push(), which adds the controller and
 * calls the Navigator. Nothing is stored apart from constants, so a result depends on the
 * arguments plus the configured site domain, the clock and the current navigator.
 */
#include "features/user/profile_text.h"

#include "app/controller/app_controller.h"
#include "core/navigation/navigator.h"
#include "core/network/service_config.h"
#include "shared_ui/time_labels.h"

#include <QUrl>

namespace {

const QString feedPage = QStringLiteral("FeedDetailPage");
const QString contentPage = QStringLiteral("ContentDetailPage");

void push(QObject *controller, const std::optional<CardRoute> &route)
{
    // Callers hand over the optional unchecked; an empty route ends here.
    if (!route || !Navigator::instance())
        return;
    QVariantMap properties = route->properties;
    // Added to a copy, so the route itself never carries the controller. openThumbnail() passes
    // null, and its page then gets no such property.
    if (controller)
        properties.insert(QStringLiteral("controller"), QVariant::fromValue(controller));
    Navigator::instance()->push(route->page, properties);
}

} // namespace

QString userProfileShareText(const QString &name, qint64 userId)
{
    return QStringLiteral("【") + name + QStringLiteral("的个人空间 - Kelvu 发射(。゜ω゜)ノ\"!】\nhttps://")
        + ServiceConfig::current().siteDomain + QStringLiteral("/member/") + QString::number(userId);
}

QString levelLabel(qint64 levelId)
{
    static const QStringList labels{QStringLiteral("D"), QStringLiteral("D+"), QStringLiteral("C"), QStringLiteral("C+"),
                                    QStringLiteral("B"), QStringLiteral("B+"), QStringLiteral("A"), QStringLiteral("A+"),
                                    QStringLiteral("S"), QStringLiteral("S+")};
    // Level 1 sits at index 0, so 3 reads "C" and 10 reads "S+", while 0 and 11 fall through to
    // "Lv.0" and "Lv.11".
    if (levelId >= 1 && levelId <= labels.size())
        return labels.at(levelId - 1);
    return QStringLiteral("Lv.") + QString::number(levelId);
}

// Matches the spelling levelLabel() produces, so a label changed there must change here too. "D",
// "D+", "Lv.11" and an empty label all end at the last colour. The numbers are ARGB, with 0xFF in
// front for full opacity.
QColor levelColor(const QString &label)
{
    if (label == u"S" || label == u"S+")
        return QColor::fromRgba(0xFFE6A23C);
    if (label == u"A" || label == u"A+")
        return QColor::fromRgba(0xFFE04F4F);
    if (label == u"B" || label == u"B+")
        return QColor::fromRgba(0xFF4F7FE0);
    if (label == u"C" || label == u"C+")
        return QColor::fromRgba(0xFF4FA36C);
    return QColor::fromRgba(0xFF8A9096);
}

std::optional<CardRoute> feedCardRoute(const TimelineFeed &feed)
{
    // Tested before the id, so a synced post with a resource opens the resource even when its own
    // id is positive. Without a resource it falls back to that id.
    if (feed.isAutoSync() && feed.resource())
        return CardRoute{contentPage, {{QStringLiteral("preview"), QVariant::fromValue(*feed.resource())}}};
    if (feed.id() > 0)
        return CardRoute{feedPage, {{QStringLiteral("feedId"), feed.id()}}};
    return std::nullopt;
}

CardRoute resourceCardRoute(const ContentPreview &resource)
{
    if (resource.type() == 3)
        return CardRoute{feedPage, {{QStringLiteral("feedId"), resource.id()}}};
    return CardRoute{contentPage, {{QStringLiteral("preview"), QVariant::fromValue(resource)}}};
}

std::optional<CardRoute> thumbnailRoute(const QStringList &images, int index)
{
    if (index < 0 || index >= images.size())
        return std::nullopt;
    // Strict parsing refuses a malformed address that the default tolerant mode would try to
    // repair. Only the tapped address is checked; the list is passed on whole, so that index still
    // points at the same image.
    const QUrl address(images.at(index), QUrl::StrictMode);
    if (!address.isValid() || address.isEmpty())
        return std::nullopt;
    return CardRoute{QStringLiteral("ImagePreviewPage"),
                     {{QStringLiteral("uri"), images.at(index)},
                      {QStringLiteral("title"), QStringLiteral("动态图片")},
                      {QStringLiteral("uris"), images},
                      {QStringLiteral("initialIndex"), index}}};
}

ProfileText::ProfileText(QObject *parent) : QObject(parent) {}

QString ProfileText::levelLabel(const QVariant &levelId)
{
    // toLongLong() would turn null into 0, and the label would read "Lv.0".
    if (!levelId.isValid() || levelId.isNull())
        return QString();
    // The leading :: is needed: a plain levelLabel() would find this member, convert the number
    // back to a QVariant and call itself without end.
    return ::levelLabel(levelId.toLongLong());
}

QColor ProfileText::levelColor(const QString &label)
{
    return ::levelColor(label);
}

namespace {
bool isFemale(const QString &gender)
{
    return gender == u"female" || gender == u"女" || gender == u"2";
}
} // namespace

QString ProfileText::genderSymbol(const QString &gender)
{
    if (gender.isEmpty())
        return QString();
    return isFemale(gender) ? QStringLiteral("♀") : QStringLiteral("♂");
}

QColor ProfileText::genderColor(const QString &gender)
{
    return isFemale(gender) ? QColor::fromRgba(0xFFE86A9A) : QColor::fromRgba(0xFF4F8FE0);
}

QString ProfileText::headerBio(const QString &bio)
{
    // Only this exact text is replaced; an empty bio stays empty here, unlike in rowBio().
    return bio == u"暂无简介" ? QStringLiteral("这个人很神秘，什么也没写。") : bio;
}

QString ProfileText::rowBio(const QString &bio)
{
    return bio.isEmpty() ? QStringLiteral("暂无简介") : bio;
}

QString ProfileText::initial(const QString &name, const QString &fallback)
{
    if (name.isEmpty())
        return fallback;
    // A character outside the basic plane is two code units.
    return name.left(name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1);
}

QString ProfileText::feedMeta(QObject *controller, const TimelineFeed &feed)
{
    auto *app = qobject_cast<AppController *>(controller);
    // Without an AppController the age of the post is told by the system clock.
    const QDateTime now = app ? app->clock().now() : Clock::system().now();
    return QString::number(feed.likeCount()) + QStringLiteral(" 赞 · ") + QString::number(feed.commentCount())
        + QStringLiteral(" 评论 · ") + TimeLabels::userTime(feed.createdAt(), now);
}

QString ProfileText::contentMeta(const ContentPreview &card)
{
    return QString::number(card.likeCount()) + QStringLiteral(" 赞 · ") + QString::number(card.viewCount())
        + QStringLiteral(" 浏览");
}

QString ProfileText::typeTag(int type)
{
    // Any type other than 3 and 1 reads as an article, 0 included.
    return type == 3 ? QStringLiteral("动态") : type == 1 ? QStringLiteral("视频") : QStringLiteral("文章");
}

int ProfileText::feedTextLines(const TimelineFeed &feed)
{
    return feed.spans().isEmpty() && feed.resource() ? 4 : 0;
}

void ProfileText::openFeed(QObject *controller, const TimelineFeed &feed)
{
    push(controller, feedCardRoute(feed));
}

void ProfileText::openResource(QObject *controller, const ContentPreview &resource)
{
    push(controller, resourceCardRoute(resource));
}

void ProfileText::openThumbnail(const QStringList &images, int index)
{
    push(nullptr, thumbnailRoute(images, index));
}

bool ProfileText::thumbnailOpens(const QStringList &images, int index)
{
    // Asks the function openThumbnail() follows, so the two agree on whether an image has a
    // target.
    return thumbnailRoute(images, index).has_value();
}
