#pragma once

#include "events/DeclareCatalogueEvent.h"

#include <cstdint>

namespace kelda {

// A row of the polygon-zone list, to delete.
KELDA_ONE_FIELD_EVENT(GuiPolygonZoneDeleteInd, int32_t, m_listIndex, getListIndex, 0)

} // namespace kelda
