#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Answers a reset request of the GUI manager.
KELDA_STATUS_EVENT(GuiMgrResetRsp, STATUS_SUCCESS)

} // namespace kelda
