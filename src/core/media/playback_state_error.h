#pragma once

#include "core/common/kelvu_error.h"

// A move the playback state machine refuses; the message names the move and the phase it was tried from.
class PlaybackStateError : public KelvuError
{
public:
    using KelvuError::KelvuError;
};
