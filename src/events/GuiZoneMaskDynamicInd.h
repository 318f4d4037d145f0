#pragma once

#include "events/DeclareCatalogueEvent.h"
#include "models/mapmodels/ZoneData.h"

namespace kelda {

// The zone record as the editor holds it now, unchecked, for the live preview.
KELDA_ONE_FIELD_EVENT(GuiZoneMaskDynamicInd, ZoneData, m_zoneData, getZoneData, ZoneData())

} // namespace kelda
