/*
 * Hands one favourite folder to QML as a read-only value, filled by fromJson or the constructor
 * and offering no setters.
 */
#pragma once

#include "core/common/json.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One favourite folder of a member.
class FavoriteFolder
{
    Q_GADGET
    QML_VALUE_TYPE(favoriteFolder)
    Q_PROPERTY(qint64 id READ id CONSTANT FINAL)
    Q_PROPERTY(QString name READ name CONSTANT FINAL)
    Q_PROPERTY(QString desc READ desc CONSTANT FINAL)
    Q_PROPERTY(qint64 count READ count CONSTANT FINAL)

public:
    // Leaves the name empty; the placeholder title for a missing name comes from fromJson alone.
    FavoriteFolder() = default;
    FavoriteFolder(qint64 id, QString name, QString desc, qint64 count)
        : m_id(id), m_name(std::move(name)), m_desc(std::move(desc)), m_count(count)
    {
    }

    static FavoriteFolder fromJson(const Json &object);

    qint64 id() const { return m_id; }
    const QString &name() const { return m_name; }
    const QString &desc() const { return m_desc; }
    qint64 count() const { return m_count; } // items in the folder

private:
    // 0 is also what fromJson stores when the reply has no readable id.
    qint64 m_id = 0;
    QString m_name;
    QString m_desc;
    qint64 m_count = 0;
};
