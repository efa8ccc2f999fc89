#pragma once

#include "core/common/json.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

struct SignAwardTier;
// The rewards of accumulated sign-ins, in the service's order of thresholds (not sorted).
using SignAwardTable = QList<SignAwardTier>;

// One reward granted on reaching a number of accumulated sign-ins. A value.
class SignAward
{
    Q_GADGET
    QML_VALUE_TYPE(signAward)
    Q_PROPERTY(QString desc READ desc CONSTANT FINAL)

public:
    SignAward() = default;
    explicit SignAward(QString desc) : m_desc(std::move(desc)) {}

    static SignAward fromJson(const Json &item);
    // The table from an object keyed by thresholds. Keys that are not integers and values that are not
    // arrays are skipped; a later key naming the same threshold replaces the earlier one's awards in place.
    static SignAwardTable tableFromJson(const Json &data);

    const QString &desc() const { return m_desc; }

private:
    QString m_desc;
};

struct SignAwardTier
{
    qint64 times = 0; // accumulated sign-ins that grant the awards
    QList<SignAward> awards;
};
