#pragma once

#include "core/common/kelvu_error.h"

#include <QString>
#include <QVariant>

// A refused argument, raised before anything is sent: which argument, why, and the value given.
class InvalidArgumentError : public KelvuError
{
public:
    InvalidArgumentError(QString name, QString message, QVariant value)
        : KelvuError(std::move(message)), m_name(std::move(name)), m_value(std::move(value))
    {
    }

    const QString &name() const noexcept { return m_name; }
    const QVariant &value() const noexcept { return m_value; }

private:
    QString m_name;
    QVariant m_value;
};
