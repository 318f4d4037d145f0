// Activation and deactivation of an arlink radar: the commands that start and stop its scan.

#include "models/radarmgr/RadarMgrModel.h"

#include "common/Log.h"
#include "config/Config.h"
#include "events/RadarMgrActivateInd.h"
#include "events/RadarMgrActivateReq.h"
#include "events/RadarMgrActivateRsp.h"
#include "events/RadarMgrDeactivateInd.h"
#include "events/RadarMgrDeactivateReq.h"
#include "events/RadarMgrDeactivateRsp.h"
#include "events/RadarMgrErrorInd.h"
#include "models/radarinfo/RadarInfo.h"
#include "models/radarmgr/RadarMgrRequests.h"
#include "models/radarmgr/RadarProgram.h"

#include <arlink/arlink_plus.h>

namespace kelda {

// Builds the system parameter queries: three in engineering mode once there is a radar information
// object, otherwise one. The plain "SYSPARAM? " query has to stay first in both cases, because
// onActSysParamsRsp() parses only the front reply. That method also calls this one again to learn
// how many replies to expect, so the length must be the same when sending and when the answer
// comes.
QStringList RadarMgrModel::sysParamCmds() const {
    if (Config::getInstance()->application.appMode == QLatin1String("engineering") && m_radarInfo) {
        const QString password = m_radarInfo->sysParamPassword();
        return {QStringLiteral("SYSPARAM? ") + password, QStringLiteral("SYSPARAM_VERBOSE? ") + password,
                QStringLiteral("SYSPARAM:JSON? ") + password};
    }
    return {QStringLiteral("SYSPARAM? ") + m_passwords.m_privilegedCommand};
}

// The receiver is the sender that acceptActivateReq() stored, also when it is the deactivation
// that failed.
void RadarMgrModel::sendErrorInd(const QString& reason, const QString& origin) {
    RadarMgrErrorInd ind(m_activateSender, reason, origin);
    sendIndication(ind, m_activateSender);
}

// Answers with progress only. The outcome follows later as a RadarMgrActivateInd or a
// RadarMgrErrorInd, and the sender is kept here for them.
void RadarMgrModel::acceptActivateReq() {
    RadarMgrActivateReq req = takeReq<RadarMgrActivateReq>(scxmlEvent(), getId());
    m_activateSender = req.getSender();
    RadarMgrActivateRsp rsp(QString::fromLatin1(STATUS_PROGRESS));
    m_ctrl->send(rsp, req);
}

void RadarMgrModel::enterActivating() {
    logState();
    m_activateTimer.start(m_periods.activate, false, 0);
}

void RadarMgrModel::exitActivating() {
    m_activateTimer.stop();
}

void RadarMgrModel::sendActivateCmds() {
    logState();
    // Kept in a member because onActivateCmdsRsp() has to pair each reply with the command that
    // caused it.
    m_activateCmds = std::make_shared<RadarMgrCmdReq::StrVec>();
    makeProgram().activationCmds(*m_activateCmds);
    m_setupSeq = sendSelfCmd(m_activateCmds);
}

// Only a list that did not get through ends the activation. Commands that the radar answered with
// an error lead to a dialog, while the next step is raised all the same.
void RadarMgrModel::onActivateCmdsRsp() {
    const RadarMgrCmdRsp rsp = currentCmdRsp();
    Log::getInstance().logStatusEvent(TRACE, RADAR, getId(), rsp);
    if (!isSuccess(rsp) || !rsp.getStatusVec()) {
        Fail fail(QStringLiteral("ActivateFail"), QString::fromLatin1(REASON_NETWORK), getId());
        m_ctrl->raise(fail, true);
        return;
    }
    m_ctrl->raise(QStringLiteral("RunAdditionalCmds"));
    checkCmdReplies(*rsp.getStatusVec(), *m_activateCmds);
    if (!m_cmdErrors.isEmpty()) {
        sendDialog(QStringLiteral("JSON Config Error"), cmdErrorText());
    }
}

void RadarMgrModel::sendAdditionalCmds() {
    logState();
    // Cleared first, so that a list from an earlier activation is not taken for this one's when
    // the option is now off.
    m_additionalCmds.reset();
    if (Config::getInstance()->radars[static_cast<int>(m_radarIdx)].general.additionalCmdsEnable) {
        m_additionalCmds = makeProgram().additionalCmdList();
    }
    // An empty list must not be sent: the command region refuses it with a failure, and
    // onAdditionalCmdsRsp() would turn that into ActivateFail. Having nothing to add is a normal
    // case, so the scan starts directly.
    if (!m_additionalCmds || m_additionalCmds->empty()) {
        m_ctrl->raise(QStringLiteral("StartScan"));
        return;
    }
    m_setupSeq = sendSelfCmd(m_additionalCmds);
}

void RadarMgrModel::onAdditionalCmdsRsp() {
    const RadarMgrCmdRsp rsp = currentCmdRsp();
    Log::getInstance().logStatusEvent(TRACE, RADAR, getId(), rsp);
    if (!isSuccess(rsp) || !rsp.getStatusVec() || !m_additionalCmds) {
        Fail fail(QStringLiteral("ActivateFail"), QString::fromLatin1(REASON_NETWORK), getId());
        m_ctrl->raise(fail, true);
        return;
    }
    m_ctrl->raise(QStringLiteral("StartScan"));
    checkCmdReplies(*rsp.getStatusVec(), *m_additionalCmds);
    if (!m_cmdErrors.isEmpty()) {
        sendDialog(QStringLiteral("Script Error"), cmdErrorText());
    }
}

void RadarMgrModel::sendStartScan() {
    logState();
    if (m_arlink) {
        m_arlink->set_chunk(true);
        if (!m_simMode && isRecordingWanted(Config::getInstance()->dataRecordEnable)) {
            // The last recording's final chunks may have failed after its last check.
            checkRecordingWrites();
            m_arlink->new_folder();
            // The failures counted so far become the baseline of the new recording. Setting it
            // before checkRecordingWrites() has run would hide the late failures of the last one.
            m_failedWritesSeen = failedWrites();
            m_writeFailReported = false;
        }
    }
    m_activateSeq = sendSelfCmd({QStringLiteral("MODE:SWT:START")});
}

void RadarMgrModel::onStartScanRsp() {
    const RadarMgrCmdRsp rsp = currentCmdRsp();
    // A radar that refuses to start does not scan, whatever the list's transport says.
    const bool started = isSuccess(rsp) && rsp.getStatusVec() && !rsp.getStatusVec()->empty() &&
                         rsp.getStatusVec()->front().cmdStatus == 0;
    if (!started) {
        Log::getInstance().print(ERROR, RADAR, "Failed to activate radar.");
        // isSuccess() tells only that the list was carried to the radar and answered, while
        // cmdStatus is the radar's own verdict. A reply with a cmdStatus other than 0 therefore
        // gives the hardware reason, and a command that timed out gives the network reason.
        const bool refused = isSuccess(rsp);
        Fail fail(QStringLiteral("ActivateFail"),
                  QString::fromLatin1(refused ? REASON_HARDWARE : REASON_NETWORK), getId());
        m_ctrl->raise(fail, true);
        return;
    }
    m_ctrl->raise(QStringLiteral("ActivateNext"));
    logReplies("Activate cmd rsp", rsp);
}

void RadarMgrModel::sendActSysParams() {
    logState();
    m_activateSeq = sendSelfCmd(sysParamCmds());
}

void RadarMgrModel::onActSysParamsRsp() {
    const RadarMgrCmdRsp rsp = currentCmdRsp();
    // The order of these tests matters: the pointer is tested before the size, the size before
    // front(), and m_radarInfo before the parser that writes to it. The list from sysParamCmds()
    // is never empty, so the size test also proves that there is a front reply. In engineering
    // mode three replies are required although only the first is parsed.
    const bool ok = isSuccess(rsp) && rsp.getStatusVec() &&
                    rsp.getStatusVec()->size() >= static_cast<size_t>(sysParamCmds().size()) && m_radarInfo &&
                    parseSysParams(rsp.getStatusVec()->front());
    if (!ok) {
        Log::getInstance().print(ERROR, RADAR, "Failed to get SysParams when activating.");
        Fail fail(QStringLiteral("ActivateFail"), QString::fromLatin1(REASON_NETWORK), getId());
        m_ctrl->raise(fail, true);
        return;
    }
    m_ctrl->raise(QStringLiteral("ActivateDone"));
    logReplies("ActSysParams cmd rsp", rsp);
}

bool RadarMgrModel::isActivateTimeoutCurrent() const {
    return Timer::isCurrent(m_activateTimer.getId(), scxmlEvent());
}

// Only reports. Unlike the time-out and failure handlers of the deactivation, it does not raise
// Disconnect.
void RadarMgrModel::onActivateTimeout() {
    logStep("ActivateTimeout");
    sendErrorInd(QString::fromLatin1(REASON_TIMEOUT), getId());
}

// The failing step put its reason and origin into the event, so one handler can report for all the
// steps that raise ActivateFail.
void RadarMgrModel::onActivateFail() {
    const Fail fail = Event::FromVariant<Fail>(scxmlEvent());
    logStep("ActivateFail");
    sendErrorInd(fail.getReason(), fail.getOrigin());
}

void RadarMgrModel::onActivateDone() {
    logStep("ActivateDone");
    RadarMgrActivateInd ind(m_activateSender);
    sendIndication(ind, m_activateSender);
}

// The sender is not stored; the closing RadarMgrDeactivateInd is addressed to m_activateSender.
void RadarMgrModel::answerDeactivateProgress() {
    answerReq<RadarMgrDeactivateReq>(m_ctrl, scxmlEvent(), getId(),
                                     RadarMgrDeactivateRsp(QString::fromLatin1(STATUS_PROGRESS)));
}

void RadarMgrModel::enterDeactivating() {
    logState();
    m_deactivateTimer.start(m_periods.deactivate, false, 0);
}

void RadarMgrModel::exitDeactivating() {
    m_deactivateTimer.stop();
    // Releases a request that deferConnReq() held back, now that the deactivation no longer stands
    // in its way.
    m_connQueue.popEvent();
}

void RadarMgrModel::sendDeactSysParams() {
    logState();
    m_deactivateSeq = sendSelfCmd(sysParamCmds());
}

// Only the transport counts here. The replies are logged but not parsed, so a radar that refuses
// the query can still be told to stop. A list that fails raises DeactivateFail, whose handler ends
// the connection.
void RadarMgrModel::onDeactSysParamsRsp() {
    const RadarMgrCmdRsp rsp = currentCmdRsp();
    if (!isSuccess(rsp)) {
        Log::getInstance().print(ERROR, RADAR, "Failed to get SysParams when deactivating.");
        Fail fail(QStringLiteral("DeactivateFail"), QString::fromLatin1(REASON_NETWORK), getId());
        m_ctrl->raise(fail, true);
        return;
    }
    m_ctrl->raise(QStringLiteral("DeactivateNext"));
    logReplies("DeactSysParams cmd rsp", rsp);
}

void RadarMgrModel::sendStopScan() {
    logState();
    // This condition has to stay the same as the one in sendStartScan(), so that save_folder() is
    // called for a recording that new_folder() began.
    if (m_arlink && !m_simMode && isRecordingWanted(Config::getInstance()->dataRecordEnable)) {
        m_arlink->save_folder();
    }
    m_deactivateSeq = sendSelfCmd({QStringLiteral("MODE:SWT:STOP")});
}

void RadarMgrModel::onStopScanRsp() {
    const RadarMgrCmdRsp rsp = currentCmdRsp();
    const bool stopped = isSuccess(rsp) && rsp.getStatusVec() && !rsp.getStatusVec()->empty() &&
                         rsp.getStatusVec()->front().cmdStatus == 0;
    if (!stopped) {
        Log::getInstance().print(ERROR, RADAR, "Failed to deactivate radar.");
        Fail fail(QStringLiteral("DeactivateFail"),
                  QString::fromLatin1(isSuccess(rsp) ? REASON_HARDWARE : REASON_NETWORK), getId());
        m_ctrl->raise(fail, true);
        return;
    }
    m_ctrl->raise(QStringLiteral("DeactivateDone"));
    logReplies("Deactivate cmd rsp", rsp);
}

bool RadarMgrModel::isDeactivateTimeoutCurrent() const {
    return Timer::isCurrent(m_deactivateTimer.getId(), scxmlEvent());
}

// Without a confirmed stop it is unknown whether the radar still scans, so the error report is
// followed by a disconnect.
void RadarMgrModel::onDeactivateTimeout() {
    Log::getInstance().print(ERROR, RADAR, "%s: %s", name8().constData(), "DeactivateTimeout");
    sendErrorInd(QString::fromLatin1(REASON_TIMEOUT), getId());
    m_ctrl->raise(QStringLiteral("Disconnect"));
}

void RadarMgrModel::onDeactivateFail() {
    const Fail fail = Event::FromVariant<Fail>(scxmlEvent());
    logStep("DeactivateFail");
    sendErrorInd(fail.getReason(), fail.getOrigin());
    m_ctrl->raise(QStringLiteral("Disconnect"));
}

void RadarMgrModel::onDeactivateDone() {
    logStep("DeactivateDone");
    RadarMgrDeactivateInd ind(m_activateSender);
    sendIndication(ind, m_activateSender);
}

} // namespace kelda
