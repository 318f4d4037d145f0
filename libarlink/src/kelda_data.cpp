#include "arlink/kelda_data.h"

#include "arlink/detection_packet.h"
#include "arlink/meas_packet.h"
#include "arlink/rvmap_packet.h"
#include "arlink/status_packet.h"
#include "arlink/track_packet.h"

namespace arlink {

namespace {

// Everything fixed about one kind of data, so that a kind is described in one place.
struct kind_row {
    kelda_data_t kind;
    std::uint16_t port;
    const char* tag;
    std::uint64_t bufferCapacity;
    std::uint64_t chunkCapacity;
    const char* prefix;
    const char* name;
    const char* subfolder;
    std::uint32_t maxPacketSize;
};

// The largest packet received of each kind. A radar may send more than a record holds (a newer
// schema, padding); such a packet is received whole and its record copied from its start. The
// bound lies far above every record, so only a length that no radar sends is a framing error, and
// far below an allocation that could hurt, times the buffer's 100 packets.
constexpr std::uint32_t KiB = 1024;

const kind_row kindRows[] = {
    {KELDA_STATUS, 29979, "<syststatus>", 100, 1760000, "systat_", "STATUS data", "status_logs", 64 * KiB},
    {KELDA_RVMAP, 29980, "<rangevelocitym>", 100, 10487920, "rvmap_", "RVMAP data", "rvmaps", 2048 * KiB},
    {KELDA_DETECTION, 29981, "<detections>", 100, 41180000, "detection_", "DETECTION data", "detections",
     256 * KiB},
    {KELDA_TRACK, 29982, "<tracktrack>", 100, 20680000, "track_", "TRACK data", "tracks", 512 * KiB},
    {KELDA_MEAS, 29984, "<measurements23>", 100, 6112000, "meas_", "MEASUREMENT data", "measurements",
     512 * KiB},
};

static_assert(sizeof(status_packet) * 16 < 64 * KiB && sizeof(rvmap_packet) * 3 < 2048 * KiB &&
                  sizeof(detection_packet) * 16 < 256 * KiB &&
                  sizeof(track_packet_extended) * 8 < 512 * KiB && sizeof(meas_packet) * 4 < 512 * KiB,
              "every bound lies far above its record");

template <typename Value, typename Field> std::map<kelda_data_t, Value> column(Field kind_row::*field) {
    std::map<kelda_data_t, Value> values;
    for (const kind_row& row : kindRows) {
        values.emplace(row.kind, row.*field);
    }
    return values;
}

} // namespace

std::map<kelda_data_t, std::uint16_t> getPortDict() {
    return column<std::uint16_t>(&kind_row::port);
}

std::map<kelda_data_t, std::string> getTagDict() {
    return column<std::string>(&kind_row::tag);
}

std::map<kelda_data_t, std::uint64_t> getBufferCapacityDict() {
    return column<std::uint64_t>(&kind_row::bufferCapacity);
}

std::map<kelda_data_t, std::uint64_t> getChunkCapacityDict() {
    return column<std::uint64_t>(&kind_row::chunkCapacity);
}

std::map<kelda_data_t, std::string> getPrefixDict() {
    return column<std::string>(&kind_row::prefix);
}

std::map<kelda_data_t, std::string> getNameDict() {
    return column<std::string>(&kind_row::name);
}

std::map<kelda_data_t, std::string> getSubfolderDict() {
    return column<std::string>(&kind_row::subfolder);
}

std::map<kelda_data_t, std::uint32_t> getMaxPacketSizeDict() {
    return column<std::uint32_t>(&kind_row::maxPacketSize);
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
