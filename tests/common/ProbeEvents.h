/*
 * Declares the events that the tests send, raise and decode.
 */
#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

KELDA_EVENT(ProbeResetReq)
KELDA_STATUS_EVENT(ProbeResetRsp, STATUS_SUCCESS)
KELDA_GUI_EVENT(ProbeConnectReq)

} // namespace kelda
