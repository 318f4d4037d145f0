#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

// The sender becomes the stream's reader and receives its data indications.
KELDA_ADDRESSED_EVENT(RadarMgrStatusEnableReq)

} // namespace kelda
