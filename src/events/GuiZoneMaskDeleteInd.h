#pragma once

#include "events/DeclareCatalogueEvent.h"

#include <cstdint>

namespace kelda {

// A row of the zone-mask list, to delete.
KELDA_ONE_FIELD_EVENT(GuiZoneMaskDeleteInd, int32_t, m_listIndex, getListIndex, 0)

} // namespace kelda
