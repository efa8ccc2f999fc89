#pragma once

#include "core/common/json.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One member in today's sign-in ranking. A value: built once, never changed.
class SignRankEntry
{
    Q_GADGET
    QML_VALUE_TYPE(signRankEntry)
    Q_PROPERTY(qint64 userId READ userId CONSTANT FINAL)
    Q_PROPERTY(QString name READ name CONSTANT FINAL)
    Q_PROPERTY(QString avatar READ avatar CONSTANT FINAL)
    Q_PROPERTY(QString nameColor READ nameColor CONSTANT FINAL)
    Q_PROPERTY(qint64 count READ count CONSTANT FINAL)

public:
    struct Fields
    {
        qint64 userId = 0;
        QString name;
        QString avatar;    // normalised address or ""
        QString nameColor; // a colour word such as "red", as delivered
        qint64 count = 0;
    };

    SignRankEntry() = default;
    explicit SignRankEntry(Fields fields) : m_fields(std::move(fields)) {}

    static SignRankEntry fromJson(const Json &item);
    // Data itself or data."list"; objects only; entries without a member dropped; the service's order.
    static QList<SignRankEntry> listFromJson(const Json &data);

    qint64 userId() const { return m_fields.userId; }
    const QString &name() const { return m_fields.name; }
    const QString &avatar() const { return m_fields.avatar; }
    const QString &nameColor() const { return m_fields.nameColor; }
    qint64 count() const { return m_fields.count; }

private:
    Fields m_fields;
};
