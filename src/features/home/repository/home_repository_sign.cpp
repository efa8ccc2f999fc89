/*
 * Sends the sign-in requests and reads sign-in data, today's ranking and the accumulated awards,
 * with one client call per method.
 */
#include "features/home/repository/home_repository.h"

#include "core/common/value_converters.h"

QCoro::Task<QString> HomeRepository::sign()
{
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v1/sign/sign"));
    // The caller gets the service's message text; response.data is not looked at.
    co_return response.successMessage();
}

QCoro::Task<SignInfo> HomeRepository::signList()
{
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v1/sign/sign_list"));
    co_return SignInfo::fromJson(response.data);
}

QCoro::Task<> HomeRepository::signAgain(int day)
{
    Json body = Json::object();
    // The day is sent as given, so choosing a valid one is up to the caller.
    body["day"] = day;
    co_await m_client.postJson(QStringLiteral("/v1/sign/sign_again"), std::move(body));
}

QCoro::Task<QList<SignRankEntry>> HomeRepository::signRankToday()
{
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v1/sign/sign_rank_today"));
    co_return SignRankEntry::listFromJson(response.data);
}

QCoro::Task<SignAwardTable> HomeRepository::accumulatedAwards()
{
    const ApiResponse response = co_await m_client.get(QStringLiteral("/v1/sign/accumulated_awards"));
    co_return SignAward::tableFromJson(response.data);
}
