#pragma once

#include "events/DeclareEvent.h"

namespace kelda {

// A radar configuration file was loaded and is now current.
KELDA_EVENT(ConfigMgrLoadInd)

} // namespace kelda
