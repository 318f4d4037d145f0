#pragma once

#include "arlink/arlink_export.h"

#include "arlink/KELDAK_Data.h"
#include "arlink/rvmap_packet.h"

namespace arlink {

// Read access to a popped range-velocity map packet.
class ARLINK_API KELDAK_Rvmap {
public:
    explicit KELDAK_Rvmap(KELDAK_Data&& data);
    // The record (half a megabyte: keep it off small thread stacks); bytes the packet lacks are zero.
    rvmap_packet pod() const;
    const KELDAK_Data& raw() const { return m_data; }
    // The map from byte 108 on, or nullptr when the packet ends before it.
    const std::uint8_t* map() const;

private:
    KELDAK_Data m_data;
};

} // namespace arlink
