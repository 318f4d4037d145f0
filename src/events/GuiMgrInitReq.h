#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Takes the GUI manager out of its reset state.
KELDA_EVENT(GuiMgrInitReq)

} // namespace kelda
