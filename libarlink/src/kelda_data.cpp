#include "arlink/kelda_data.h"

#include "arlink/detection_packet.h"
#include "arlink/meas_packet.h"
#include "arlink/rvmap_packet.h"
#include "arlink/status_packet.h"
#include "arlink/track_packet.h"

namespace arlink {

std::map<kelda_data_t, std::uint16_t> getPortDict() {
    return {{KELDA_STATUS, 29979},
            {KELDA_RVMAP, 29980},
            {KELDA_DETECTION, 29981},
            {KELDA_TRACK, 29982},
            {KELDA_MEAS, 29984}};
}

std::map<kelda_data_t, std::string> getTagDict() {
    return {{KELDA_STATUS, "<syststatus>"},
            {KELDA_RVMAP, "<rangevelocitym>"},
            {KELDA_DETECTION, "<detections>"},
            {KELDA_TRACK, "<tracktrack>"},
            {KELDA_MEAS, "<measurements23>"}};
}

std::map<kelda_data_t, std::uint64_t> getBufferCapacityDict() {
    return {{KELDA_STATUS, 100},
            {KELDA_RVMAP, 100},
            {KELDA_DETECTION, 100},
            {KELDA_TRACK, 100},
            {KELDA_MEAS, 100}};
}

std::map<kelda_data_t, std::uint64_t> getChunkCapacityDict() {
    return {{KELDA_STATUS, 1760000},
            {KELDA_RVMAP, 10487920},
            {KELDA_DETECTION, 41180000},
            {KELDA_TRACK, 20680000},
            {KELDA_MEAS, 6112000}};
}

std::map<kelda_data_t, std::string> getPrefixDict() {
    return {{KELDA_STATUS, "systat_"},
            {KELDA_RVMAP, "rvmap_"},
            {KELDA_DETECTION, "detection_"},
            {KELDA_TRACK, "track_"},
            {KELDA_MEAS, "meas_"}};
}

std::map<kelda_data_t, std::string> getNameDict() {
    return {{KELDA_STATUS, "STATUS data"},
            {KELDA_RVMAP, "RVMAP data"},
            {KELDA_DETECTION, "DETECTION data"},
            {KELDA_TRACK, "TRACK data"},
            {KELDA_MEAS, "MEASUREMENT data"}};
}

std::map<kelda_data_t, std::string> getSubfolderDict() {
    return {{KELDA_STATUS, "status_logs"},
            {KELDA_RVMAP, "rvmaps"},
            {KELDA_DETECTION, "detections"},
            {KELDA_TRACK, "tracks"},
            {KELDA_MEAS, "measurements"}};
}

std::map<kelda_data_t, std::uint32_t> getMaxPacketSizeDict() {
    return {{KELDA_STATUS, sizeof(status_packet)},
            {KELDA_RVMAP, sizeof(rvmap_packet)},
            {KELDA_DETECTION, sizeof(detection_packet)},
            {KELDA_TRACK, sizeof(track_packet_extended)},
            {KELDA_MEAS, sizeof(meas_packet)}};
}

void setDefaultPorts(std::map<kelda_data_t, std::uint16_t>& ports) {
    const auto defaults = getPortDict();
    for (auto& [kind, port] : ports) {
        if (port == 0) {
            port = defaults.at(kind);
        }
    }
}

} // namespace arlink
