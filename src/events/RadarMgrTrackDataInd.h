#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

// Unread packets wait for the reader: sent only to a reader that had read everything before.
KELDA_DATA_IND_EVENT(RadarMgrTrackDataInd)

} // namespace kelda
