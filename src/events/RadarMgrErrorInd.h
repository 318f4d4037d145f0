/*
 * Declares the indication that carries a radar manager's error to a receiver.
 */
#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

KELDA_IND_EVENT(RadarMgrErrorInd)

} // namespace kelda
