/*
 * Hands over the measurement packet reader, typed for either radar family.
 */
#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

KELDA_ENABLE_RSP_EVENT(RadarMgrMeasEnableRsp, arlink::meas_packet, ::measurement_packet_t)

} // namespace kelda
