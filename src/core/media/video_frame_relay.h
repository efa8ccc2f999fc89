#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

class VideoController;

// Shows a controller's picture in a VideoOutput: every frame that reaches the controller's sink is handed to
// the output's sink. Several outputs may show one controller, so a page and an overlay can share a player.
//
//     VideoOutput { id: picture }
//     VideoFrameRelay { controller: player.controller; videoSink: picture.videoSink }
class VideoFrameRelay : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("core/platform/video_controller.h")
    Q_PROPERTY(VideoController *controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(QVideoSink *videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged FINAL)

public:
    explicit VideoFrameRelay(QObject *parent = nullptr);

    VideoController *controller() const { return m_controller; }
    void setController(VideoController *controller);
    QVideoSink *videoSink() const { return m_target; }
    void setVideoSink(QVideoSink *sink);

Q_SIGNALS:
    void controllerChanged();
    void videoSinkChanged();

private:
    void reconnect();

    QPointer<VideoController> m_controller;
    QPointer<QVideoSink> m_target;
    QMetaObject::Connection m_frames;
};
