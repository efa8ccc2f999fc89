#include "features/video/danmaku/danmaku_compose_sheet_state.h"

#include "core/common/detached_task.h"

void DanmakuComposeSheetState::setPlayer(QObject *player)
{
    if (m_player == player)
        return;
    m_player = player;
    Q_EMIT playerChanged();
}

void DanmakuComposeSheetState::send(const QString &text)
{
    startDetached(sendText(text));
}

QCoro::Task<> DanmakuComposeSheetState::sendText(QString text)
{
    const QString content = text.trimmed();
    if (content.isEmpty() || m_sending)
        co_return;
    QPointer<DanmakuComposeSheetState> self(this);
    Outcome outcome = Outcome::NotReady;
    setMessage({});
    setSending(true);
    if (m_sender) {
        outcome = co_await m_sender(content);
    } else if (QPointer<KelvuVideoPlayerState> player = qobject_cast<KelvuVideoPlayerState *>(m_player.data())) {
        outcome = co_await player->sendDanmaku(content);
    }
    if (!self)
        co_return;
    if (outcome == Outcome::Sent) {
        // Stays marked: the sheet is closing and takes no second send.
        Q_EMIT sent();
        co_return;
    }
    // The player has told the user why (sign-in, the service's error); only "not ready" is the sheet's to say.
    if (outcome == Outcome::NotReady)
        setMessage(QStringLiteral("播放器尚未准备完成"));
    setSending(false);
}

void DanmakuComposeSheetState::setSending(bool sending)
{
    if (m_sending == sending)
        return;
    m_sending = sending;
    Q_EMIT sendingChanged();
}

void DanmakuComposeSheetState::setMessage(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    Q_EMIT messageChanged();
}
