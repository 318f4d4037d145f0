// The radar view's connect, scan and stop sequence against the slot's radar manager.

#include "models/radarview/GuiMgrRadarModel.h"

#include "common/Component.h"
#include "common/Log.h"
#include "config/Config.h"
#include "events/GuiCmdDone.h"
#include "events/GuiCmdRegionChoiceTransitionFalse.h"
#include "events/GuiCmdRegionChoiceTransitionTrue.h"
#include "events/GuiCmdResponseWait.h"
#include "events/GuiConnectError.h"
#include "events/GuiConnectReq.h"
#include "events/GuiDeactivated.h"
#include "events/GuiDisconnectReq.h"
#include "events/GuiDisconnected.h"
#include "events/GuiFail.h"
#include "events/GuiRadarConnRecoveredInd.h"
#include "events/GuiRadarConnectedInd.h"
#include "events/GuiRadarDisconnectedInd.h"
#include "events/GuiReturnToStarted.h"
#include "events/GuiScanError.h"
#include "events/GuiScanRegionChoiceTransitionFalse.h"
#include "events/GuiScanRegionChoiceTransitionTrue.h"
#include "events/GuiScanStartedInd.h"
#include "events/GuiScanStoppedInd.h"
#include "events/GuiStarted.h"
#include "events/GuiStopped.h"
#include "events/RadarMgrActivateReq.h"
#include "events/RadarMgrConnectInd.h"
#include "events/RadarMgrConnectReq.h"
#include "events/RadarMgrDeactivateReq.h"
#include "events/RadarMgrDetDisableReq.h"
#include "events/RadarMgrDetEnableReq.h"
#include "events/RadarMgrDetEnableRsp.h"
#include "events/RadarMgrDisconnectInd.h"
#include "events/RadarMgrDisconnectReq.h"
#include "events/RadarMgrKinemDisableReq.h"
#include "events/RadarMgrKinemEnableReq.h"
#include "events/RadarMgrKinemEnableRsp.h"
#include "events/RadarMgrMeasDisableReq.h"
#include "events/RadarMgrMeasEnableReq.h"
#include "events/RadarMgrMeasEnableRsp.h"
#include "events/RadarMgrStatusRecDisableReq.h"
#include "events/RadarMgrStatusRecEnableReq.h"
#include "events/RadarMgrTrackDisableReq.h"
#include "events/RadarMgrTrackEnableReq.h"
#include "events/RadarMgrTrackEnableRsp.h"
#include "models/radarinfo/RadarInfo.h"

#include <QHash>

namespace kelda {

namespace {

using RaiseFn = void (*)(Controller*, int32_t);

// Every instantiation has the same signature whatever the event class, so a plain function pointer
// can stand for any of them in the table below.
template <typename T> void raiseOne(Controller* ctrl, int32_t index) {
    T e(index);
    ctrl->raise(e, true);
}

// The fold inserts one entry per listed class, under the name a default-constructed event reports.
// A class in the list therefore needs a default constructor as well as one taking the slot index.
// Two classes reporting the same name would leave only the later one, since QHash::insert replaces
// the value.
template <typename... T> QHash<QString, RaiseFn> raiseTable() {
    QHash<QString, RaiseFn> table;
    (table.insert(T().getName(), &raiseOne<T>), ...);
    return table;
}

// The per-slot events this view raises, by name, in their own classes so that every chart decodes them.
const QHash<QString, RaiseFn>& raisable() {
    // Built on the first call and shared by all slots afterwards. An event has to be listed here
    // before raiseGui() can raise it.
    static const QHash<QString, RaiseFn> table =
        raiseTable<GuiRadarConnectedInd, GuiRadarDisconnectedInd, GuiRadarConnRecoveredInd, GuiConnectError,
                   GuiScanStartedInd, GuiScanStoppedInd, GuiScanError, GuiFail, GuiDisconnected, GuiStarted,
                   GuiStopped, GuiCmdDone, GuiDeactivated, GuiReturnToStarted, GuiCmdResponseWait,
                   GuiScanRegionChoiceTransitionTrue, GuiScanRegionChoiceTransitionFalse,
                   GuiCmdRegionChoiceTransitionTrue, GuiCmdRegionChoiceTransitionFalse>();
    return table;
}

} // namespace

void GuiMgrRadarModel::logState() {
    Log::getInstance().logState(TRACE, UI, getId(), m_ctrl, int32_t(m_instanceNo));
}

// The byte array from toLocal8Bit() is a temporary that lives until the end of the print
// statement, so its pointer must not be kept beyond it.
void GuiMgrRadarModel::traceEvent(const char* what) const {
    Log::getInstance().print(TRACE, UI, "%s: %s[%d]", getId().toLocal8Bit().constData(), what,
                             int(m_instanceNo));
}

void GuiMgrRadarModel::debugEvent(const char* what) const {
    Log::getInstance().print(DEBUG, UI, "%s: %s[%d]", getId().toLocal8Bit().constData(), what,
                             int(m_instanceNo));
}

// Remembers the number under the given slot and overwrites the one before, so a slot knows only
// its latest request. Connect, disconnect, activate and deactivate all go through SEQ_MAIN, while
// requests that are open side by side need slots of their own. The slot is used as an index
// without a range check.
uint32_t GuiMgrRadarModel::takeSeq(int slot) {
    const uint32_t seq = m_ctrl->getSequenceMap().nextSeq();
    m_pendingSeq[size_t(slot)] = seq;
    return seq;
}

// The name is looked up at run time: a misspelt or unlisted one compiles, raises nothing and shows
// only as an error in the log.
void GuiMgrRadarModel::raiseGui(const QString& name) {
    const auto it = raisable().constFind(name);
    if (it == raisable().constEnd()) {
        Log::getInstance().print(ERROR, UI, "%s: cannot raise %s[%d]", getId().toLocal8Bit().constData(),
                                 name.toLocal8Bit().constData(), int(m_instanceNo));
        return;
    }
    (*it)(m_ctrl, int32_t(m_instanceNo));
}

// ---- Connect and disconnect.

void GuiMgrRadarModel::enterDisconnected() {
    logState();
    // Set by onConnLost() and read by both region choices. Cleared here so that a connection made
    // from the disconnected state does not resume the streams of an earlier one.
    m_reconnecting = false;
    // The manager's buffers and recording end with the connection; nothing held refers to them any more.
    m_trackReader.clear();
    m_measReader.clear();
    m_detReader.clear();
    m_statusReader.clear();
    m_orvTrackReader.clear();
    m_orvMeasReader.clear();
    m_orvDetReader.clear();
    m_orvStatusReader.clear();
    m_orvKinemReader.clear();
}

// There is no connection to end, so the answer is raised at once and the manager is not asked.
void GuiMgrRadarModel::onDisconnectReqWhenDisconnected() {
    traceEvent("GuiDisconnectReq");
    raiseGui(QStringLiteral("GuiRadarDisconnectedInd"));
}

void GuiMgrRadarModel::sendConnectReq() {
    RadarMgrConnectReq req(managerName(), takeSeq(SEQ_MAIN));
    m_ctrl->send(req);
}

void GuiMgrRadarModel::sendDisconnectReq() {
    RadarMgrDisconnectReq req(managerName(), takeSeq(SEQ_MAIN));
    m_ctrl->send(req);
}

void GuiMgrRadarModel::startConnectWait() {
    logState();
    // The same timer also guards the command wait, which starts it with m_commandWaitMs. Each wait
    // has to stop it on the way out, or its timeout would run on into the next state.
    m_responseTimer.start(m_connectWaitMs, false, int(m_instanceNo));
}

// The counterpart of startConnectWait(). Besides ending the timeout it turns to the queue that the
// defer methods fill with events arriving at an inconvenient moment.
void GuiMgrRadarModel::endConnectWait() {
    m_responseTimer.stop();
    m_eventQueue.popEvent();
}

// Puts the current event aside in m_eventQueue. When the queue refuses it, the request is lost
// with a warning in the log, and no event tells the requester.
void GuiMgrRadarModel::deferGuiConnectReq() {
    traceEvent("GuiConnectReq");
    if (!m_eventQueue.pushEvent<GuiConnectReq>(scxmlEvent())) {
        Log::getInstance().print(WARN, UI, "%s: GuiConnectReq[%d] dropped, deferred queue full",
                                 getId().toLocal8Bit().constData(), int(m_instanceNo));
    }
}

void GuiMgrRadarModel::deferGuiDisconnectReq() {
    traceEvent("GuiDisconnectReq");
    if (!m_eventQueue.pushEvent<GuiDisconnectReq>(scxmlEvent())) {
        Log::getInstance().print(WARN, UI, "%s: GuiDisconnectReq[%d] dropped, deferred queue full",
                                 getId().toLocal8Bit().constData(), int(m_instanceNo));
    }
}

void GuiMgrRadarModel::deferDisconnectInd() {
    traceEvent("RadarMgrDisconnectInd");
    if (!m_eventQueue.pushEvent<RadarMgrDisconnectInd>(scxmlEvent())) {
        Log::getInstance().print(WARN, UI, "%s: RadarMgrDisconnectInd[%d] dropped, deferred queue full",
                                 getId().toLocal8Bit().constData(), int(m_instanceNo));
    }
}

// Only a failure of this view's own request has an effect. Success raises nothing here, as the
// radar's information arrives separately with RadarMgrConnectInd.
void GuiMgrRadarModel::onConnectRsp() {
    traceCurrent(TRACE);
    if (isOwn() && isFail()) {
        raiseGui(QStringLiteral("GuiFail"));
    }
}

// A reply that is neither a success nor a failure raises nothing, so the state stays as it is.
void GuiMgrRadarModel::onDisconnectRsp() {
    traceCurrent(TRACE);
    if (!isOwn()) {
        return;
    }
    if (isSuccess()) {
        raiseGui(QStringLiteral("GuiDisconnected"));
    } else if (isFail()) {
        raiseGui(QStringLiteral("GuiFail"));
    }
}

void GuiMgrRadarModel::onConnectInd() {
    traceEvent("RadarMgrConnectInd");
    const RadarMgrConnectInd ind = Event::FromVariant<RadarMgrConnectInd>(scxmlEvent());
    m_radarInfo = ind.getRadarInfo();
    if (!m_radarInfo) {
        // The managers always send one; a view without it still works with the family's defaults.
        Log::getInstance().print(WARN, UI, "%s: RadarMgrConnectInd[%d] without radar information",
                                 getId().toLocal8Bit().constData(), int(m_instanceNo));
        m_radarInfo = std::make_shared<RadarInfo>(isOrvel());
    }
}

void GuiMgrRadarModel::enterError() {
    logState();
    raiseGui(QStringLiteral("GuiConnectError"));
}

void GuiMgrRadarModel::enterConnected() {
    logState();
    emit dvChanged(getDv());
    emit nVelChanged(getNVelocities());
    emit zoneHardOptionChanged(getZoneHardOption());
    // Zones are switched off only if the radar information is there and denies the zone mask
    // capability; without information they stay enabled.
    m_ctrl->raise(m_radarInfo && !m_radarInfo->m_capabilityOption.m_zoneMask
                      ? QStringLiteral("GuiZoneDisable")
                      : QStringLiteral("GuiZoneEnable"));
    reloadDisplaySettings();
    updateFov();
    updateAimAssist();
    if (m_zoneMaskSelected) {
        showZoneMasks();
    }
    // Faults of an earlier connection say nothing about this one.
    m_faultMonitoring.clear();
    m_alertDialogTimer.start(ALERT_PERIOD_MS, true, int(m_instanceNo));
    // The attitude of an earlier connection is no verdict on this one; the next INS record decides.
    m_attitudeCheck = AttitudeCheck();
    m_insDataThisConnection = false;
}

void GuiMgrRadarModel::exitConnected() {
    // From here until the next RadarMgrConnectInd the pointer is null, so whoever uses it has to
    // test it first, as checkAccelCalibration() does.
    m_radarInfo.reset();
    // Answers of this connection's enables can no longer come.
    m_unansweredEnables = 0;
    // Raised whatever the radar could do, because enterConnected() may have disabled the zones for
    // one without zone masks.
    m_ctrl->raise(QStringLiteral("GuiZoneEnable"));
    emit guiClearFov();
    hideAimAssist();
    hideZoneMasks();
    clearMapData();
    m_alertDialogTimer.stop();
    // A later connection or playback must not start from where this radar last stood.
    clearKinematicsPlacement();
}

void GuiMgrRadarModel::onConnLost() {
    traceEvent("RadarMgrConnLostInd");
    // Keeps whether the streams were on when the connection broke. enterCmdIdle() and
    // enterCmdResponseWait() clear m_streamsStarted, so the value has to be taken before either
    // runs again. A loss while idle gives false, and nothing is resumed.
    m_reconnecting = m_streamsStarted;
}

// ---- Requests that the current state does not take.

void GuiMgrRadarModel::onStartReqRefused() {
    traceCurrent(TRACE);
    raiseGui(QStringLiteral("GuiScanError"));
}

void GuiMgrRadarModel::onStopReqRefused() {
    traceCurrent(TRACE);
    // With no scan to stop, the wanted end is already reached, so the requester gets the ordinary
    // stopped indication and not an error.
    raiseGui(QStringLiteral("GuiScanStoppedInd"));
}

// ---- The two regions of a connected slot.

void GuiMgrRadarModel::raiseScanChoice() {
    logState();
    // True means the connection was lost with streams running. The command region decides by the
    // same flag in raiseCmdChoice(), so the flag must not change between the two choices or the
    // regions would part ways.
    raiseGui(m_reconnecting ? QStringLiteral("GuiScanRegionChoiceTransitionTrue")
                            : QStringLiteral("GuiScanRegionChoiceTransitionFalse"));
}

void GuiMgrRadarModel::raiseCmdChoice() {
    logState();
    raiseGui(m_reconnecting ? QStringLiteral("GuiCmdRegionChoiceTransitionTrue")
                            : QStringLiteral("GuiCmdRegionChoiceTransitionFalse"));
}

void GuiMgrRadarModel::enterScanError() {
    raiseGui(QStringLiteral("GuiScanError"));
    m_eventQueue.popEvent();
}

void GuiMgrRadarModel::enterScanning() {
    logState();
    m_trackReadTimer.start(READ_PERIOD_MS, true, int(m_instanceNo));
    // The enable replies of this scan hand out the track and kinematics readers again.
    m_trackReader.clear();
    m_orvTrackReader.clear();
    m_orvKinemReader.clear();
    clearMapData();
    // Only this family has a kinematics reader to poll. exitScanning() stops the timer without
    // asking for the family.
    if (isOrvel()) {
        m_kinemReadTimer.start(READ_PERIOD_MS, true, int(m_instanceNo));
    }
    // onDataLostInd() reports a loss as long as any bit is set, so a bit left from the previous
    // scan would keep the slot marked as losing data.
    m_dataLostMask = 0;
    m_useClassScores = false;
}

void GuiMgrRadarModel::exitScanning() {
    clearZoneAlerts();
    m_trackReadTimer.stop();
    m_kinemReadTimer.stop();
}

void GuiMgrRadarModel::enterCmdIdle() {
    logState();
    m_streamsStarted = false;
}

void GuiMgrRadarModel::sendActivateReq() {
    // Start and stop share one response wait. This flag tells onCommandFailure() which of them
    // failed; countDisableReply() clears it before a stop's deactivate.
    m_scanStartRequested = true;
    RadarMgrActivateReq req(managerName(), takeSeq(SEQ_MAIN));
    m_ctrl->send(req);
}

void GuiMgrRadarModel::enterCmdResponseWait() {
    logState();
    // The streams count as off while a command is pending, so a connection lost during the wait is
    // not treated as one to resume.
    m_streamsStarted = false;
    m_responseTimer.start(m_commandWaitMs, false, int(m_instanceNo));
}

void GuiMgrRadarModel::exitCmdResponseWait() {
    m_responseTimer.stop();
}

// A successful reply does nothing yet: the streams are enabled only when RadarMgrActivateInd
// arrives, in onActivateInd().
void GuiMgrRadarModel::onActivateRsp() {
    traceCurrent(TRACE);
    if (isOwn() && isFail()) {
        raiseGui(QStringLiteral("GuiFail"));
        raiseGui(QStringLiteral("GuiCmdDone"));
    }
}

// A failed start is reported and the command closed. A failed stop raises GuiReturnToStarted, the
// same outcome as a refused deactivate in onDeactivateRsp().
void GuiMgrRadarModel::onCommandFailure() {
    if (m_scanStartRequested) {
        raiseGui(QStringLiteral("GuiFail"));
        raiseGui(QStringLiteral("GuiCmdDone"));
    } else {
        raiseGui(QStringLiteral("GuiReturnToStarted"));
    }
}

void GuiMgrRadarModel::onActivateInd() {
    traceEvent("RadarMgrActivateInd");
    raiseGui(QStringLiteral("GuiStarted"));
    const Config* config = Config::getInstance();
    const QString mgr = managerName();
    // Starts from an empty mask, so that an enable left unanswered by an earlier start cannot hold
    // up this scan's stop.
    m_unansweredEnables = 0;
    // Each enable goes out under its own sequence slot because all of them may be open together.
    // Its bit in m_unansweredEnables stays set until enableAnswered() clears it; a stream the
    // configuration leaves off gets no bit and is not waited for.
    if (config->dataPortEnable.track) {
        RadarMgrTrackEnableReq req(mgr, takeSeq(SEQ_MAIN));
        m_ctrl->send(req);
        m_unansweredEnables |= STREAM_TRACK;
    }
    if (config->dataPortEnable.measurement) {
        RadarMgrMeasEnableReq req(mgr, takeSeq(SEQ_MEAS));
        m_ctrl->send(req);
        m_unansweredEnables |= STREAM_MEAS;
    }
    if (config->dataPortEnable.detection) {
        RadarMgrDetEnableReq req(mgr, takeSeq(SEQ_DET));
        m_ctrl->send(req);
        m_unansweredEnables |= STREAM_DET;
    }
    if (config->dataPortEnable.kinematics && isOrvel()) {
        RadarMgrKinemEnableReq req(mgr, takeSeq(SEQ_KINEM));
        m_ctrl->send(req);
        m_unansweredEnables |= STREAM_KINEM;
    }
    // Recording needs three switches at once: the status port itself, recording of status and the
    // master switch.
    if (config->dataPortEnable.status && config->dataRecordEnable.status &&
        config->dataRecordEnable.masterRecord) {
        RadarMgrStatusRecEnableReq req(mgr, takeSeq(SEQ_SETTINGS));
        m_ctrl->send(req);
        m_unansweredEnables |= STREAM_STATUS_REC;
    }
}

void GuiMgrRadarModel::onDeactivateRsp() {
    traceCurrent(TRACE);
    if (!isOwn()) {
        return;
    }
    if (isSuccess()) {
        raiseGui(QStringLiteral("GuiDeactivated"));
    } else if (isFail()) {
        raiseGui(QStringLiteral("GuiReturnToStarted"));
    }
}

// ---- Streams of a started radar.

void GuiMgrRadarModel::enterStarted() {
    logState();
    m_streamsStarted = true;
    // Must equal the number of requests sendStreamDisables() sends: measurement, track, detection
    // and status recording make 4, kinematics makes 5. Too high a count would keep the deactivate
    // from being sent, too low a one would send it before all streams are off.
    m_pendingDisableCount = isOrvel() ? 5 : 4;
}

void GuiMgrRadarModel::exitStarted() {
    // Drops a stop that still waits for enable replies; otherwise a late reply would send the
    // disables after the state was left.
    m_disablesAwaitEnables = false;
}

// Sends a postponed stop once the last open enable is answered. With track and measurement open,
// the track reply leaves one bit and sends nothing; the measurement reply empties the mask and the
// disables go out.
void GuiMgrRadarModel::enableAnswered(StreamBit stream) {
    m_unansweredEnables &= ~uint32_t(stream);
    if (m_disablesAwaitEnables && m_unansweredEnables == 0) {
        m_disablesAwaitEnables = false;
        sendStreamDisables();
    }
}

// Only the reply class is named by the callers; the packet types follow from the slots passed in.
// A reply to someone else's request changes nothing, not even the mask. An own reply counts as
// answered even when it failed, so that it cannot block a stop.
template <typename Rsp, typename Pkt, typename PktOrv>
void GuiMgrRadarModel::storeEnableReply(StreamBit stream, ReaderSlot<Pkt>& slot,
                                        ReaderSlot<PktOrv>& orvSlot) {
    traceCurrent(TRACE);
    if (!isOwn()) {
        return;
    }
    // A failed enable leaves its stream silent, with nothing for a stop to switch off.
    if (isSuccess()) {
        const Rsp rsp = Event::FromVariant<Rsp>(scxmlEvent());
        // Valid ids run from 0 to MAX_READER - 1. With any other, both slots keep what they held,
        // and the stream still counts as answered below.
        if (rsp.getReaderId() < 0 || uint32_t(rsp.getReaderId()) >= MAX_READER) {
            Log::getInstance().print(
                WARN, UI, "%s: %s[%d] with reader id %d out of range", getId().toLocal8Bit().constData(),
                rsp.getName().toLocal8Bit().constData(), int(m_instanceNo), int(rsp.getReaderId()));
        } else if (isRadarOrvMgr(rsp.getSender())) {
            orvSlot = {rsp.getReaderOrv(), uint32_t(rsp.getReaderId())};
        } else {
            slot = {rsp.getReader(), uint32_t(rsp.getReaderId())};
        }
    }
    enableAnswered(stream);
}

void GuiMgrRadarModel::onTrackEnableRsp() {
    storeEnableReply<RadarMgrTrackEnableRsp>(STREAM_TRACK, m_trackReader, m_orvTrackReader);
}

void GuiMgrRadarModel::onMeasEnableRsp() {
    storeEnableReply<RadarMgrMeasEnableRsp>(STREAM_MEAS, m_measReader, m_orvMeasReader);
}

void GuiMgrRadarModel::onDetEnableRsp() {
    storeEnableReply<RadarMgrDetEnableRsp>(STREAM_DET, m_detReader, m_orvDetReader);
}

void GuiMgrRadarModel::onKinemEnableRsp() {
    traceCurrent(TRACE);
    if (!isOwn()) {
        return;
    }
    const RadarMgrKinemEnableRsp rsp = Event::FromVariant<RadarMgrKinemEnableRsp>(scxmlEvent());
    // Kinematics has no slot for the other family, so only a reply from an Orv manager with an id
    // in range fills the reader.
    if (isSuccess() && isRadarOrvMgr(rsp.getSender()) && rsp.getReaderId() >= 0 &&
        uint32_t(rsp.getReaderId()) < MAX_READER) {
        m_orvKinemReader = {rsp.getReaderOrv(), uint32_t(rsp.getReaderId())};
    }
    enableAnswered(STREAM_KINEM);
}

// Recording hands out no reader, so success is merely traced; what matters is clearing the bit
// that a waiting stop depends on.
void GuiMgrRadarModel::onStatusRecEnableRsp() {
    traceCurrent(TRACE);
    if (!isOwn()) {
        return;
    }
    if (isSuccess()) {
        traceEvent("Status recording enabled");
    }
    enableAnswered(STREAM_STATUS_REC);
}

// Prefers the Orv slot, then the other one. If the Orv slot is held with id 3, the request carries
// 3 whatever the other slot holds; if neither is held, it carries -1.
template <typename Req, typename Pkt, typename PktOrv>
void GuiMgrRadarModel::sendDisableReq(int seqSlot, const ReaderSlot<Pkt>& slot,
                                      const ReaderSlot<PktOrv>& orvSlot) {
    // The reader the enable handed out; -1 names none, so the manager releases nothing for a stream that
    // never came on.
    const int32_t id = orvSlot.isHeld() ? int32_t(orvSlot.id) : slot.isHeld() ? int32_t(slot.id) : -1;
    Req req(managerName(), takeSeq(seqSlot), id);
    m_ctrl->send(req);
}

void GuiMgrRadarModel::sendDisableReqs() {
    // The first stop with enables still open only leaves a note, and enableAnswered() sends the
    // disables after the last reply. With no enable open, the test fails and they go out at once.
    if (m_unansweredEnables != 0 && !m_disablesAwaitEnables) {
        m_disablesAwaitEnables = true;
        return;
    }
    // A stop asked for again while the enables are still unanswered does not wait any longer: the operator
    // has no other way out of a stop that stalls.
    m_disablesAwaitEnables = false;
    m_unansweredEnables = 0;
    sendStreamDisables();
}

void GuiMgrRadarModel::sendStreamDisables() {
    // Every stream is switched off, whatever this scan enabled.
    sendDisableReq<RadarMgrMeasDisableReq>(SEQ_MAIN, m_measReader, m_orvMeasReader);
    sendDisableReq<RadarMgrTrackDisableReq>(SEQ_MEAS, m_trackReader, m_orvTrackReader);
    sendDisableReq<RadarMgrDetDisableReq>(SEQ_DET, m_detReader, m_orvDetReader);
    if (isOrvel()) {
        // An empty slot stands in for the reader kinematics does not have, leaving the Orv slot or
        // -1 to decide the id.
        const ReaderSlot<::kinematics_packet_t> none;
        sendDisableReq<RadarMgrKinemDisableReq>(SEQ_KINEM, none, m_orvKinemReader);
    }
    RadarMgrStatusRecDisableReq req(managerName(), takeSeq(SEQ_SETTINGS));
    m_ctrl->send(req);
}

// Replies may come in any order, as only their number matters. From a count of 4, three successes
// leave 1 and return; the fourth reaches 0 and sends the deactivate. A failed or foreign reply
// does not lower the count.
void GuiMgrRadarModel::countDisableReply() {
    traceCurrent(TRACE);
    if (!isOwn() || !isSuccess()) {
        return;
    }
    if (--m_pendingDisableCount > 0) {
        return;
    }
    // Cleared before the deactivate goes out, so that a failure during the coming wait is handled
    // as a failed stop and not as a failed start.
    m_scanStartRequested = false;
    RadarMgrDeactivateReq req(managerName(), takeSeq(SEQ_MAIN));
    m_ctrl->send(req);
    raiseGui(QStringLiteral("GuiCmdResponseWait"));
}

void GuiMgrRadarModel::onTrackDisableRsp() {
    countDisableReply();
}

void GuiMgrRadarModel::onMeasDisableRsp() {
    countDisableReply();
}

void GuiMgrRadarModel::onDetDisableRsp() {
    countDisableReply();
}

void GuiMgrRadarModel::onKinemDisableRsp() {
    countDisableReply();
}

void GuiMgrRadarModel::onStatusRecDisableRsp() {
    countDisableReply();
}

} // namespace kelda
