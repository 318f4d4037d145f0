#pragma once

#include "events/DeclareEvent.h"
#include "models/radarinfo/InsData.h"

namespace kelda {

// What the radar's INS reported at one poll; error true (and all values zero) when the query failed.
class RadarMgrInsDataInd : public StatusEvent {
    KELDA_EVENT_CLASS(RadarMgrInsDataInd)

    // The yaw is kept within 0 to 360 degrees, whatever sign the radar gave it.
    explicit RadarMgrInsDataInd(const QString& receiver = UNSPECIFIED, const InsData& insData = InsData(),
                                bool error = false);

    const InsData& getInsData() const { return m_insData; }
    bool getError() const { return m_error; }

private:
    InsData m_insData;
    bool m_error;
};

} // namespace kelda
