#pragma once

#include "features/home/records/sign_award.h"
#include "features/home/records/sign_rank_entry.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// What the sign-in pages show, worked out from the controller's records and today's date.
namespace SignBoard {

struct DayCell
{
    int day = 0;
    bool isSigned = false;
    bool isToday = false;
    // A day before today of the current month that is not signed: the make-up card can fill it.
    bool tappable = false;
};

struct Calendar
{
    QDate month; // the first day
    int leadingBlanks = 0;
    QList<DayCell> days;
};

// The month of the first day given, as a Monday-first grid, seen on the date today.
Calendar calendar(QDate month, QDate today, const QList<int> &signedDays);
// "2026 年 12 月"
QString monthTitle(QDate month);

struct AwardRow
{
    qint64 days = 0;
    QString label;   // "累计 7 天"
    QString text;    // the descriptions joined by " + "
    bool reached = false;
};

// Sorted by days, ascending; reached once the accumulated sign-ins are at least the row's days.
QList<AwardRow> awardRows(const SignAwardTable &awards, qint64 allTimes);

// {rank, userId, name, avatar (filtered), nameColor, rankColor, countText, tappable}; an empty colour
// is the theme's own (ink for the name, muted for the rank).
QVariantMap rankRow(int rank, const SignRankEntry &entry);
QVariantList rankRows(const QList<SignRankEntry> &entries, std::optional<int> limit = std::nullopt);

// Which body a rank list shows: "loading", "error", "empty" or "rows".
QString rankBody(bool loading, bool hasError, bool empty);

// A figure of the status card; none shows "—".
QString figureText(std::optional<qint64> value);

} // namespace SignBoard
