#pragma once

#include "common/Timestamp.h"
#include "events/DeclareCatalogueEvent.h"

namespace kelda {

// The playback time that the toolbar clock shows.
KELDA_ONE_FIELD_EVENT(GuiToolbarShowTimeReq, Timestamp, m_time, getTime, Timestamp())

} // namespace kelda
