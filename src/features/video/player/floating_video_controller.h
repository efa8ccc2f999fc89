#pragma once

#include "core/media/floating_video_holder.h"
#include "core/network/content_preview.h"
#include "core/platform/video_controller.h"
#include "features/video/player/floating_video_session.h"

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

class KelvuAudioHandler;
class KelvuPlaybackCoordinator;
class QJSEngine;
class QQmlEngine;

// The process-wide holder of the one session the floating mini player could show. It notifies every change,
// and while a session is attached it passes on every change of that session's controller (its position
// several times a second while playing), shown or not.
//
// Nothing in this client sets visible or floating: both start false and are only ever cleared, so the window
// never shows, takeFor never hands a session over, detach always releases and close never disposes.
class FloatingVideoController : public QObject, public FloatingVideoHolder<FloatingVideoSession>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed FINAL)
    Q_PROPERTY(bool floating READ floats NOTIFY changed FINAL)
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY changed FINAL)
    Q_PROPERTY(VideoController *controller READ controller NOTIFY changed FINAL)
    Q_PROPERTY(ContentPreview preview READ preview NOTIFY changed FINAL)

public:
    // No default arguments: a default-constructible type would make QML build its own instance.
    FloatingVideoController(KelvuPlaybackCoordinator &coordinator, KelvuAudioHandler &audioHandler, QObject *parent);
    ~FloatingVideoController() override;

    // The one holder of the process, created on first use and never destroyed.
    static FloatingVideoController &instance();
    static FloatingVideoController *create(QQmlEngine *, QJSEngine *);

    const std::optional<FloatingVideoSession> &session() const { return m_session; }
    bool isVisible() const { return m_visible; }
    bool floats() const { return m_floating; }
    bool hasSession() const { return m_session.has_value(); }
    // The session's controller; none without a session or once it is gone.
    VideoController *controller() const { return m_session ? m_listened.data() : nullptr; }
    ContentPreview preview() const { return m_session ? m_session->preview() : ContentPreview(); }

    void attach(FloatingVideoSession session) override;
    void detach(VideoController *controller) override;
    std::optional<FloatingVideoSession> takeFor(qint64 videoId) override;
    bool isFloating(const VideoController *controller) const override;

    // Releases the session; one that floated is unbound, paused, disposed and deleted here, since the holder
    // owned its controller, and the media controls are detached.
    QCoro::Task<> close();
    Q_INVOKABLE void startClose();

Q_SIGNALS:
    void changed();

private:
    friend class TestFloatingVideoController;
    friend class TestFloatingVideoOverlay;
    friend class TestGlobalMediaLayer;

    void listenTo(VideoController *controller);
    void stopListening();
    void controllerDestroyed();

    KelvuPlaybackCoordinator &m_coordinator;
    KelvuAudioHandler &m_audioHandler;
    std::optional<FloatingVideoSession> m_session;
    bool m_visible = false;
    // The holder owns the session's controller while this is set.
    bool m_floating = false;
    QPointer<VideoController> m_listened;
    QList<QMetaObject::Connection> m_connections;
};
