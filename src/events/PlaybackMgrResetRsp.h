#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Answers a reset request of a playback manager.
KELDA_STATUS_EVENT(PlaybackMgrResetRsp, STATUS_SUCCESS)

} // namespace kelda
