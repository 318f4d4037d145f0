/*
 * Declares the addressed event that asks a radar manager to activate.
 */
#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

KELDA_ADDRESSED_EVENT(RadarMgrActivateReq)

} // namespace kelda
