/*
 * Declares the indication event for a radar manager's deactivation.
 */
#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

KELDA_IND_EVENT(RadarMgrDeactivateInd)

} // namespace kelda
