#pragma once

#include "events/DeclareCatalogueEvent.h"

#include <cstdint>

namespace kelda {

// Display tab: the slots whose tracks the filters apply to, bit i for slot i, the whole mask.
KELDA_ONE_FIELD_EVENT(GuiTrackFilterRadarUpdateInd, uint32_t, m_radarMask, getRadarMask, 0u)

} // namespace kelda
