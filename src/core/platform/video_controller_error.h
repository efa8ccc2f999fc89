#pragma once

#include "core/common/kelvu_error.h"

// A failure of a video controller. The player tells the time limit apart from every other failure, since
// it shows its own text for each.
class VideoControllerError : public KelvuError
{
public:
    enum class Kind {
        TimedOut, // the source did not open within the time limit
        Failed,   // the source was refused, could not be opened or decoded, or the operation failed
        Disposed, // the controller was disposed before or during the call
    };

    VideoControllerError(Kind kind, QString message) : KelvuError(std::move(message)), m_kind(kind) {}

    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};
