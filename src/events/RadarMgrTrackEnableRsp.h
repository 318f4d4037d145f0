/*
 * Hands over the track packet reader, typed for either radar family.
 */
#pragma once

#include "events/DeclareCatalogueEvent.h"

namespace kelda {

KELDA_ENABLE_RSP_EVENT(RadarMgrTrackEnableRsp, arlink::track_packet_extended, ::track_packet_t)

} // namespace kelda
