/*
 * Turns each operation into a text command and passes it to record(), which logs it and then
 * returns or throws.
 */
#pragma once

#include "core/media/dlna_renderer.h"

#include <QSet>
#include <QStringList>

// A renderer that records what it is sent: "play", "pause", "seek 60", "volume 70", "stop". An operation
// named in failing throws instead.
class RecordingDlnaRenderer final : public DlnaRenderer
{
public:
    explicit RecordingDlnaRenderer(QString name = QStringLiteral("客厅电视")) : m_name(std::move(name)) {}

    QString name() const override { return m_name; }
    QCoro::Task<> play() override { co_await record(QStringLiteral("play")); }
    QCoro::Task<> pause() override { co_await record(QStringLiteral("pause")); }
    QCoro::Task<> seek(std::chrono::seconds position) override
    {
        co_await record(QStringLiteral("seek %1").arg(position.count()));
    }
    QCoro::Task<> setVolume(int percent) override { co_await record(QStringLiteral("volume %1").arg(percent)); }
    QCoro::Task<> stop() override { co_await record(QStringLiteral("stop")); }

    QStringList sent;
    QSet<QString> failing;

private:
    QCoro::Task<> record(QString command)
    {
        // Logged before the failure test, so refused commands are in sent too.
        sent.append(command);
        // Only the word before the first space is compared: "seek" in failing refuses "seek 60"
        // and a seek to any other position.
        if (failing.contains(command.section(u' ', 0, 0)))
            throw std::runtime_error("renderer refused");
        co_return;
    }

    QString m_name;
};
