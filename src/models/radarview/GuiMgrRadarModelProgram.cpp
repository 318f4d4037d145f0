// Programming of the radar, its status stream and the position requests of the settings dialog.

#include "models/radarview/GuiMgrRadarModel.h"

#include "common/Component.h"
#include "common/Log.h"
#include "config/Config.h"
#include "events/GuiGpsDataInd.h"
#include "events/GuiImuDataInd.h"
#include "events/GuiMgrDialogReq.h"
#include "events/RadarMgrInsDataInd.h"
#include "events/RadarMgrProgramReq.h"
#include "events/RadarMgrProgramRsp.h"
#include "events/RadarMgrStatusEnableReq.h"
#include "events/RadarMgrStatusEnableRsp.h"

#include <cmath>

namespace kelda {

// The slot here names a kind of request, such as SEQ_SETTINGS or SEQ_CHANNEL, and not the radar.
// Each kind draws its sequence number through its own slot, so a settings and a channel request
// can be under way together.
void GuiMgrRadarModel::sendProgramReq(int slot, int32_t group) {
    RadarMgrProgramReq req(managerName(), takeSeq(slot), group);
    m_ctrl->send(req);
}

// Addressed to the controller's own name, so the dialog request comes back to the GUI side and
// does not go to a radar manager.
void GuiMgrRadarModel::sendDialog(const QString& title, const QString& text) {
    GuiMgrDialogReq req(title, text, GuiMgrDialogReq::BUTTONS_OK_ABORT);
    m_ctrl->send(req, m_ctrl->getName(), quint32(0));
}

void GuiMgrRadarModel::onSettingsUpdated() {
    traceEvent("RadarSettingsUpdated");
    // For an Orvel radar this is only the first of two steps; onSettingsProgramRsp sends the
    // parameters once the mission is accepted.
    sendProgramReq(SEQ_SETTINGS, isOrvel() ? PROGRAM_ORV_MISSION : PROGRAM_SETTINGS);
}

void GuiMgrRadarModel::onChannelUpdated() {
    traceEvent("RadarChannelUpdated");
    sendProgramReq(SEQ_CHANNEL, PROGRAM_CHANNEL);
}

void GuiMgrRadarModel::onSettingsProgramRsp() {
    traceCurrent(TRACE);
    if (!isOwn()) {
        return;
    }
    if (isSuccess()) {
        const RadarMgrProgramRsp rsp = Event::FromVariant<RadarMgrProgramRsp>(scxmlEvent());
        // An Orvel radar takes its mission first, then the parameters that go with it.
        if (isRadarOrvMgr(rsp.getSender()) && rsp.getCmdGroup() == PROGRAM_ORV_MISSION) {
            // The second request uses the settings slot again. Its own success carries a different
            // group, so the check above does not match and the chain ends after two steps.
            sendProgramReq(SEQ_SETTINGS, PROGRAM_ORV_PARAMS);
        }
        return;
    }
    // Reached by an own answer that is not a success, for either step. If the mission fails, the
    // parameters are not sent.
    sendDialog(QStringLiteral("Radar Error"),
               isOrvel() ? QStringLiteral("Failed sending fov command to radar.")
                         : QStringLiteral("Failed sending mission set/fov command to radar."));
}

void GuiMgrRadarModel::onChannelProgramRsp() {
    traceCurrent(TRACE);
    if (isOwn() && isFail()) {
        sendDialog(QStringLiteral("Radar Error"),
                   QStringLiteral("Failed sending freq/TCM/VEXIL channel command to radar."));
    }
}

// With the status port switched off in the configuration no request goes out, and no sequence
// number is used up.
void GuiMgrRadarModel::sendStatusEnableReq() {
    if (!Config::getInstance()->dataPortEnable.status) {
        return;
    }
    RadarMgrStatusEnableReq req(managerName(), takeSeq(SEQ_STATUS));
    m_ctrl->send(req);
}

void GuiMgrRadarModel::onStatusEnableRsp() {
    traceCurrent(TRACE);
    if (!isOwn() || !isSuccess()) {
        return;
    }
    const RadarMgrStatusEnableRsp rsp = Event::FromVariant<RadarMgrStatusEnableRsp>(scxmlEvent());
    // Valid ids run from 0 to MAX_READER - 1. The sign is tested before the cast, and an id out of
    // range leaves the reader slot as it was.
    if (rsp.getReaderId() < 0 || uint32_t(rsp.getReaderId()) >= MAX_READER) {
        Log::getInstance().print(WARN, UI, "%s: RadarMgrStatusEnableRsp[%d] with reader id %d out of range",
                                 getId().toLocal8Bit().constData(), int(m_instanceNo),
                                 int(rsp.getReaderId()));
        return;
    }
    // The sender decides which of the two readers the answer carries, and so which slot is filled.
    if (isRadarOrvMgr(rsp.getSender())) {
        m_orvStatusReader = {rsp.getReaderOrv(), uint32_t(rsp.getReaderId())};
    } else {
        m_statusReader = {rsp.getReader(), uint32_t(rsp.getReaderId())};
    }
}

// Only logs the sender and both sequence numbers. The reader named in the dropped answer is not
// taken over, so a late response cannot replace the current one.
void GuiMgrRadarModel::dropStatusEnableRsp() {
    const EventFields f = currentFields();
    Log::getInstance().print(WARN, UI,
                             "%s: RadarMgrStatusEnableRsp[%d] from %s seq (%d) does not match expected (%d), "
                             "dropped",
                             getId().toLocal8Bit().constData(), int(m_instanceNo),
                             f.sender.toLocal8Bit().constData(), int(f.seq), int(m_pendingSeq[SEQ_STATUS]));
}

void GuiMgrRadarModel::onInsDataInd() {
    debugEvent("RadarMgrInsDataInd");
    const RadarMgrInsDataInd ind = Event::FromVariant<RadarMgrInsDataInd>(scxmlEvent());
    // On an error the last good record and its flag stay as they are, so later requests are still
    // answered from it.
    if (ind.getError()) {
        Log::getInstance().print(ERROR, UI, "%s: RadarMgrInsDataInd[%d] Unable to get INS data from radar.",
                                 getId().toLocal8Bit().constData(), int(m_instanceNo));
        return;
    }
    m_insData = ind.getInsData();
    // Set together with the record. onImuStartCollect and onGetGpsData trust m_insData only while
    // this flag is up.
    m_insDataThisConnection = true;
    checkAttitude();
}

// Takes one of two ways: an Orvel radar is answered at once, while for the others a window opens
// in which addImuSample averages until onImuStopCollect reports the means.
void GuiMgrRadarModel::onImuStartCollect() {
    debugEvent("GuiImuStartCollectReq");
    if (isOrvel()) {
        checkAccelCalibration();
        // The radar measures its own attitude: the last INS record of this connection is the answer.
        const bool known =
            m_insDataThisConnection && std::isfinite(m_insData.pitch) && std::isfinite(m_insData.roll);
        // Pitch and roll count only as a pair: if one of them is not finite, both are sent as
        // NO_VALUE.
        GuiImuDataInd ind(int32_t(m_instanceNo), known ? m_insData.pitch : GuiImuDataInd::NO_VALUE,
                          known ? m_insData.roll : GuiImuDataInd::NO_VALUE);
        m_ctrl->raise(ind, true);
        return;
    }
    // Count and means start from zero for each window, so samples of an earlier one do not weigh
    // in.
    m_imuSampleCount = 0;
    m_imuPitch = 0.0f;
    m_imuRoll = 0.0f;
    m_imuCollecting = true;
}

void GuiMgrRadarModel::onImuStopCollect() {
    debugEvent("GuiImuStopCollectReq");
    // An Orvel radar was already answered when the collection started, and a second indication
    // here would be one too many.
    if (isOrvel()) {
        return;
    }
    m_imuCollecting = false;
    // A window without one sound sample measured nothing: its means of 0 would read as a level radar.
    const bool measured = m_imuSampleCount > 0;
    GuiImuDataInd ind(int32_t(m_instanceNo), measured ? m_imuPitch : GuiImuDataInd::NO_VALUE,
                      measured ? m_imuRoll : GuiImuDataInd::NO_VALUE);
    m_ctrl->raise(ind, true);
}

// Keeps a running mean without storing the samples. Pitches of 2, 4 and 9 give 2, then (2 * 1 + 4)
// / 2 = 3, then (3 * 2 + 9) / 3 = 5. The count is raised first, so n is at least 1. Callers must
// pass finite values, as a NaN would stay in the mean until the window is restarted.
void GuiMgrRadarModel::addImuSample(float pitch, float roll) {
    if (!m_imuCollecting) {
        return;
    }
    ++m_imuSampleCount;
    const float n = float(m_imuSampleCount);
    m_imuPitch = (m_imuPitch * (n - 1.0f) + pitch) / n;
    m_imuRoll = (m_imuRoll * (n - 1.0f) + roll) / n;
}

void GuiMgrRadarModel::onGetGpsData() {
    debugEvent("GuiGetGpsDataReq");
    // Without a record of this connection the zero record or an earlier connection's would be taken for
    // where the radar stands; the invalid coordinate says there is no position.
    const QGeoCoordinate where =
        m_insDataThisConnection ? QGeoCoordinate(m_insData.latitude, m_insData.longitude, m_insData.altitude)
                                : QGeoCoordinate();
    // The yaw follows the same rule as the position: without a record of this connection it is
    // sent as NO_VALUE, so the dialog does not take a leftover heading for a measured one.
    GuiGpsDataInd ind(int32_t(m_instanceNo), where,
                      m_insDataThisConnection ? m_insData.yaw : GuiGpsDataInd::NO_VALUE);
    m_ctrl->raise(ind, true);
}

} // namespace kelda
