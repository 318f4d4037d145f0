#pragma once

#include "arlink/arlink_export.h"

#include "arlink/kelda_data.h"

#include <cstdint>
#include <map>
#include <string>

namespace arlink {

// The per-kind constants of one radar: its data ports and the fixed tables of every kind.
// A lookup for a kind that a table does not hold throws std::out_of_range ("map::at").
class ARLINK_API keldak_data_configurator {
public:
    keldak_data_configurator();
    explicit keldak_data_configurator(std::map<kelda_data_t, std::uint16_t> ports);

    std::uint16_t getPort(kelda_data_t kind) const { return m_ports.at(kind); }
    std::string getTag(kelda_data_t kind) const { return m_tags.at(kind); }
    std::uint64_t getBufferCapacity(kelda_data_t kind) const { return m_bufferCapacities.at(kind); }
    std::uint64_t getChunkCapacity(kelda_data_t kind) const { return m_chunkCapacities.at(kind); }
    std::string getFilePrefix(kelda_data_t kind) const { return m_prefixes.at(kind); }
    std::string getDataName(kelda_data_t kind) const { return m_names.at(kind); }
    std::uint32_t getMaxPacketSize(kelda_data_t kind) const { return m_maxPacketSizes.at(kind); }

private:
    std::map<kelda_data_t, std::uint16_t> m_ports;
    std::map<kelda_data_t, std::string> m_tags;
    std::map<kelda_data_t, std::uint64_t> m_bufferCapacities;
    std::map<kelda_data_t, std::uint64_t> m_chunkCapacities;
    std::map<kelda_data_t, std::string> m_prefixes;
    std::map<kelda_data_t, std::string> m_names;
    std::map<kelda_data_t, std::uint32_t> m_maxPacketSizes;
};

} // namespace arlink
