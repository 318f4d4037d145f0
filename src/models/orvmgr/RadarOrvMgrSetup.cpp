// Set-up of a connected Brenvo radar, its keepalive, the INS poll and fault mode.

#include "config/Config.h"
#include "events/GuiMgrDialogReq.h"
#include "events/RadarMgrActivateReq.h"
#include "events/RadarMgrActivateRsp.h"
#include "events/RadarMgrConnectInd.h"
#include "events/RadarMgrInsDataInd.h"
#include "models/orvmgr/RadarOrvMgrCallbacks.h"
#include "models/orvmgr/RadarOrvMgrModel.h"
#include "models/radarinfo/RadarInfo.h"

#include <QDateTime>

#include <cstdlib>

namespace kelda {

namespace {

// The limit itself still counts as in step: 60000 ms apart passes, 60001 does not.
constexpr int64_t MAX_CLOCK_DIFFERENCE_MS = 60000;

// Decides two things: whether the INS is polled, and which role is requested during set-up.
bool isEngineeringMode() {
    return Config::getInstance()->application.appMode == QLatin1String("engineering");
}

// A fixed-size text field may be filled to its last byte with no terminator. The length is
// therefore searched for only within the field, and a full field is taken whole.
QString fixedText(const char* field, size_t size) {
    return QString::fromLatin1(field, static_cast<int>(qstrnlen(field, static_cast<uint>(size))));
}

// Works only on a true array member. Given a pointer, sizeof would yield the pointer's size and
// cut the text.
#define ORV_TEXT(field) fixedText(field, sizeof(field))

} // namespace

// Starts the periodic work of a connection. The timeout handlers do not restart these two timers,
// so both have to run repeatedly.
void RadarOrvMgrModel::enterControlRegion() {
    logState();
    m_keepaliveTimer.start(m_periods.keepalive, true, 0);
    // Lets the first invalid solution of this connection be logged even if the previous connection
    // ended with an invalid one.
    m_insInvalid = false;
    if (isEngineeringMode()) {
        m_insPollTimer.start(m_periods.insPoll, true, 0);
    }
}

// The response wait has to stop as well, or its timeout could still raise ConnLost after the
// region has been left.
void RadarOrvMgrModel::exitControlRegion() {
    m_keepaliveTimer.stop();
    m_pollRspTimer.stop();
    m_insPollTimer.stop();
}

// Uses the identification request as a sign of life. Set-up sends the same type of request, so the
// keepalive notes its own in a separate map, and matchKeepalive and matchSetupIdn can tell the
// answers apart.
void RadarOrvMgrModel::onKeepaliveTimeout() {
    logStep("KeepaliveTimeout");
    CmdRegGetIdnReq req;
    selfRequest(req, m_keepaliveSeqMap);
    // The wait counts from the request, not from when the command layer gets to it: a radar that keeps
    // a command busy for longer than the wait is as good as lost.
    m_pollRspTimer.start(m_periods.pollRsp, false, 0);
}

void RadarOrvMgrModel::onPollRspTimeout() {
    logStep("PollRspTimeout");
    raiseNamed("ConnLost");
}

bool RadarOrvMgrModel::matchKeepalive() {
    return matchRsp<CmdRegGetIdnRsp>(m_keepaliveSeqMap);
}

// An answer that reports failure loses the connection at once, without waiting for the timeout. A
// good one ends the wait that onKeepaliveTimeout began.
void RadarOrvMgrModel::onKeepaliveRsp() {
    const CmdRegGetIdnRsp rsp = decodeStatus<CmdRegGetIdnRsp>();
    if (rsp.getStatus() != QLatin1String(STATUS_SUCCESS)) {
        raiseNamed("ConnLost");
        return;
    }
    Log::getInstance().print(TRACE, RADAR, "%s: %s", nameBytes().constData(),
                             ORV_TEXT(rsp.getIdn().serial).toLocal8Bit().constData());
    m_pollRspTimer.stop();
}

// Sent under a map of its own, so an INS answer is not mistaken for a step of the command in
// progress.
void RadarOrvMgrModel::onInsPollTimeout() {
    logStep("InsPollTimeout");
    CmdRegGetInsDataReq req;
    selfRequest(req, m_insSeqMap);
}

bool RadarOrvMgrModel::matchIns() {
    return matchRsp<CmdRegGetInsDataRsp>(m_insSeqMap);
}

// Has three outcomes: a failed request sends an indication with empty data and the last argument
// true, an invalid solution sends nothing, and a valid one sends the position and attitude.
void RadarOrvMgrModel::onInsDataRsp() {
    const CmdRegGetInsDataRsp rsp = decodeStatus<CmdRegGetInsDataRsp>();
    const QByteArray name = nameBytes();
    if (rsp.getStatus() != QLatin1String(STATUS_SUCCESS)) {
        Log::getInstance().print(WARN, RADAR, "%s: Unable to get INS data.", name.constData());
        RadarMgrInsDataInd ind(m_connectClient, InsData(), true);
        m_ctrl->send(ind);
        return;
    }
    const ins_data_t& ins = rsp.getInsData();
    // A solution the INS itself does not trust is no position at all: the view keeps the last good one.
    // An INS without a fix stays so for minutes, so its start and its end are told, not every poll.
    if (!ins.valid_solution) {
        if (!m_insInvalid) {
            m_insInvalid = true;
            Log::getInstance().print(WARN, RADAR, "%s: INS solution is not valid.", name.constData());
        }
        return;
    }
    if (m_insInvalid) {
        m_insInvalid = false;
        Log::getInstance().print(INFO, RADAR, "%s: INS solution is valid again.", name.constData());
    }
    InsData data;
    data.latitude = ins.latitude_deg;
    data.longitude = ins.longitude_deg;
    data.altitude = ins.altitude_m;
    // Moves a negative heading into the 0 to 360 range, so -10 becomes 350. One turn is added at
    // most, which is enough for headings down to -360.
    data.yaw = ins.heading_deg < 0.0f ? ins.heading_deg + 360.0f : ins.heading_deg;
    data.pitch = ins.pitchback_deg;
    data.roll = ins.tilt_deg;
    Log::getInstance().print(TRACE, RADAR, "%s: LLA: %f, %f, %f. YPR: %f, %f, %f", name.constData(),
                             data.latitude, data.longitude, data.altitude, double(data.yaw),
                             double(data.pitch), double(data.roll));
    RadarMgrInsDataInd ind(m_connectClient, data, false);
    m_ctrl->send(ind);
}

// A single timer covers the whole set-up, from authorization to entering service, and is not
// restarted between the steps. A simulated or monitored radar skips the authorization and starts
// with the identification.
void RadarOrvMgrModel::enterConnectionSetup() {
    logState();
    m_setupTimer.start(m_periods.setup, false, 0);
    if (m_radarSim || m_radarMon) {
        sendSetupIdnReq();
        return;
    }
    startRoleAuthorization();
}

void RadarOrvMgrModel::exitConnectionSetup() {
    // The order of raising the generation matters to a worker that is still busy: from here on its
    // outcome counts as old and cannot move a later set-up forward.
    m_setupTimer.stop();
    m_authGen.fetch_add(1);
    m_ctrlQueue.popEvent();
}

void RadarOrvMgrModel::sendSetupIdnReq() {
    CmdRegGetIdnReq req;
    selfRequest(req, m_cmdSeqMap);
}

// Hands the role request to the worker thread and returns. The outcome comes back as RoleGranted
// or RoleRefused, marked with the generation of this attempt.
void RadarOrvMgrModel::startRoleAuthorization() {
    const bool engineering = isEngineeringMode();
    m_authRole = QString::fromLatin1(engineering ? "CORVANE_ONLY" : "SUPER_USER");
    const int role = engineering ? CORVANE_ONLY : SUPER_USER;
    // fetch_add returns the value before the addition, so 1 is added again to get this attempt's
    // own number.
    const uint32_t gen = m_authGen.fetch_add(1) + 1;
    // The job gets copies of what it needs, so it does not read these members from another thread.
    // The context itself stays shared, which is why endRoleAuthorization waits for the worker.
    tavik_context* ctx = m_ctx;
    const QByteArray keyFolder = m_keyFolder.toLocal8Bit();
    const QString name = getId();
    // The library blocks its caller for seconds while the radar is silent; the window must not.
    m_authWorker.post([this, ctx, role, keyFolder, name, gen] {
        // A job that was still waiting in the queue when its set-up ended is skipped before it
        // makes the slow library call.
        if (gen != m_authGen.load()) {
            return;
        }
        const bool granted = tavik_authorize_role(ctx, role, keyFolder.constData()) == 0;
        Event outcome(QString::fromLatin1(granted ? "RoleGranted" : "RoleRefused"), name);
        outcome.setSeq(gen);
        emit signalEvent(outcome);
    });
}

// If attempt 3 is running and the set-up is left, the generation becomes 4. The outcome that then
// arrives with 3 no longer matches and must not be acted on.
bool RadarOrvMgrModel::isCurrentAuthorization() const {
    return Event::FromVariant<Event>(scxmlEvent()).getSeq() == m_authGen.load();
}

void RadarOrvMgrModel::onRoleGranted() {
    logStep("RoleGranted");
    sendSetupIdnReq();
}

void RadarOrvMgrModel::onRoleRefused() {
    Log::getInstance().print(ERROR, RADAR, "%s: Unable to authorize %s role.", nameBytes().constData(),
                             m_authRole.toLatin1().constData());
    raiseNamed("SetupFail");
}

void RadarOrvMgrModel::dropLateAuthorization() {
    Log::getInstance().print(WARN, RADAR, "%s: %s of an earlier set-up dropped", nameBytes().constData(),
                             scxmlEvent().name().toLocal8Bit().constData());
}

// The steps depend on their order: the new generation makes queued jobs return early, the
// disconnect frees a call that is blocked in the library, and only then is the wait short. After
// it, no job uses the context any more.
void RadarOrvMgrModel::endRoleAuthorization() {
    m_authGen.fetch_add(1);
    if (m_authWorker.busy() && m_ctx) {
        // The library's waits end as soon as the control connection is gone.
        tavik_disconnect_control_port(m_ctx);
    }
    m_authWorker.waitIdle();
}

// Reached when the steps together took longer than the set-up period, whichever of them was
// pending.
void RadarOrvMgrModel::onSetupTimeout() {
    logStep("SetupTimeout");
    raiseNamed("SetupFail");
}

// This check and the ones after it look in the same map and differ only in the response type they
// accept, which ties each answer to the step that asked for it.
bool RadarOrvMgrModel::matchSetupIdn() {
    return matchRsp<CmdRegGetIdnRsp>(m_cmdSeqMap);
}
bool RadarOrvMgrModel::matchVersions() {
    return matchRsp<CmdRegGetVersionsRsp>(m_cmdSeqMap);
}
bool RadarOrvMgrModel::matchTracksOutputRate() {
    return matchRsp<CmdRegGetTracksOutputRateRsp>(m_cmdSeqMap);
}
bool RadarOrvMgrModel::matchSystime() {
    return matchRsp<CmdRegCheckSystimeRsp>(m_cmdSeqMap);
}
bool RadarOrvMgrModel::matchEnterService() {
    return matchRsp<CmdRegEnterServiceRsp>(m_cmdSeqMap);
}
bool RadarOrvMgrModel::matchQueryFault() {
    return matchRsp<CmdRegQueryFaultRsp>(m_cmdSeqMap);
}
bool RadarOrvMgrModel::matchExitService() {
    return matchRsp<CmdRegExitServiceRsp>(m_cmdSeqMap);
}
bool RadarOrvMgrModel::matchStartRadar() {
    return matchRsp<CmdRegStartRadarRsp>(m_cmdSeqMap);
}
bool RadarOrvMgrModel::matchStopRadar() {
    return matchRsp<CmdRegStopRadarRsp>(m_cmdSeqMap);
}
bool RadarOrvMgrModel::matchProgramRsp() {
    return matchRsp<RadarMgrProgramRsp>(m_cmdSeqMap);
}

// First link of the set-up chain, in which each good answer sends the next request:
// identification, versions, track output rate, system time, enter service. A failed answer before
// the last step raises SetupFail and ends the chain.
void RadarOrvMgrModel::onSetupIdnRsp() {
    const CmdRegGetIdnRsp rsp = decodeStatus<CmdRegGetIdnRsp>();
    if (rsp.getStatus() != QLatin1String(STATUS_SUCCESS)) {
        raiseNamed("SetupFail");
        return;
    }
    const radar_idn_t& idn = rsp.getIdn();
    m_radarInfo->m_productMode = ORV_TEXT(idn.product);
    m_radarInfo->m_serialNumber = ORV_TEXT(idn.serial);
    m_radarInfo->m_hpsVersion = ORV_TEXT(idn.bundle_version);
    m_radarInfo->m_mac = ORV_TEXT(idn.MAC_1G);
    // Must follow the assignment of the bundle version, from which the options are worked out. The
    // zone mask option used when programming is among them.
    RadarInfo::initCapabilityOptions(m_radarInfo->m_capabilityOption, m_radarInfo->m_hpsVersion, true);
    m_radarInfo->m_accelCalibrated = idn.enhanced_accelerometer_cal;
    CmdRegGetVersionsReq req;
    selfRequest(req, m_cmdSeqMap);
}

void RadarOrvMgrModel::onVersionsRsp() {
    const CmdRegGetVersionsRsp rsp = decodeStatus<CmdRegGetVersionsRsp>();
    if (rsp.getStatus() != QLatin1String(STATUS_SUCCESS)) {
        raiseNamed("SetupFail");
        return;
    }
    m_radarInfo->m_productionMode = rsp.getVersions().production_mode;
    Log::getInstance().print(TRACE, RADAR, "Production mode = %d", int(m_radarInfo->m_productionMode));
    CmdRegGetTracksOutputRateReq req;
    selfRequest(req, m_cmdSeqMap);
}

void RadarOrvMgrModel::onTracksOutputRateRsp() {
    const CmdRegGetTracksOutputRateRsp rsp = decodeStatus<CmdRegGetTracksOutputRateRsp>();
    if (rsp.getStatus() != QLatin1String(STATUS_SUCCESS)) {
        raiseNamed("SetupFail");
        return;
    }
    // The rate is read from the radar and not assumed, and has to be known before set-up
    // completes.
    setTrackHealthRate(rsp.getTracksOutputRateHz());
    CmdRegCheckSystimeReq req;
    selfRequest(req, m_cmdSeqMap);
}

// Being unable to read the radar's clock fails the set-up, but a clock that is off only brings up
// a warning, and the chain goes on.
void RadarOrvMgrModel::onSystimeRsp() {
    const CmdRegCheckSystimeRsp rsp = decodeStatus<CmdRegCheckSystimeRsp>();
    if (rsp.getStatus() != QLatin1String(STATUS_SUCCESS)) {
        raiseNamed("SetupFail");
        return;
    }
    if (!isTimeInSync(QDateTime::currentMSecsSinceEpoch(), rsp.getSystime().time_unix_ns)) {
        sendDialog(QStringLiteral("Radar Warning"),
                   QStringLiteral("Radar %1: Radar/Host time mismatch.").arg(m_radarIdx + 1),
                   GuiMgrDialogReq::BUTTONS_OK);
    }
    CmdRegEnterServiceReq req;
    selfRequest(req, m_cmdSeqMap);
}

// Nanoseconds are cut to whole milliseconds before comparing. The smaller time is subtracted from
// the larger, so it does not matter which clock is ahead: 61 seconds either way is a mismatch.
bool RadarOrvMgrModel::isTimeInSync(int64_t hostMs, int64_t radarNs) {
    const int64_t radarMs = radarNs / 1000000;
    const int64_t difference = hostMs > radarMs ? hostMs - radarMs : radarMs - hostMs;
    return difference <= MAX_CLOCK_DIFFERENCE_MS;
}

// A failure here has its own event, EnterServiceFailed, so it can be handled differently from the
// SetupFail of the earlier steps.
void RadarOrvMgrModel::onSetupEnterServiceRsp() {
    const CmdRegEnterServiceRsp rsp = decodeStatus<CmdRegEnterServiceRsp>();
    raiseNamed(rsp.getStatus() == QLatin1String(STATUS_SUCCESS) ? "SetupDone" : "EnterServiceFailed");
}

// Tells the client that connected about the radar, passing the information that the set-up answers
// filled in.
void RadarOrvMgrModel::sendConnectInd() {
    RadarMgrConnectInd ind(m_connectClient, REASON_NONE, getId(), m_radarInfo);
    m_ctrl->send(ind);
}

void RadarOrvMgrModel::enterConnectedFault() {
    logState();
    CmdRegQueryFaultReq req;
    selfRequest(req, m_cmdSeqMap);
}

// Without a confirmed fault, either because the query failed or because the radar reports none,
// there is no ground for staying in fault mode and the connection is given up.
void RadarOrvMgrModel::onQueryFaultRsp() {
    const CmdRegQueryFaultRsp rsp = decodeStatus<CmdRegQueryFaultRsp>();
    if (rsp.getStatus() != QLatin1String(STATUS_SUCCESS) || !rsp.getFault().faulted) {
        raiseNamed("ConnLost");
        return;
    }
    const QString reason = ORV_TEXT(rsp.getFault().reason);
    // Reason and origin go in through one arg() call, which replaces both markers at the same
    // time. A %3 inside the radar's reason text is therefore not taken for a marker.
    const QString message = QStringLiteral("Radar %1 is in fault mode: %2, origin: %3")
                                .arg(m_radarIdx + 1)
                                .arg(reason, ORV_TEXT(rsp.getFault().origin));
    Log::getInstance().print(WARN, RADAR, "%s: %s", nameBytes().constData(),
                             message.toLocal8Bit().constData());
    // With the status port on, the operator sees faults in the status display; only the network-speed
    // fault, which the status display does not show, still needs the dialog.
    const bool statusPortShowsIt =
        Config::getInstance()->dataPortEnable.status &&
        reason != QLatin1String("System fault due to unsupported network speed (netStatus = 5)");
    if (!statusPortShowsIt) {
        sendDialog(QStringLiteral("Radar Fault"), message, GuiMgrDialogReq::BUTTONS_OK);
    }
}

// The requester still gets an answer, with REASON_STATE, so it is not left waiting for an
// activation that will not start.
void RadarOrvMgrModel::refuseActivateInFault() {
    RadarMgrActivateReq req = decodeAndLog<RadarMgrActivateReq>();
    Log::getInstance().print(ERROR, RADAR, "%s: Cannot scan when radar is in fault mode.",
                             nameBytes().constData());
    RadarMgrActivateRsp rsp(STATUS_FAIL, REASON_STATE, getId());
    m_ctrl->send(rsp, req);
}

// Adds only the specific log line; the answer itself is left to the general refusal.
void RadarOrvMgrModel::refuseEnableInFault() {
    Log::getInstance().print(ERROR, RADAR,
                             "%s: Enabling data ports are prevented when radar is in fault mode.",
                             nameBytes().constData());
    refuseUnhandled();
}

// The request is not answered here. It is put into the control queue while the Disconnect event
// takes the model out of fault mode.
void RadarOrvMgrModel::disconnectFromFault() {
    raiseNamed("Disconnect");
    deferTo(m_ctrlQueue);
}

} // namespace kelda
