/*
 * Keeps the days signed in the current month in one SignState that the handlers share. The sign
 * call adds today, sign_again adds an earlier day, and sign_list turns the set into flags and
 * totals. Each of these three first calls follow with today's date, so that the set belongs to the
 * running month before it is read or changed. The ranking and the awards are fixed copies of the
 * seed and are sent without asking for an authorization header.
 */
#include "fake_service/fake_service.h"

#include <QDate>
#include <QSet>
#include <memory>

namespace {

FakeReply notSignedIn()
{
    return FakeReply::failure(401, QStringLiteral("请先登录"), 401);
}

// The member's sign-ins of the current month; a new month starts empty.
struct SignState
{
    QDate month;
    QSet<int> days;
    qint64 earlierTimes = 0; // sign-ins before this month

    // Compares the first day of the month, so a change of year counts too. The validity test keeps
    // the first call, when no month is set yet, from counting as a change.
    void follow(const QDate &today)
    {
        const QDate first(today.year(), today.month(), 1);
        if (month.isValid() && month != first)
            days.clear();
        month = first;
    }
};

} // namespace

// Sign-in of the demo member: most days of this month already signed, today not yet, and a ranking and
// reward table to show.
void installSignRoutes(FakeService &api)
{
    const Json seed = loadSeed(QStringLiteral("sign.json"));
    auto state = std::make_shared<SignState>();
    state->follow(QDate::currentDate());
    for (const Json &day : seed.at("signed_days")) {
        // Leaves today open for signing. On the 1st no seeded day passes this test.
        if (day.get<int>() < QDate::currentDate().day())
            state->days.insert(day.get<int>());
    }
    state->earlierTimes = seed.at("all_times_before_month").get<qint64>();

    api.route("GET", QStringLiteral("/v1/sign/sign"), [state](const FakeRequest &request) {
        if (request.header("authorization").isEmpty())
            return notSignedIn();
        const QDate today = QDate::currentDate();
        state->follow(today);
        if (state->days.contains(today.day()))
            return FakeReply::failure(0, QStringLiteral("今天已经签到过了"));
        state->days.insert(today.day());
        return FakeReply::envelope(nullptr, 1, QStringLiteral("签到成功，经验 +5"));
    });

    api.route("GET", QStringLiteral("/v1/sign/sign_list"), [state](const FakeRequest &request) {
        if (request.header("authorization").isEmpty())
            return notSignedIn();
        const QDate today = QDate::currentDate();
        state->follow(today);
        // A row of flags indexed by the day of the month; index 0 stands for no day.
        Json flags = Json::array();
        // The upper bound is included so that the day number is the index: a 30-day month gives 31
        // flags.
        for (int day = 0; day <= today.daysInMonth(); ++day)
            flags.push_back(state->days.contains(day) ? 1 : 0);
        Json data = Json::object();
        data["list"] = flags;
        data["month_times"] = state->days.size();
        // With 40 earlier sign-ins and 12 this month, the total is 52.
        data["all_times"] = state->earlierTimes + state->days.size();
        return FakeReply::envelope(data);
    });

    api.route("POST", QStringLiteral("/v1/sign/sign_again"), [state](const FakeRequest &request) {
        if (request.header("authorization").isEmpty())
            return notSignedIn();
        const QDate today = QDate::currentDate();
        state->follow(today);
        const Json body = request.jsonBody().value_or(Json::object());
        const auto day = body.find("day");
        // The integer test must come before the get calls. Days from 1 to yesterday pass: on the
        // 10th, 9 is accepted and 10 is refused, and on the 1st nothing can be made up.
        if (day == body.end() || !day->is_number_integer() || day->get<int>() < 1 || day->get<int>() >= today.day())
            return FakeReply::failure(0, QStringLiteral("只能补签本月已经过去的日子"));
        if (state->days.contains(day->get<int>()))
            return FakeReply::failure(0, QStringLiteral("这一天已经签到过了"));
        state->days.insert(day->get<int>());
        return FakeReply::envelope(nullptr, 1, QStringLiteral("补签成功"));
    });

    const Json rank = seed.at("rank_today");
    api.route("GET", QStringLiteral("/v1/sign/sign_rank_today"),
              [rank](const FakeRequest &) { return FakeReply::envelope(rank); });

    const Json awards = seed.at("accumulated_awards");
    api.route("GET", QStringLiteral("/v1/sign/accumulated_awards"),
              [awards](const FakeRequest &) { return FakeReply::envelope(awards); });
}
