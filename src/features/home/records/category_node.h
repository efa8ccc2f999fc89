#pragma once

#include "core/common/json.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// One node of the category tree, flattened: the tree survives only in parentId.
class CategoryNode
{
    Q_GADGET
    QML_VALUE_TYPE(categoryNode)
    Q_PROPERTY(qint64 id READ id CONSTANT FINAL)
    Q_PROPERTY(QString name READ name CONSTANT FINAL)
    // Undefined in QML for a top-level node.
    Q_PROPERTY(QVariant parentId READ parentIdValue CONSTANT FINAL)

public:
    CategoryNode() = default;
    CategoryNode(qint64 id, QString name, std::optional<qint64> parentId = std::nullopt)
        : m_id(id), m_name(std::move(name)), m_parentId(parentId)
    {
    }

    static CategoryNode fromJson(const Json &object);

    qint64 id() const { return m_id; }
    const QString &name() const { return m_name; }
    std::optional<qint64> parentId() const { return m_parentId; }

private:
    QVariant parentIdValue() const;

    qint64 m_id = 0;
    QString m_name;
    std::optional<qint64> m_parentId;
};
