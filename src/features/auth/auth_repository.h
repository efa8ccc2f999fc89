#pragma once

#include "core/network/kelvu_api_client.h"
#include "features/auth/user_session.h"

#include <QCoroTask>
#include <QString>
#include <optional>

// The answer of a token check. Only a refusal says that the token is no good; an unreachable service says
// nothing about it, so nothing may be deleted or marked expired on that ground.
struct TokenCheck
{
    enum class Outcome { Accepted, Refused, Unreachable };

    Outcome outcome = Outcome::Unreachable;
    std::optional<UserSession> session; // set when accepted
    QString message;                    // why it was refused or could not be made

    bool accepted() const { return outcome == Outcome::Accepted; }
    bool refused() const { return outcome == Outcome::Refused; }
    bool unreachable() const { return outcome == Outcome::Unreachable; }
};

// The login endpoints. Turns a login or a stored token into the session of the signed-in member and puts
// the member's token on the shared client once the service has accepted it. A failed login or check leaves
// the client's token as it was, so a member who fails to add a second account stays signed in.
class AuthRepository
{
public:
    // The client must outlive every operation started here; the repository need not.
    explicit AuthRepository(KelvuApiClient &client);

    // The password is sent exactly as given.
    QCoro::Task<UserSession> login(QString account, QString password);
    // Throws std::invalid_argument before sending anything when the code is not a decimal integer.
    QCoro::Task<UserSession> loginBySms(QString phone, QString code);
    // The service's success message, "" when the reply has none.
    QCoro::Task<QString> sendLoginCode(QString phone);
    // Checks a stored token with a header of its own; the shared client carries it only once accepted.
    // Failures other than those of the web interface pass on.
    QCoro::Task<TokenCheck> restore(QString token);

private:
    static QCoro::Task<UserSession> completeLogin(KelvuApiClient &client, ApiResponse response);
    static UserSession sessionFromUserInfo(const QString &token, const Json &data);

    KelvuApiClient &m_client;
};
