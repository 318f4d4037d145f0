#pragma once

#include "events/DeclareCatalogueEvent.h"

#include <cstdint>

namespace kelda {

// A row of the zone-mask list, chosen for editing.
KELDA_ONE_FIELD_EVENT(GuiZoneMaskSelectInd, int32_t, m_listIndex, getListIndex, 0)

} // namespace kelda
