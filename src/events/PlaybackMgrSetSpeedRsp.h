/*
 * Declares the status event that answers a playback manager's set-speed request.
 */
#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

KELDA_STATUS_EVENT(PlaybackMgrSetSpeedRsp, STATUS_SUCCESS)

} // namespace kelda
