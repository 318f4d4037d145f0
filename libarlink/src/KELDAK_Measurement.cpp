/*
 * Keeps a measurement packet's bytes and extracts its measurements once, on construction.
 */
#include "arlink/KELDAK_Measurement.h"

#include "packet_copy.h"

namespace arlink {

// m_data must be declared first, because the count and items come from it.
KELDAK_Measurement::KELDAK_Measurement(KELDAK_Data&& data)
    : m_data(std::move(data)),
      m_measurements(detail::copyItems<meas_data>(
          m_data, meas_header_size, readLittleEndian32(m_data, offsetof(meas_packet, nMeasurements)))) {}

meas_packet KELDAK_Measurement::pod() const {
    meas_packet record;
    detail::copyRecord(m_data, record);
    return record;
}

} // namespace arlink
