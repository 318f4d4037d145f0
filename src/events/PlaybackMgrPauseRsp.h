/*
 * Declares the status event that answers a playback manager's pause request.
 */
#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

KELDA_STATUS_EVENT(PlaybackMgrPauseRsp, STATUS_SUCCESS)

} // namespace kelda
