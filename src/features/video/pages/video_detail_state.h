#pragma once

#include "core/network/content_preview.h"
#include "features/home/records/content_detail.h"
#include "features/home/records/video_quality.h"
#include "features/video/player/player_handle.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class AppController;

// The video page: its detail, play addresses and related items, asked for at once when the page starts and
// applied as each arrives; the two preferences; the settled tab; what the player last reported; and the
// composer that opens once and stays open. A reply that comes after the page went changes nothing.
class VideoDetailState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(ContentPreview preview READ preview WRITE setPreview NOTIFY previewChanged FINAL)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged FINAL)
    // "加载失败：" and the error's text.
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged FINAL)
    Q_PROPERTY(ContentDetail detail READ detail NOTIFY statusChanged FINAL)
    // The service's version of the card.
    Q_PROPERTY(ContentPreview item READ item NOTIFY statusChanged FINAL)
    // The item as the service has it is a video: the danmaku buttons work and the part chips show.
    Q_PROPERTY(bool isVideo READ isVideo NOTIFY statusChanged FINAL)
    Q_PROPERTY(QString statistics READ statistics NOTIFY statusChanged FINAL)
    Q_PROPERTY(bool hasCommentArea READ hasCommentArea NOTIFY statusChanged FINAL)

    Q_PROPERTY(bool qualitiesLoading READ qualitiesLoading NOTIFY qualitiesChanged FINAL)
    Q_PROPERTY(QVariantList qualities READ qualitiesValue NOTIFY qualitiesChanged FINAL)
    Q_PROPERTY(PlayerSlot playerSlot READ playerSlot NOTIFY qualitiesChanged FINAL)
    Q_PROPERTY(bool showPartChips READ showPartChips NOTIFY qualitiesChanged FINAL)
    // One chip a part: {part, label, quality to select, current}; a part keeps the quality playing when it
    // has one of the same name and label.
    Q_PROPERTY(QVariantList partChips READ partChips NOTIFY partChipsChanged FINAL)
    Q_PROPERTY(bool relatedLoading READ relatedLoading NOTIFY relatedChanged FINAL)
    Q_PROPERTY(QVariantList related READ relatedValue NOTIFY relatedChanged FINAL)

    Q_PROPERTY(int tabIndex READ tabIndex NOTIFY tabIndexChanged FINAL)
    Q_PROPERTY(bool danmakuOn READ danmakuOn NOTIFY playerReported FINAL)
    // The quality the player reports as playing; null until it reports one.
    Q_PROPERTY(QVariant currentQuality READ currentQualityValue NOTIFY playerReported FINAL)
    Q_PROPERTY(bool hasPlayer READ hasPlayer NOTIFY playerReported FINAL)

    Q_PROPERTY(double sideRatio READ sideRatio NOTIFY preferencesChanged FINAL)
    Q_PROPERTY(bool composerFull READ composerFull NOTIFY composerChanged FINAL)
    Q_PROPERTY(int commentBottomPadding READ commentBottomPadding NOTIFY composerChanged FINAL)
    // Whenever the player is not shown the page needs a back control of its own.
    Q_PROPERTY(bool showsAppBar READ showsAppBar NOTIFY layoutChanged FINAL)
    // The scroll views keep their offsets under these keys.
    Q_PROPERTY(QString introStorageKey READ introStorageKey NOTIFY previewChanged FINAL)
    Q_PROPERTY(QString commentStorageKey READ commentStorageKey NOTIFY previewChanged FINAL)

public:
    enum class Status { Loading, Failed, Loaded };
    Q_ENUM(Status)
    enum class PlayerSlot { Loading, NoAddress, Player };
    Q_ENUM(PlayerSlot)

    static constexpr int paddingComposerFull = 160;
    static constexpr int paddingComposerCollapsed = 96;

    explicit VideoDetailState(QObject *parent = nullptr);

    QObject *controller() const { return m_controllerObject; }
    void setController(QObject *controller);
    const ContentPreview &preview() const { return m_preview; }
    void setPreview(const ContentPreview &preview);

    Status status() const { return m_status; }
    QString errorText() const { return QStringLiteral("加载失败：") + m_error; }
    const ContentDetail &detail() const { return m_detail; }
    const ContentPreview &item() const { return m_detail.preview(); }
    bool isVideo() const { return m_status == Status::Loaded && item().isVideo(); }
    QString statistics() const;
    bool hasCommentArea() const { return m_detail.commentAreaId().has_value(); }

    bool qualitiesLoading() const { return m_qualitiesLoading; }
    const QList<VideoQuality> &qualities() const { return m_qualities; }
    PlayerSlot playerSlot() const;
    bool showPartChips() const { return isVideo() && !m_qualities.isEmpty(); }
    QVariantList partChips() const;
    bool relatedLoading() const { return m_relatedLoading; }
    const QList<ContentPreview> &related() const { return m_related; }

    int tabIndex() const { return m_tabIndex; }
    bool danmakuOn() const { return m_danmakuOn; }
    const std::optional<VideoQuality> &currentQuality() const { return m_currentQuality; }
    bool hasPlayer() const { return m_player != nullptr; }
    PlayerHandle *player() const { return m_player; }

    double sideRatio() const { return m_sideRatio; }
    bool composerFull() const { return m_fullCommentInput || m_composerExpanded; }
    int commentBottomPadding() const { return composerFull() ? paddingComposerFull : paddingComposerCollapsed; }
    bool showsAppBar() const { return m_status != Status::Loaded || playerSlot() != PlayerSlot::Player; }
    QString introStorageKey() const { return QStringLiteral("content-intro-%1").arg(m_preview.id()); }
    QString commentStorageKey() const { return QStringLiteral("content-comment-%1").arg(m_preview.id()); }

    // The page's start: the three requests and the two preferences, once.
    Q_INVOKABLE void start();
    // The error view's "重试": the detail again, and the play addresses and related items if they failed.
    Q_INVOKABLE void retry();

    // The tab view came to rest on a tab; a switch still moving reports nothing.
    Q_INVOKABLE void settleTab(int index);
    // The player, when it is made; it unregisters by going away.
    Q_INVOKABLE void registerPlayer(PlayerHandle *player);
    Q_INVOKABLE void selectQuality(const QVariant &quality);
    Q_INVOKABLE void toggleDanmaku();
    // "发弹幕": the compose sheet, sent through the player; a notice while no player can take one.
    Q_INVOKABLE void composeDanmaku();

    // The composer asked to open: for the rest of the page's life; it takes the focus once laid out.
    Q_INVOKABLE void expandComposer();
    // After a comment was posted.
    Q_INVOKABLE void reloadComments() { Q_EMIT commentsReloadRequested(); }
    Q_INVOKABLE void focusComposer() { Q_EMIT composerFocusRequested(); }

    Q_INVOKABLE void openTag(const QString &tag);
    Q_INVOKABLE void openRelated(const QVariant &preview);
    Q_INVOKABLE void openLink(const QString &address);


Q_SIGNALS:
    void controllerChanged();
    void previewChanged();
    void statusChanged();
    void qualitiesChanged();
    void relatedChanged();
    void partChipsChanged();
    void tabIndexChanged();
    void playerReported();
    void preferencesChanged();
    void composerChanged();
    void layoutChanged();
    void commentsReloadRequested();
    void composerFocusRequested();

private:
    QVariantList qualitiesValue() const;
    QVariantList relatedValue() const;
    QVariant currentQualityValue() const;
    QCoro::Task<> loadDetail();
    QCoro::Task<> loadQualities();
    QCoro::Task<> loadRelated();
    QCoro::Task<> sendDanmaku(QPointer<PlayerHandle> player);

    QPointer<QObject> m_controllerObject;
    QPointer<AppController> m_controller;
    ContentPreview m_preview;
    bool m_started = false;

    Status m_status = Status::Loading;
    QString m_error;
    ContentDetail m_detail;
    quint64 m_detailGeneration = 0;

    bool m_qualitiesLoading = true;
    bool m_qualitiesFailed = false;
    QList<VideoQuality> m_qualities;

    bool m_relatedLoading = true;
    bool m_relatedFailed = false;
    QList<ContentPreview> m_related;

    int m_tabIndex = 0;
    bool m_danmakuOn = true;
    std::optional<VideoQuality> m_currentQuality;
    QPointer<PlayerHandle> m_player;

    double m_sideRatio = 1.0 / 3.0;
    bool m_fullCommentInput = false;
    bool m_composerExpanded = false;
};
