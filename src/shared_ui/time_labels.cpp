/*
 * Builds Chinese time labels in two styles: an age in whole units, through elapsedSecs and
 * relative, or a local date with the clock time from hourMinute. The label functions deal with a
 * missing or invalid time first, so the helpers work on valid ones. Where now matters it is a
 * parameter, not read from a clock, which keeps results repeatable.
 */
#include "shared_ui/time_labels.h"

namespace {

constexpr qint64 minuteSecs = 60;
constexpr qint64 hourSecs = 60 * minuteSecs;
constexpr qint64 daySecs = 24 * hourSecs;

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString hourMinute(const QDateTime &local)
{
    return twoDigits(local.time().hour()) + QLatin1Char(':') + twoDigits(local.time().minute());
}

// Whole seconds from the time to now; negative for a time still to come.
qint64 elapsedSecs(const QDateTime &time, const QDateTime &now)
{
    return time.secsTo(now);
}

QString relative(qint64 elapsed)
{
    // A time still to come gives a negative count and lands here too.
    if (elapsed < minuteSecs)
        return QStringLiteral("刚刚");
    // Division drops the remainder: 119 seconds read as 1 分钟前.
    if (elapsed < hourSecs)
        return QString::number(elapsed / minuteSecs) + QStringLiteral(" 分钟前");
    if (elapsed < daySecs)
        return QString::number(elapsed / hourSecs) + QStringLiteral(" 小时前");
    return QString::number(elapsed / daySecs) + QStringLiteral(" 天前");
}

} // namespace

namespace TimeLabels {

QString userTime(const std::optional<QDateTime> &time, const QDateTime &now)
{
    if (!time || !time->isValid())
        return QStringLiteral("刚刚");
    return relative(elapsedSecs(*time, now));
}

QString msgTime(const std::optional<QDateTime> &time, const QDateTime &now)
{
    return msgTime(time, now, QTimeZone::systemTimeZone());
}

QString msgTime(const std::optional<QDateTime> &time, const QDateTime &now, const QTimeZone &zone)
{
    if (!time || !time->isValid())
        return QString();
    // Both times move to the same zone before their dates are compared; near midnight another zone
    // can give another day.
    const QDateTime local = time->toTimeZone(zone);
    const QDate day = local.date();
    const QDate today = now.toTimeZone(zone).date();
    if (day == today)
        return hourMinute(local);
    // Tested before the year, so on 1 January a time on 31 December still reads 昨天.
    if (day == today.addDays(-1))
        return QStringLiteral("昨天 ") + hourMinute(local);
    if (day.year() == today.year())
        return QStringLiteral("%1-%2 ").arg(day.month()).arg(day.day()) + hourMinute(local);
    return QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day());
}

QString notifyTime(const std::optional<QDateTime> &time, const QDateTime &now)
{
    if (!time || !time->isValid())
        return QString();
    const qint64 elapsed = elapsedSecs(*time, now);
    // 6 days and 23 hours read as 6 天前; from 604800 seconds on, the date is shown.
    if (elapsed < 7 * daySecs)
        return relative(elapsed);
    const QDateTime local = time->toLocalTime();
    return QStringLiteral("%1-%2 ").arg(local.date().month()).arg(local.date().day()) + hourMinute(local);
}

QString accountTimeLabel(const std::optional<QDateTime> &time)
{
    if (!time || !time->isValid())
        return QString();
    const QDateTime local = time->toLocalTime();
    const QDate day = local.date();
    // The year fills %1 first, then the two-string arg fills %2 and %3 together.
    return QStringLiteral("%1-%2-%3 ").arg(day.year()).arg(twoDigits(day.month()), twoDigits(day.day()))
        + hourMinute(local);
}

} // namespace TimeLabels
