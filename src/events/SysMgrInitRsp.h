#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// Answers an init request of the system supervisor.
KELDA_STATUS_EVENT(SysMgrInitRsp, STATUS_SUCCESS)

} // namespace kelda
