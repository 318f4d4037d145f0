#pragma once

#include "events/DeclareCatalogueEvent.h"
#include "models/ZoneData.h"

namespace kelda {

// The checked zone record to store; not the one being edited, so currentlySelected is false.
KELDA_ONE_FIELD_EVENT(GuiZoneMaskSaveInd, ZoneData, m_zoneData, getZoneData, ZoneData())

} // namespace kelda
