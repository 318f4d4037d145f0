#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

// Removes the reader with the id from its enable response.
KELDA_DISABLE_REQ_EVENT(RadarMgrKinemDisableReq)

} // namespace kelda
