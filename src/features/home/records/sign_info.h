#pragma once

#include "core/common/json.h"

#include <QList>
#include <QMetaType>
#include <QtQml/qqmlregistration.h>

// The member's sign-in record for the current month. A value: built once, never changed.
class SignInfo
{
    Q_GADGET
    QML_VALUE_TYPE(signInfo)
    Q_PROPERTY(QList<int> days READ days CONSTANT FINAL)
    Q_PROPERTY(qint64 monthTimes READ monthTimes CONSTANT FINAL)
    Q_PROPERTY(qint64 allTimes READ allTimes CONSTANT FINAL)

public:
    SignInfo() = default;
    SignInfo(QList<int> days, qint64 monthTimes, qint64 allTimes)
        : m_days(std::move(days)), m_monthTimes(monthTimes), m_allTimes(allTimes)
    {
    }

    // Reads the sign-list data; a mistyped value gives zeros and no days. Never fails.
    static SignInfo fromJson(const Json &data);

    // Days of the month (1 to 31) the member signed in on, as delivered.
    const QList<int> &days() const { return m_days; }
    qint64 monthTimes() const { return m_monthTimes; }
    // Every sign-in ever; the reward thresholds are compared with it.
    qint64 allTimes() const { return m_allTimes; }

    bool hasSignedOn(int day) const { return m_days.contains(day); }

private:
    QList<int> m_days;
    qint64 m_monthTimes = 0;
    qint64 m_allTimes = 0;
};
