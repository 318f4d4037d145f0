#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

// Orvel managers only: the sender becomes the kinematics reader.
KELDA_ADDRESSED_EVENT(RadarMgrKinemEnableReq)

} // namespace kelda
