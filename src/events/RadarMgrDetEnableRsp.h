/*
 * Hands over the detection packet reader, typed for either radar family.
 */
#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

KELDA_ENABLE_RSP_EVENT(RadarMgrDetEnableRsp, arlink::detection_packet, ::detection_packet_t)

} // namespace kelda
