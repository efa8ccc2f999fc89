#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The one base of every failure the client raises on purpose. Its text form is the message alone, so a
// notice built as "<prefix>：" + message() shows exactly what the user should read.
class KelvuError : public std::exception
{
public:
    explicit KelvuError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8())
    {
    }

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
