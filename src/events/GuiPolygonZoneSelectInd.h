#pragma once

#include "events/DeclareCatalogueEvent.h"

#include <cstdint>

namespace kelda {

// A row of the polygon-zone list, chosen for editing.
KELDA_ONE_FIELD_EVENT(GuiPolygonZoneSelectInd, int32_t, m_listIndex, getListIndex, 0)

} // namespace kelda
