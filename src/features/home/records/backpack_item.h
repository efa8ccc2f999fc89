/*
 * Carries one backpack entry to QML as a read-only value. There are no setters, so the properties
 * can be CONSTANT: an instance gets its contents when it is constructed and afterwards changes
 * only by assignment of a whole item.
 */
#pragma once

#include "core/common/json.h"

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One kind of item in the member's backpack. A value.
class BackpackItem
{
    Q_GADGET
    QML_VALUE_TYPE(backpackItem)
    Q_PROPERTY(qint64 id READ id CONSTANT FINAL)
    Q_PROPERTY(QString name READ name CONSTANT FINAL)
    Q_PROPERTY(QString tag READ tag CONSTANT FINAL)
    Q_PROPERTY(QString description READ description CONSTANT FINAL)
    Q_PROPERTY(qint64 count READ count CONSTANT FINAL)

public:
    BackpackItem() = default;
    BackpackItem(qint64 id, QString name, QString tag, QString description, qint64 count)
        : m_id(id), m_name(std::move(name)), m_tag(std::move(tag)), m_description(std::move(description)),
          m_count(count)
    {
    }

    static BackpackItem fromJson(const Json &item);

    qint64 id() const { return m_id; }
    const QString &name() const { return m_name; }
    const QString &tag() const { return m_tag; }
    const QString &description() const { return m_description; }
    qint64 count() const { return m_count; }

private:
    // The zero initialisers matter for a default-constructed item, whose numbers would otherwise
    // be indeterminate.
    qint64 m_id = 0;
    QString m_name;
    QString m_tag;
    QString m_description;
    qint64 m_count = 0;
};
