/*
 * Keeps a status packet's bytes and offers them as a record or from the body on.
 */
#include "arlink/KELDAK_Status.h"

#include "packet_copy.h"

namespace arlink {

namespace {
// The offset of sys_state in status_packet.
constexpr std::size_t bodyOffset = 36;
}

KELDAK_Status::KELDAK_Status(KELDAK_Data&& data) : m_data(std::move(data)) {}

status_packet KELDAK_Status::pod() const {
    status_packet record;
    detail::copyRecord(m_data, record);
    return record;
}

// Points into m_data, so it must not outlive this object.
const std::uint8_t* KELDAK_Status::body() const {
    return m_data.size() > bodyOffset ? m_data.data() + bodyOffset : nullptr;
}

} // namespace arlink
