#pragma once

#include "core/common/kelvu_error.h"

// The failure of the latest-content service that pages show: the service refused the request, or the
// exchange broke off or came back malformed. The controller raises it too for its own checks before a mark.
class LatestKelvuException : public KelvuError
{
public:
    explicit LatestKelvuException(QString message) : KelvuError(std::move(message)) {}
};
