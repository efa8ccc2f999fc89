/*
 * Hands the member's optional numbers to QML as variants through AuthValues::orNull, so that
 * unknown stays distinct from zero.
 */
#include "features/auth/user_session.h"

#include "features/auth/auth_values.h"

QVariant UserSession::userIdValue() const
{
    return AuthValues::orNull(userId);
}

QVariant UserSession::levelIdValue() const
{
    return AuthValues::orNull(levelId);
}

QVariant UserSession::expValue() const
{
    return AuthValues::orNull(exp);
}

QVariant UserSession::nekoCoinValue() const
{
    return AuthValues::orNull(nekoCoin);
}
