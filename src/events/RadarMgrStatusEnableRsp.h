/*
 * Hands over the status packet reader, typed for either radar family.
 */
#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

KELDA_ENABLE_RSP_EVENT(RadarMgrStatusEnableRsp, arlink::status_packet, ::status_packet_t)

} // namespace kelda
