/*
 * Turns credentials or a stored token into a member's session. Both logins post their data and
 * pass the reply to completeLogin(), which takes the token from it and asks the user info endpoint
 * about it; restore() asks that endpoint directly and sorts failures into a TokenCheck. On either
 * way sessionFromUserInfo() must accept the answer before the token goes onto the shared client.
 * The coroutines use this object only up to their first wait.
 */
#include "features/auth/auth_repository.h"

#include "features/auth/auth_values.h"
#include "core/common/value_converters.h"

#include <stdexcept>

namespace {

const QString userInfoPath = QStringLiteral("/v1/user/info");

// A server failure, a time-out or a rate limit: an answer to something other than the token.
bool isTransient(std::optional<int> status)
{
    // 503, 408 and 429 count as transient, 401 does not, and neither does a missing status.
    return status && ((*status >= 500 && *status <= 599) || *status == 408 || *status == 429);
}

// A failure without a code never had an answer at all (transport or format).
bool saysNothingAboutToken(const KelvuApiException &error)
{
    // The service's code and the HTTP status are both looked at, and one transient value is
    // enough: code 401 sent with status 503 still says nothing about the token.
    return !error.code() || isTransient(error.code()) || isTransient(error.httpStatus());
}

const Json &memberObject(const Json &data)
{
    // The member may be nested under one of these keys or lie directly in the data.
    const Json &chosen = pick(data, {"user", "user_info"});
    return asMap(chosen.is_null() ? data : chosen);
}

} // namespace

AuthRepository::AuthRepository(KelvuApiClient &client) : m_client(client) {}

QCoro::Task<UserSession> AuthRepository::login(QString account, QString password)
{
    ApiFormFields fields;
    fields.append({QStringLiteral("account"), account});
    fields.append({QStringLiteral("password"), password});
    // The reference is taken before the wait, so that completeLogin() can be called even if the
    // repository has gone by then.
    KelvuApiClient &client = m_client;
    auto request = client.postForm(QStringLiteral("/v1/auth/login"), std::move(fields));
    ApiResponse response = co_await std::move(request);
    auto completion = completeLogin(client, std::move(response));
    co_return co_await std::move(completion);
}

QCoro::Task<UserSession> AuthRepository::loginBySms(QString phone, QString code)
{
    // The code goes out as a JSON number, so it is parsed before the request is built; "012345" is
    // sent as 12345.
    const std::optional<qint64> number = AuthValues::decimalInteger(code);
    if (!number)
        throw std::invalid_argument("the SMS login code is not a decimal integer");
    Json body = Json::object();
    body["phone"] = JsonText::toStd(phone);
    body["code"] = *number;
    KelvuApiClient &client = m_client;
    auto request = client.postJson(QStringLiteral("/v1/auth/login_by_sms"), std::move(body));
    ApiResponse response = co_await std::move(request);
    auto completion = completeLogin(client, std::move(response));
    co_return co_await std::move(completion);
}

QCoro::Task<QString> AuthRepository::sendLoginCode(QString phone)
{
    Json body = Json::object();
    body["phone"] = JsonText::toStd(phone);
    auto request = m_client.postJson(QStringLiteral("/v1/auth/send_login_code"), std::move(body));
    const ApiResponse response = co_await std::move(request);
    co_return response.successMessage();
}

QCoro::Task<TokenCheck> AuthRepository::restore(QString token)
{
    KelvuApiClient &client = m_client;
    TokenCheck check;
    ApiResponse response;
    try {
        auto request = client.getWithToken(token, userInfoPath);
        response = co_await std::move(request);
    } catch (const KelvuApiException &error) {
        // Refused is left for answers that do concern the token; callers may act on that outcome.
        check.outcome = saysNothingAboutToken(error) ? TokenCheck::Outcome::Unreachable : TokenCheck::Outcome::Refused;
        check.message = error.message();
        co_return check;
    }
    try {
        // This has its own try because an answer has arrived by now: a failure here is a refusal,
        // whereas the test above would count an exception without a code as unreachable.
        check.session = sessionFromUserInfo(token, response.data);
    } catch (const KelvuApiException &notLoggedIn) {
        check.outcome = TokenCheck::Outcome::Refused;
        check.message = notLoggedIn.message();
        co_return check;
    }
    check.outcome = TokenCheck::Outcome::Accepted;
    client.setAccessToken(token);
    co_return check;
}

// Static, with the client passed in, so it does not depend on the repository's lifetime. The
// response is held by value because its data is read in here.
QCoro::Task<UserSession> AuthRepository::completeLogin(KelvuApiClient &client, ApiResponse response)
{
    const Json &data = asMap(response.data);
    const QString token = asText(pick(data, {"access_token", "token"}));
    if (token.isEmpty())
        throw KelvuApiException(QStringLiteral("登录响应中没有 access_token"));

    // The new token travels on the check alone; the client keeps the previous one until it is accepted.
    auto request = client.getWithToken(token, userInfoPath);
    const ApiResponse info = co_await std::move(request);
    UserSession session = sessionFromUserInfo(token, info.data);
    // Reached only when the check did not throw; until then a failure leaves the previous token in
    // place.
    client.setAccessToken(token);
    co_return session;
}

UserSession AuthRepository::sessionFromUserInfo(const QString &token, const Json &data)
{
    const Json &info = asMap(data);
    const auto login = info.find("login");
    // Only a boolean true counts. A missing field, 1 or "true" is taken as not logged in.
    if (login == info.end() || !login->is_boolean() || !login->get<bool>())
        throw KelvuApiException(QStringLiteral("登录状态校验失败"));

    const Json &member = memberObject(info);
    UserSession session;
    session.accessToken = token;
    session.userId = AuthValues::integer(pick(member, {"id", "user_id"}));
    // A member without a name still gets a text to show, while missing numbers stay unset.
    session.name = asText(pick(member, {"name", "username"}), QStringLiteral("已登录用户"));
    session.avatarUrl = coverUrl(pick(member, {"avatar", "user_avatar"}));
    session.levelId = AuthValues::integer(pick(member, {"level_id", "level_badge"}));
    session.exp = AuthValues::integer(pick(member, {"exp"}));
    session.nekoCoin = AuthValues::real(pick(member, {"neko_coin"}));
    return session;
}
