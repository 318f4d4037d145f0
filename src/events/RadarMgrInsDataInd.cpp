#include "events/RadarMgrInsDataInd.h"

#include <cmath>

namespace kelda {

RadarMgrInsDataInd::RadarMgrInsDataInd(const QString& receiver, const InsData& insData, bool error)
    : StatusEvent(QStringLiteral("RadarMgrInsDataInd"), STATUS_IND), m_insData(insData), m_error(error) {
    setReceiver(receiver);
    // One turn off covers what a radar reports; fmod first keeps a wilder value within the range too.
    float yaw = std::fmod(m_insData.yaw, 360.0f);
    if (yaw < 0.0f) {
        yaw += 360.0f;
    }
    m_insData.yaw = yaw;
}

} // namespace kelda
