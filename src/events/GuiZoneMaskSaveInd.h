#pragma once

#include "events/DeclareCatalogueEvent.h"
#include "models/mapmodels/ZoneData.h"

namespace kelda {

// The zone record to store, once it has passed the editor's checks.
KELDA_ONE_FIELD_EVENT(GuiZoneMaskSaveInd, ZoneData, m_zoneData, getZoneData, ZoneData())

} // namespace kelda
