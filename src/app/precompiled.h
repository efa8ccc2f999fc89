#pragma once

// What the precompiled header of the client's files above the core adds to the client's: the controller's
// header and the records' headers that most of those files read. Nothing includes this file; every file
// still includes what it uses.

#include "app/controller/app_controller.h"
#include "core/common/precompiled.h"
#include "features/home/records/community_comment.h"
#include "features/home/rich_text/comment_span.h"
#include "core/network/content_preview.h"
