#pragma once

#include "arlink/arlink_export.h"

#include "arlink/KELDAK_Data.h"
#include "arlink/track_packet.h"

#include <vector>

namespace arlink {

// A popped track packet with its tracks held in the extended form, whichever form the radar sent.
// A packet in the standard form gets its length field rewritten to that of its standard records.
class ARLINK_API KELDAK_Track {
public:
    explicit KELDAK_Track(KELDAK_Data&& data);
    track_packet pod() const;
    track_packet_extended pod_extended() const;
    // The first 128 bytes of each held track, in order.
    std::vector<track_data> standard_data() const;
    const std::vector<track_data_extended>& extended_data() const { return m_tracks; }
    const track_header& header() const { return m_header; }
    bool receivedExtended() const { return m_extended; }

private:
    KELDAK_Data m_data;
    track_header m_header{};
    std::vector<track_data_extended> m_tracks;
    bool m_extended = false;
};

} // namespace arlink
