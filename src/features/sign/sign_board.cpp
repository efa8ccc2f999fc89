/*
 * Turns sign-in records into display data: a month grid, award rows sorted by days, rank rows for
 * QML and short texts. Each function works only from its arguments, with today's date passed in
 * rather than read from a clock. The rank list is built row by row through rankRow(), while
 * rankBody() decides separately whether rows or a placeholder appear.
 */
#include "features/sign/sign_board.h"

#include "shared_ui/safe_address.h"

#include <algorithm>

namespace SignBoard {

Calendar calendar(QDate month, QDate today, const QList<int> &signedDays)
{
    Calendar shown;
    shown.month = QDate(month.year(), month.month(), 1);
    // A null or invalid month ends here with no cells and an invalid date, so callers can receive
    // an empty grid.
    if (!shown.month.isValid())
        return shown;
    // Qt numbers Monday 1 to Sunday 7, so a month starting on a Wednesday gets 2 blanks.
    shown.leadingBlanks = shown.month.dayOfWeek() - 1;
    // The year is compared as well as the month, so the same month of another year has neither a
    // today cell nor tappable days.
    const bool currentMonth = today.year() == shown.month.year() && today.month() == shown.month.month();
    const int count = shown.month.daysInMonth();
    shown.days.reserve(count);
    for (int day = 1; day <= count; ++day) {
        DayCell cell;
        cell.day = day;
        cell.isSigned = signedDays.contains(day);
        cell.isToday = currentMonth && day == today.day();
        cell.tappable = currentMonth && !cell.isSigned && day < today.day();
        shown.days.append(cell);
    }
    return shown;
}

QString monthTitle(QDate month)
{
    return QStringLiteral("%1 年 %2 月").arg(month.year()).arg(month.month());
}

QList<AwardRow> awardRows(const SignAwardTable &awards, qint64 allTimes)
{
    QList<AwardRow> rows;
    for (const SignAwardTier &tier : awards) {
        QStringList descriptions;
        for (const SignAward &award : tier.awards)
            descriptions.append(award.desc());
        AwardRow row;
        row.days = tier.times;
        row.label = QStringLiteral("累计 %1 天").arg(tier.times);
        row.text = descriptions.join(QStringLiteral(" + "));
        // Reaching a tier exactly counts: 7 sign-ins reach the 7-day row, 6 do not.
        row.reached = allTimes >= tier.times;
        rows.append(row);
    }
    // A stable sort keeps tiers with equal days in the order the table gave them.
    std::stable_sort(rows.begin(), rows.end(), [](const AwardRow &a, const AwardRow &b) { return a.days < b.days; });
    return rows;
}

QVariantMap rankRow(int rank, const SignRankEntry &entry)
{
    // Indexed by rank - 1, so the check for ranks 1 to 3 below must match the length of this
    // array. Later ranks get an empty colour, and an entry whose user id is 0 is not tappable.
    static const QString rankColors[] = {QStringLiteral("#e6a23c"), QStringLiteral("#9aa0a8"),
                                         QStringLiteral("#d29062")};
    return {
        {QStringLiteral("rank"), rank},
        // As text: a JS number rounds an id past 2^53 into another member's.
        {QStringLiteral("userId"), QString::number(entry.userId())},
        {QStringLiteral("name"), entry.name()},
        {QStringLiteral("avatar"), SafeAddress::http(entry.avatar()).toString()},
        {QStringLiteral("nameColor"), entry.nameColor() == u"red" ? QStringLiteral("#e04f4f") : QString()},
        {QStringLiteral("rankColor"), rank >= 1 && rank <= 3 ? rankColors[rank - 1] : QString()},
        {QStringLiteral("countText"), QStringLiteral("%1 天").arg(entry.count())},
        {QStringLiteral("tappable"), entry.userId() != 0},
    };
}

QVariantList rankRows(const QList<SignRankEntry> &entries, std::optional<int> limit)
{
    QVariantList rows;
    // A limit above the list's size shows the whole list, and a zero or negative one gives no
    // rows. Ranks come from the position in the list, starting at 1, not from the counts, so tied
    // entries still get different ranks.
    const qsizetype count = limit ? std::min<qsizetype>(*limit, entries.size()) : entries.size();
    for (qsizetype i = 0; i < count; ++i)
        rows.append(rankRow(int(i + 1), entries.at(i)));
    return rows;
}

QString rankBody(bool loading, bool hasError, bool empty)
{
    // Loading is tested before the error, so a retry on an empty list shows loading even if the
    // old error is still set. Once there are rows they stay visible through a reload or a failure.
    if (loading && empty)
        return QStringLiteral("loading");
    if (hasError && empty)
        return QStringLiteral("error");
    if (empty)
        return QStringLiteral("empty");
    return QStringLiteral("rows");
}

QString figureText(std::optional<qint64> value)
{
    // Only a missing value gives the dash; a real zero is shown as 0.
    return value ? QString::number(*value) : QStringLiteral("—");
}

} // namespace SignBoard
