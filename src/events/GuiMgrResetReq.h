#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Brings the GUI manager back to its reset state.
KELDA_EVENT(GuiMgrResetReq)

} // namespace kelda
