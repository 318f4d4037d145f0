/*
 * Declares the status event that answers a playback manager's resume request.
 */
#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

KELDA_STATUS_EVENT(PlaybackMgrResumeRsp, STATUS_SUCCESS)

} // namespace kelda
