#pragma once

#include "events/DeclareCatalogueEvent.h"

#include <cstdint>

namespace kelda {

// The slot whose heading the display tab edits.
KELDA_ONE_FIELD_EVENT(GuiHeadingRadarSelInd, int32_t, m_radarIdx, getRadarIdx, 0)

} // namespace kelda
