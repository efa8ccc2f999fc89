/*
 * Holds one session and turns its controller's many signals into the single changed() that every
 * property here uses. attach() puts a session in; detach(), close() or the controller's
 * destruction takes it out. The floating flag decides who is responsible for the controller, so
 * detach() leaves a floating session alone and close() tears down only a controller that floated.
 */
#include "features/video/player/floating_video_controller.h"

#include "core/common/detached_task.h"
#include "core/media/kelvu_audio_handler.h"
#include "core/media/kelvu_playback_coordinator.h"

#include <QJSEngine>

FloatingVideoController::FloatingVideoController(KelvuPlaybackCoordinator &coordinator,
                                                 KelvuAudioHandler &audioHandler, QObject *parent)
    : QObject(parent), m_coordinator(coordinator), m_audioHandler(audioHandler)
{
}

FloatingVideoController::~FloatingVideoController()
{
    stopListening();
}

FloatingVideoController &FloatingVideoController::instance()
{
    static auto *holder =
        new FloatingVideoController(KelvuPlaybackCoordinator::instance(), KelvuAudioHandler::instance(), nullptr);
    return *holder;
}

FloatingVideoController *FloatingVideoController::create(QQmlEngine *, QJSEngine *)
{
    FloatingVideoController *holder = &instance();
    // Without this the QML engine would take ownership of the object the factory returns and
    // delete the process-wide holder with itself.
    QJSEngine::setObjectOwnership(holder, QJSEngine::CppOwnership);
    return holder;
}

void FloatingVideoController::attach(FloatingVideoSession session)
{
    // Read before the session is moved from below.
    VideoController *controller = session.controller();
    if (m_session && m_listened && m_session->controller() == controller) {
        // Same controller: its connections and both flags stay as they are, and only the session's
        // data is replaced.
        m_session.emplace(std::move(session));
    } else {
        stopListening();
        m_session.emplace(std::move(session));
        m_visible = false;
        m_floating = false;
        listenTo(controller);
    }
    Q_EMIT changed();
}

void FloatingVideoController::detach(VideoController *controller)
{
    // A player that detaches late, after another controller was attached, must not drop the newer
    // session.
    if (!m_session || !controller || m_session->controller() != controller || m_floating)
        return;
    stopListening();
    m_session.reset();
    m_visible = false;
    Q_EMIT changed();
}

std::optional<FloatingVideoSession> FloatingVideoController::takeFor(qint64 videoId)
{
    if (!m_floating || !m_session || !m_listened || m_session->preview().id() != videoId)
        return std::nullopt;
    // The session is returned as a copy and stays attached here. With floating cleared the holder
    // no longer owns the controller, so a later detach() can release it.
    m_visible = false;
    m_floating = false;
    Q_EMIT changed();
    return m_session;
}

bool FloatingVideoController::isFloating(const VideoController *controller) const
{
    return m_floating && m_session && controller && m_session->controller() == controller;
}

QCoro::Task<> FloatingVideoController::close()
{
    if (!m_session)
        co_return;
    // Copied first because stopListening() clears m_listened; the floating flag is likewise saved
    // before it is reset. All state is cleared before the first await, so a second close()
    // meanwhile returns at once.
    QPointer<VideoController> controller = m_listened;
    stopListening();
    m_session.reset();
    const bool owned = m_floating;
    m_visible = false;
    m_floating = false;
    Q_EMIT changed();
    if (!owned || !controller)
        co_return;

    m_coordinator.unbindVideo(controller);
    try {
        co_await controller->pause();
    } catch (...) {
        // It is closed either way.
    }
    // The controller can be deleted during any await, so the pointer is tested again after each
    // one.
    if (controller) {
        try {
            co_await controller->dispose();
        } catch (...) {
            // Nothing plays it any more; the media controls are detached all the same.
        }
    }
    co_await m_audioHandler.detach();
    if (controller)
        controller->deleteLater();
}

void FloatingVideoController::startClose()
{
    startDetached(close());
}

void FloatingVideoController::listenTo(VideoController *controller)
{
    m_listened = controller;
    if (!controller)
        return;
    const auto relay = [this] { Q_EMIT changed(); };
    // The list compiles only while all these signals share one member pointer type; a signal with
    // other parameters needs its own connect.
    for (auto signal : {&VideoController::initializedChanged, &VideoController::playingChanged,
                        &VideoController::bufferingChanged, &VideoController::completedChanged,
                        &VideoController::positionChanged, &VideoController::durationChanged,
                        &VideoController::playbackSpeedChanged, &VideoController::volumeChanged,
                        &VideoController::aspectRatioChanged})
        m_connections.append(connect(controller, signal, this, relay));
    m_connections.append(connect(controller, &QObject::destroyed, this, &FloatingVideoController::controllerDestroyed));
}

void FloatingVideoController::stopListening()
{
    // Disconnects by stored handle, so connections others made to the same controller are
    // untouched.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_listened.clear();
}

// Clears what close() clears but pauses and disposes nothing, as the controller is already being
// destroyed. Qt drops its connections itself, so the handles are just forgotten.
void FloatingVideoController::controllerDestroyed()
{
    // A player deleted its controller without detaching it: the session has nothing left to show.
    m_connections.clear();
    m_listened.clear();
    m_session.reset();
    m_visible = false;
    m_floating = false;
    Q_EMIT changed();
}
