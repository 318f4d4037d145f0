/*
 * Declares the status event that answers a playback manager's stop request.
 */
#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

KELDA_STATUS_EVENT(PlaybackMgrStopRsp, STATUS_SUCCESS)

} // namespace kelda
