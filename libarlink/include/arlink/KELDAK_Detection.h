#pragma once

#include "arlink/arlink_export.h"

#include "arlink/KELDAK_Data.h"
#include "arlink/detection_packet.h"

#include <vector>

namespace arlink {

// Read access to a popped detection packet, with its detections copied out.
class ARLINK_API KELDAK_Detection {
public:
    explicit KELDAK_Detection(KELDAK_Data&& data);
    detection_packet pod() const;
    const KELDAK_Data& raw() const { return m_data; }
    // The detections that nDetections announces, but no more than the packet holds.
    const std::vector<detection_data>& detections() const { return m_detections; }

private:
    KELDAK_Data m_data;
    std::vector<detection_data> m_detections;
};

} // namespace arlink
