#pragma once

#include "arlink/arlink_export.h"

#include <cstdint>
#include <map>
#include <string>

namespace arlink {

// The five kinds of radar data; the value indexes every per-kind table.
enum kelda_data_t : std::int32_t {
    KELDA_STATUS = 0,
    KELDA_RVMAP = 1,
    KELDA_DETECTION = 2,
    KELDA_TRACK = 3,
    KELDA_MEAS = 4,
};

inline constexpr int KELDA_DATA_KINDS = 5;

// True for the five kinds; a value from outside is refused before it indexes anything.
constexpr bool isDataKind(std::int64_t value) {
    return value >= 0 && value < KELDA_DATA_KINDS;
}

ARLINK_API std::map<kelda_data_t, std::uint16_t> getPortDict();
ARLINK_API std::map<kelda_data_t, std::string> getTagDict();
ARLINK_API std::map<kelda_data_t, std::uint64_t> getBufferCapacityDict();
ARLINK_API std::map<kelda_data_t, std::uint64_t> getChunkCapacityDict();
ARLINK_API std::map<kelda_data_t, std::string> getPrefixDict();
ARLINK_API std::map<kelda_data_t, std::string> getNameDict();
ARLINK_API std::map<kelda_data_t, std::string> getSubfolderDict();
// The largest packet received of each kind, far above its record; a length field beyond it is a
// framing error.
ARLINK_API std::map<kelda_data_t, std::uint32_t> getMaxPacketSizeDict();

// Replaces every port 0 by the default port of its kind; a kind without a default throws
// std::out_of_range.
ARLINK_API void setDefaultPorts(std::map<kelda_data_t, std::uint16_t>& ports);

} // namespace arlink
