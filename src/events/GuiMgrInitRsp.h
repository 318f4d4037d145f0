#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Answers an init request of the GUI manager.
KELDA_STATUS_EVENT(GuiMgrInitRsp, STATUS_SUCCESS)

} // namespace kelda
