#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

// Addressed and numbered by the radar view that builds it.
KELDA_ADDRESSED_EVENT(PlaybackMgrPauseReq)

} // namespace kelda
