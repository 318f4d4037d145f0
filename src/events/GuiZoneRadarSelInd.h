#pragma once

#include "events/DeclareCatalogueEvent.h"

#include <cstdint>

namespace kelda {

// The slot whose zone masks the masks tab shows and edits.
KELDA_ONE_FIELD_EVENT(GuiZoneRadarSelInd, int32_t, m_radarIndex, getRadarIndex, 0)

} // namespace kelda
