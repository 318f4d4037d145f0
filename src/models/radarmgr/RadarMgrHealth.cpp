// The health of an arlink radar's data: streams that stop delivering are reported lost and found
// again, and recorded data that could not be written is reported once per connection.

#include "models/radarmgr/RadarMgrModel.h"

#include "common/Log.h"
#include "events/GuiMgrDialogReq.h"
#include "events/RadarMgrDataLostInd.h"

#include <arlink/arlink_plus.h>

namespace kelda {

void RadarMgrModel::sendDataLost(DataPort port, bool error) {
    RadarMgrDataLostInd ind(m_connectSender, port, error);
    sendIndication(ind, m_connectSender);
}

void RadarMgrModel::checkHealth(uint32_t& ctr, bool& lost, DataPort port, const char* ctrName,
                                arlink::kelda_data_t kind) {
    Log::getInstance().print(DEBUG, RADAR, "%s: HealthTimeout: %s = %d", name8().constData(), ctrName,
                             static_cast<int>(ctr));
    if (ctr != 0) {
        ctr = 0;
        if (lost) {
            sendDataLost(port, false);
            lost = false;
        }
        return;
    }
    sendDataLost(port, true);
    lost = true;
    // The library closes a channel whose stream failed; it is opened again if the manager meant it
    // to be open. One closed on purpose (detections closed with the tracks) stays closed, so a scan
    // never shows data it does not record.
    if (!m_simMode && m_arlink && m_channelWanted[static_cast<size_t>(kind)] &&
        !m_arlink->get_collect(kind)) {
        const int opened = setCollect(kind, true);
        Log::getInstance().print(WARN, RADAR, "%s: data channel %d was closed, reopened (%d)",
                                 name8().constData(), static_cast<int>(kind), opened);
    }
}

uint64_t RadarMgrModel::failedWrites() const {
    uint64_t total = 0;
    for (int kind = 0; m_arlink && kind < arlink::KELDA_DATA_KINDS; ++kind) {
        const int failed = m_arlink->get_failed_writes(static_cast<arlink::kelda_data_t>(kind));
        total += failed > 0 ? static_cast<uint64_t>(failed) : 0;
    }
    return total;
}

void RadarMgrModel::checkRecordingWrites() {
    if (m_simMode || m_writeFailReported) {
        return;
    }
    const uint64_t failed = failedWrites();
    if (failed <= m_failedWritesSeen) {
        return;
    }
    m_writeFailReported = true;
    char folder[1024] = {};
    const bool named = m_arlink->get_folder(folder, static_cast<int>(sizeof folder)) == 0;
    const QString where = named ? QString::fromLocal8Bit(folder) : QStringLiteral("the recording folder");
    const QString message = QStringLiteral("Radar %1: recorded data could not be written to %2; %3 chunk "
                                           "file(s) of this recording are lost.")
                                .arg(m_radarIdx + 1)
                                .arg(where)
                                .arg(failed - m_failedWritesSeen);
    Log::getInstance().print(ERROR, RADAR, "%s: %s", name8().constData(), qUtf8Printable(message));
    sendDialog(QStringLiteral("Recording Error"), message, GuiMgrDialogReq::BUTTONS_OK);
}

bool RadarMgrModel::isHealthTimeoutCurrent() const {
    return Timer::isCurrent(m_healthTimer.getId(), scxmlEvent());
}

void RadarMgrModel::enterConnected() {
    logState();
    // The library counts anew for every connection.
    m_failedWritesSeen = 0;
    m_writeFailReported = false;
    m_healthTimer.start(m_periods.health, true, 0);
}

void RadarMgrModel::exitConnected() {
    m_healthTimer.stop();
}

void RadarMgrModel::enterActive() {
    logState();
    // A new scan: the checks count from now, and what was lost before is forgotten.
    m_healthTimer.start(m_periods.health, true, 0);
    m_trackLost = false;
    m_measLost = false;
    m_detLost = false;
}

} // namespace kelda
