#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

// Records the status stream while the radar scans.
KELDA_ADDRESSED_EVENT(RadarMgrStatusRecEnableReq)

} // namespace kelda
