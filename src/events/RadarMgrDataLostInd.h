#pragma once

#include "events/DeclareEvent.h"

#include <cstdint>

namespace kelda {

// A data stream fell silent (error true) or flows again (false). Ports: 0 status, 1 tracks,
// 2 measurements, 3 detections, 4 kinematics.
class RadarMgrDataLostInd : public StatusEvent {
    KELDA_EVENT_CLASS(RadarMgrDataLostInd)

    explicit RadarMgrDataLostInd(const QString& receiver = UNSPECIFIED, int32_t dataPort = 0,
                                 bool error = true)
        : StatusEvent(QStringLiteral("RadarMgrDataLostInd"), STATUS_IND), m_dataPort(dataPort),
          m_error(error) {
        setReceiver(receiver);
    }

    int32_t getDataPort() const { return m_dataPort; }
    bool getError() const { return m_error; }

private:
    int32_t m_dataPort;
    bool m_error;
};

} // namespace kelda
