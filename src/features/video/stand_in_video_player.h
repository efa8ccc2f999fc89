/*
 * Declares a player that QML drives through properties and the page through the PlayerHandle
 * interface. Assigning the qualities or selecting one leads to the private coroutine that swaps
 * the controller, and the signals tell QML to read the properties again. The controller and the
 * failure flag share one signal, so both must be up to date before it is emitted.
 */
#pragma once

#include "features/video/player_handle.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class VideoController;
class VideoDetailState;

// The video page's player until the full one lands: one platform controller for the chosen quality,
// picture, play and pause. It registers with the page's state as its player; it takes no bullet comments.
class StandInVideoPlayer : public PlayerHandle
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("core/platform/video_controller.h")
    Q_MOC_INCLUDE("features/video/video_detail_state.h")
    Q_PROPERTY(VideoDetailState *page READ page WRITE setPage NOTIFY pageChanged FINAL)
    Q_PROPERTY(QVariantList qualities READ qualitiesValue WRITE setQualities NOTIFY qualitiesChanged FINAL)
    Q_PROPERTY(VideoController *controller READ controller NOTIFY controllerChanged FINAL)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged FINAL)
    // The source did not open.
    Q_PROPERTY(bool failed READ failed NOTIFY controllerChanged FINAL)
    Q_PROPERTY(QString qualityText READ qualityText NOTIFY qualityTextChanged FINAL)

public:
    explicit StandInVideoPlayer(QObject *parent = nullptr);
    // Defined in the source file, where VideoController is a complete type, as the unique_ptr
    // needs to delete it.
    ~StandInVideoPlayer() override;

    VideoDetailState *page() const { return m_page; }
    void setPage(VideoDetailState *page);
    QVariantList qualitiesValue() const;
    void setQualities(const QVariantList &qualities);
    // Ownership stays here; the pointer holds only until the next quality is opened.
    VideoController *controller() const { return m_controller.get(); }
    bool playing() const;
    bool failed() const { return m_failed; }
    QString qualityText() const;

    Q_INVOKABLE void togglePlay();

    void selectQuality(const VideoQuality &quality) override;
    void toggleDanmaku() override;
    bool acceptsDanmaku() const override { return false; }
    void sendDanmakuText(const QString &) override {}
    std::optional<VideoQuality> currentQuality() const override { return m_current; }
    bool danmakuOn() const override { return m_danmakuOn; }

Q_SIGNALS:
    void pageChanged();
    void qualitiesChanged();
    void controllerChanged();
    void playingChanged();
    void qualityTextChanged();

private:
    // Takes the quality by value, because the caller's reference may be gone when the coroutine
    // resumes.
    QCoro::Task<> open(VideoQuality quality, qint64 position, quint64 generation);
    void release();

    QPointer<VideoDetailState> m_page;
    QList<VideoQuality> m_qualities;
    // Empty until the first selection and not cleared when opening fails, so it names the quality
    // asked for, not one proven to play.
    std::optional<VideoQuality> m_current;
    std::unique_ptr<VideoController> m_controller;
    bool m_failed = false;
    bool m_danmakuOn = true;
    // Number of the latest selection. If a second choice raises it to 2 while the first still
    // waits, that one finds 1 no longer current and stops.
    quint64 m_generation = 0;
};
