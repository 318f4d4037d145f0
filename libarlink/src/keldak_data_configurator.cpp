/*
 * Holds the lookup tables for the kelda_data_t kinds, with ports from the caller or getPortDict().
 */
#include "arlink/keldak_data_configurator.h"

#include <utility>

namespace arlink {

keldak_data_configurator::keldak_data_configurator() : keldak_data_configurator(getPortDict()) {}

keldak_data_configurator::keldak_data_configurator(std::map<kelda_data_t, std::uint16_t> ports)
    : m_ports(std::move(ports)), m_tags(getTagDict()), m_bufferCapacities(getBufferCapacityDict()),
      m_chunkCapacities(getChunkCapacityDict()), m_prefixes(getPrefixDict()), m_names(getNameDict()),
      m_maxPacketSizes(getMaxPacketSizeDict()) {
    // Uses the member, since the parameter has been moved from by now.
    setDefaultPorts(m_ports);
}

} // namespace arlink
