#pragma once

#include "features/video/player/kelvu_video_player_state.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

// The sheet that writes one bullet comment. It hands the trimmed text to the player and closes once the
// player has sent it; blanks, a failed send or a player that is not ready yet leave it open with the text.
class DanmakuComposeSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The inline player that sends; a sheet without one says the player is not ready.
    Q_PROPERTY(QObject *player READ player WRITE setPlayer NOTIFY playerChanged FINAL)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged FINAL)
    // Shown under the field when a send could not start.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged FINAL)

public:
    using Outcome = KelvuVideoPlayerState::SendOutcome;
    using Sender = std::function<QCoro::Task<Outcome>(QString)>;

    using QObject::QObject;

    QObject *player() const { return m_player; }
    void setPlayer(QObject *player);
    // Sends through this instead of the player (tests).
    void setSender(Sender sender) { m_sender = std::move(sender); }
    bool sending() const { return m_sending; }
    const QString &message() const { return m_message; }

    Q_INVOKABLE void send(const QString &text);
    QCoro::Task<> sendText(QString text);

Q_SIGNALS:
    void playerChanged();
    void sendingChanged();
    void messageChanged();
    // The comment went out: the sheet closes.
    void sent();

private:
    void setSending(bool sending);
    void setMessage(const QString &message);

    QPointer<QObject> m_player;
    Sender m_sender;
    bool m_sending = false;
    QString m_message;
};
