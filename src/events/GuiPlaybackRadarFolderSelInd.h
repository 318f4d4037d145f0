#pragma once

#include "events/DeclareCatalogueEvent.h"

#include <cstdint>

namespace kelda {

// The slot whose recording folder the operator is to choose.
KELDA_ONE_FIELD_EVENT(GuiPlaybackRadarFolderSelInd, int32_t, m_radarIdx, getRadarIdx, 0)

} // namespace kelda
