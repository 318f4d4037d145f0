#pragma once

#include "arlink/arlink_export.h"

#include "arlink/KELDAK_Data.h"
#include "arlink/status_packet.h"

namespace arlink {

// Read access to a popped status packet.
class ARLINK_API KELDAK_Status {
public:
    explicit KELDAK_Status(KELDAK_Data&& data);
    // The record; bytes the packet does not hold are zero.
    status_packet pod() const;
    const KELDAK_Data& raw() const { return m_data; }
    // The body from byte 36 on, or nullptr when the packet ends before it.
    const std::uint8_t* body() const;

private:
    KELDAK_Data m_data;
};

} // namespace arlink
