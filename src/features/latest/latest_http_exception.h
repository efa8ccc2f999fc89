#pragma once

#include "core/common/kelvu_error.h"

// The latest-content service answered outside 2xx. A sibling of LatestKelvuException rather than a kind of
// it, so the controller can keep it out of the list's error text while a notice still shows its message.
class LatestHttpException : public KelvuError
{
public:
    LatestHttpException(int statusCode, QString message) : KelvuError(std::move(message)), m_statusCode(statusCode) {}

    int statusCode() const noexcept { return m_statusCode; }

private:
    int m_statusCode;
};
