#pragma once

#include "core/common/json.h"

#include <QList>
#include <QMetaType>
#include <QtQml/qqmlregistration.h>

// The experience total from which a level applies; progress runs from a level's value to the next one's.
class LevelSection
{
    Q_GADGET
    QML_VALUE_TYPE(levelSection)
    Q_PROPERTY(qint64 levelId READ levelId CONSTANT FINAL)
    Q_PROPERTY(qint64 experience READ experience CONSTANT FINAL)

public:
    LevelSection() = default;
    LevelSection(qint64 levelId, qint64 experience) : m_levelId(levelId), m_experience(experience) {}

    static LevelSection fromJson(const Json &item);
    // data itself or data."list": one section per level above 0, the last of a level winning, in level order.
    static QList<LevelSection> listFromJson(const Json &data);

    qint64 levelId() const { return m_levelId; }
    qint64 experience() const { return m_experience; }

private:
    qint64 m_levelId = 0;
    qint64 m_experience = 0;
};
