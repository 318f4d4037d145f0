#pragma once

#include "arlink/arlink_export.h"

#include "arlink/KELDAK_Data.h"
#include "arlink/meas_packet.h"

#include <vector>

namespace arlink {

// Read access to a popped measurement packet, with its measurements copied out.
class ARLINK_API KELDAK_Measurement {
public:
    explicit KELDAK_Measurement(KELDAK_Data&& data);
    meas_packet pod() const;
    const KELDAK_Data& raw() const { return m_data; }
    // The measurements that nMeasurements announces, but no more than the packet holds.
    const std::vector<meas_data>& measurements() const { return m_measurements; }

private:
    KELDAK_Data m_data;
    std::vector<meas_data> m_measurements;
};

} // namespace arlink
