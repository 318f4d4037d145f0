/*
 * Wraps the bytes of an rvmap packet, giving a record copy or direct access to the map.
 */
#include "arlink/KELDAK_Rvmap.h"

#include "packet_copy.h"

namespace arlink {

KELDAK_Rvmap::KELDAK_Rvmap(KELDAK_Data&& data) : m_data(std::move(data)) {}

rvmap_packet KELDAK_Rvmap::pod() const {
    rvmap_packet record;
    detail::copyRecord(m_data, record);
    return record;
}

// Points into m_data without copying; nullptr if no byte follows the header.
const std::uint8_t* KELDAK_Rvmap::map() const {
    return m_data.size() > offsetof(rvmap_packet, rvmap) ? m_data.data() + offsetof(rvmap_packet, rvmap)
                                                         : nullptr;
}

} // namespace arlink
