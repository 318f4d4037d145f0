/*
 * Asks a radar manager to end the recording of the status stream.
 */
#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

KELDA_ADDRESSED_EVENT(RadarMgrStatusRecDisableReq)

} // namespace kelda
