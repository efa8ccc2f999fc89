#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

// The time labels of the community pages, as pure functions of the time shown (none when unknown) and now.
// Times are read in local time; calendar days are compared by date, so a day of 23 or 25 hours still counts
// as one.
namespace TimeLabels {

// Profile tabs: "刚刚", "N 分钟前", "N 小时前", "N 天前"; none and future times read "刚刚".
QString userTime(const std::optional<QDateTime> &time, const QDateTime &now);
// Conversations and message bubbles: "HH:mm" today, "昨天 HH:mm", "M-D HH:mm" this year, else "YYYY-M-D".
QString msgTime(const std::optional<QDateTime> &time, const QDateTime &now);
// The same, with the calendar days of the zone.
QString msgTime(const std::optional<QDateTime> &time, const QDateTime &now, const QTimeZone &zone);
// Notifications: relative up to a week, then "M-D HH:mm". Empty for no time.
QString notifyTime(const std::optional<QDateTime> &time, const QDateTime &now);
// Saved accounts: "YYYY-MM-DD HH:mm", the year unpadded; empty for no time.
QString accountTimeLabel(const std::optional<QDateTime> &time);

} // namespace TimeLabels
