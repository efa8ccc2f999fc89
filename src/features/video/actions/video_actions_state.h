#pragma once

#include "core/network/content_preview.h"
#include "features/content/export/article_export_data.h"
#include "features/content/export/export_result.h"
#include "features/home/records/resource_reaction_status.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppController;

// The interaction row under every detail page: like, dislike, favourite, coin, download and the more sheet.
// Nothing changes before the service confirmed it: reactions and favourites are read again afterwards.
// Reactions and favourites share one busy flag, coins have their own. Every late reply checks that the row
// still exists.
class VideoActionsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(ContentPreview preview READ preview WRITE setPreview NOTIFY itemChanged FINAL)
    // The feed page gives 3; -1 (none) lets the preview's type decide.
    Q_PROPERTY(int resourceType READ explicitResourceType WRITE setResourceType NOTIFY itemChanged FINAL)
    // The feed page gives "feed"; empty lets the preview's type decide.
    Q_PROPERTY(QString linkPath READ explicitLinkPath WRITE setLinkPath NOTIFY itemChanged FINAL)
    // The article page's raw body; null elsewhere.
    Q_PROPERTY(QVariant articleContent READ articleContent WRITE setArticleContent NOTIFY itemChanged FINAL)
    Q_PROPERTY(QVariant commentAreaId READ commentAreaId WRITE setCommentAreaId NOTIFY itemChanged FINAL)
    // The video pane's play addresses and the quality playing (the download entry).
    Q_PROPERTY(QVariantList qualities READ qualities WRITE setQualities NOTIFY itemChanged FINAL)
    Q_PROPERTY(QVariant selectedQuality READ selectedQuality WRITE setSelectedQuality NOTIFY itemChanged FINAL)

    Q_PROPERTY(int effectiveResourceType READ effectiveResourceType NOTIFY itemChanged FINAL)
    Q_PROPERTY(bool canReward READ canReward NOTIFY itemChanged FINAL)
    Q_PROPERTY(bool showsDownload READ showsDownload NOTIFY itemChanged FINAL)
    // The item's id as text for the download entry: read from the preview in QML, it would be a JS number,
    // which rounds it past 2^53.
    Q_PROPERTY(QString itemId READ itemId NOTIFY itemChanged FINAL)
    Q_PROPERTY(QString articleLink READ articleLink NOTIFY itemChanged FINAL)
    Q_PROPERTY(bool canExportArticle READ canExportArticle NOTIFY itemChanged FINAL)

    Q_PROPERTY(bool liked READ liked NOTIFY statusChanged FINAL)
    Q_PROPERTY(bool disliked READ disliked NOTIFY statusChanged FINAL)
    Q_PROPERTY(qint64 likeCount READ likeCount NOTIFY statusChanged FINAL)
    Q_PROPERTY(qint64 dislikeCount READ dislikeCount NOTIFY statusChanged FINAL)
    Q_PROPERTY(bool favorited READ favorited NOTIFY statusChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
    Q_PROPERTY(bool rewarding READ rewarding NOTIFY busyChanged FINAL)
    Q_PROPERTY(bool showDislike READ showDislike NOTIFY showDislikeChanged FINAL)

public:
    // Opens a sheet, dialog or page by name and completes with what it closed with; tests script it.
    using Opener = std::function<QCoro::Task<QVariant>(QString name, QVariantMap properties)>;
    static Opener navigatorOpener();

    static inline const QString folderSheetName = QStringLiteral("FavoriteFolderSheet");
    static inline const QString coinSheetName = QStringLiteral("CoinSheet");
    static inline const QString moreSheetName = QStringLiteral("ContentMoreSheet");
    static inline const QString exportDialogName = QStringLiteral("ExportArticleDialog");
    static inline const QString exportProgressName = QStringLiteral("ArticleExportProgressDialog");

    explicit VideoActionsState(QObject *parent = nullptr);

    void setOpener(Opener opener) { m_open = std::move(opener); }

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    const ContentPreview &preview() const { return m_preview; }
    void setPreview(const ContentPreview &preview);
    int explicitResourceType() const { return m_resourceType.value_or(-1); }
    void setResourceType(int type);
    QString explicitLinkPath() const { return m_linkPath; }
    void setLinkPath(const QString &path);
    QVariant articleContent() const { return m_articleContent ? QVariant(*m_articleContent) : QVariant(); }
    void setArticleContent(const QVariant &content);
    QVariant commentAreaId() const { return m_commentAreaId ? QVariant(*m_commentAreaId) : QVariant(); }
    void setCommentAreaId(const QVariant &id);
    QVariantList qualities() const { return m_qualities; }
    void setQualities(const QVariantList &qualities);
    QVariant selectedQuality() const { return m_selectedQuality; }
    void setSelectedQuality(const QVariant &quality);

    // Videos 1, articles 0, feeds 3 only when the page says so.
    int effectiveResourceType() const;
    bool canReward() const;
    bool showsDownload() const { return m_preview.isVideo() && !m_qualities.isEmpty(); }
    QString itemId() const { return QString::number(m_preview.id()); }
    QString linkPath() const;
    // The item's web link: the site's mobile address, the path, "/" and the id.
    QString articleLink() const;
    bool canExportArticle() const;
    bool isFeed() const { return m_resourceType == ContentPreview::feedType; }

    bool liked() const { return m_status && m_status->liked(); }
    bool disliked() const { return m_status && m_status->disliked(); }
    qint64 likeCount() const { return m_status ? m_status->likeCount() : m_preview.likeCount(); }
    qint64 dislikeCount() const { return m_status ? m_status->dislikeCount() : 0; }
    bool favorited() const { return m_favorited; }
    bool busy() const { return m_busy; }
    bool rewarding() const { return m_rewarding; }
    bool showDislike() const { return m_showDislike; }

    // The row's start: the marks and the dislike preference, once.
    Q_INVOKABLE void start();
    // The more sheet's items, top to bottom, by key.
    Q_INVOKABLE QStringList moreItems() const;

    Q_INVOKABLE void like() { startAction(react(false)); }
    Q_INVOKABLE void dislike() { startAction(react(true)); }
    Q_INVOKABLE void toggleFavorite() { startAction(changeFavorite()); }
    Q_INVOKABLE void reward() { startAction(giveCoins()); }
    Q_INVOKABLE void showMore() { startAction(more()); }

    QCoro::Task<> loadStatus();
    QCoro::Task<> react(bool dislike);
    QCoro::Task<> changeFavorite();
    QCoro::Task<> giveCoins();
    QCoro::Task<> more();
    QCoro::Task<> runMoreItem(QString key);
    QCoro::Task<> forwardToFeed();
    QCoro::Task<> copyLink();
    QCoro::Task<> confirmDeleteFeed();
    QCoro::Task<> showExportDialog();
    QCoro::Task<> runExport(ArticleExportOptions options, QList<ArticleExportComment> comments);
    // True only when the user chose "分享".
    QCoro::Task<bool> confirmShare(QList<ExportResult> results);

Q_SIGNALS:
    void controllerChanged();
    void itemChanged();
    void statusChanged();
    void busyChanged();
    void showDislikeChanged();

private:
    void startAction(QCoro::Task<> task);
    bool ensureSignedIn() const;
    void setBusy(bool busy);
    void setRewarding(bool rewarding);

    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    Opener m_open;
    ContentPreview m_preview;
    std::optional<int> m_resourceType;
    QString m_linkPath;
    std::optional<QString> m_articleContent;
    std::optional<qint64> m_commentAreaId;
    QVariantList m_qualities;
    QVariant m_selectedQuality;

    std::optional<ResourceReactionStatus> m_status;
    bool m_favorited = false;
    bool m_busy = false;
    bool m_rewarding = false;
    bool m_showDislike = false;
    bool m_started = false;
};
