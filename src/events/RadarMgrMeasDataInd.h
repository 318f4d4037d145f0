#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

// New packets wait in the buffer. Sent only to a reader that had read everything before, so one
// reading of all that is new answers each indication.
KELDA_DATA_IND_EVENT(RadarMgrMeasDataInd)

} // namespace kelda
