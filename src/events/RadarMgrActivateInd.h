/*
 * Declares the indication event for a radar manager's activation.
 */
#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

KELDA_IND_EVENT(RadarMgrActivateInd)

} // namespace kelda
