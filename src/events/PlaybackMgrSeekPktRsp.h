/*
 * Declares the status event that answers a playback manager's seek request.
 */
#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

KELDA_STATUS_EVENT(PlaybackMgrSeekPktRsp, STATUS_SUCCESS)

} // namespace kelda
