/*
 * Keeps a detection packet's bytes and copies its detections out on construction.
 */
#include "arlink/KELDAK_Detection.h"

#include "packet_copy.h"

namespace arlink {

// The items are read from m_data, not the moved-from argument, so m_data must be declared before
// m_detections.
KELDAK_Detection::KELDAK_Detection(KELDAK_Data&& data)
    : m_data(std::move(data)), m_detections(detail::copyItems<detection_data>(
                                   m_data, detection_header_size,
                                   readLittleEndian32(m_data, offsetof(detection_packet, nDetections)))) {}

detection_packet KELDAK_Detection::pod() const {
    detection_packet record;
    detail::copyRecord(m_data, record);
    return record;
}

} // namespace arlink
