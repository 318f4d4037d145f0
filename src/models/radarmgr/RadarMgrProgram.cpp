// Programming an arlink radar from the configuration, and the script that does it by hand.

#include "models/radarmgr/RadarMgrModel.h"

#include "common/Log.h"
#include "config/Config.h"
#include "events/RadarMgrGenScriptReq.h"
#include "events/RadarMgrGenScriptRsp.h"
#include "events/RadarMgrProgramRsp.h"
#include "models/radarinfo/RadarInfo.h"
#include "models/radarmgr/RadarMgrRequests.h"
#include "models/radarmgr/RadarProgram.h"

#include <QSaveFile>

namespace kelda {

// Gives enterProgramWait and onGenScriptReq the same program, so the commands sent and the script
// written come from one configuration. The program is handed raw pointers to the radar info and
// the password set held by the model, so use it as a short-lived value, as both callers do. With
// no radar info the output password is a null string.
RadarProgram RadarMgrModel::makeProgram() const {
    const QString password = m_passwords.m_privilegedCommand;
    const QString output = m_radarInfo ? m_radarInfo->outputCommandPassword() : QString();
    RadarProgram program(*Config::getInstance(), m_radarIdx, m_radarInfo.get(), password, output);
    program.setLogMask(&m_passwords);
    return program;
}

// The test relies on MISSION_SET being the lowest accepted group and PLATFORM the highest; both
// ends are accepted. A group added outside that range is refused until the bounds change.
bool RadarMgrModel::isUnknownProgramType() {
    const int32_t type = Event::FromVariant<RadarMgrProgramReq>(scxmlEvent()).getCmdGroup();
    return type < RadarProgram::MISSION_SET || type > RadarProgram::PLATFORM;
}

// Answers the event now being handled, not m_savedProgramReq, so refusing a request leaves the
// saved one untouched.
void RadarMgrModel::refuseProgramReq(const char* reason) {
    answerReq<RadarMgrProgramReq>(
        m_ctrl, scxmlEvent(), getId(),
        RadarMgrProgramRsp(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(reason), getId()));
}

// The request is kept because its answer goes out from onProgramDone, when scxmlEvent() is already
// a different event.
void RadarMgrModel::acceptProgramReq() {
    m_savedProgramReq = Event::FromVariant<RadarMgrProgramReq>(scxmlEvent());
    Log::getInstance().logEvent(TRACE, RADAR, getId(), m_savedProgramReq);
}

void RadarMgrModel::enterProgramWait() {
    logState();
    m_programTimer.start(m_periods.program, false, 0);
    // The list outlives this call because onProgramRsp pairs the replies with these commands by
    // position. A fresh vector each time leaves any earlier holder of the old list undisturbed.
    m_programCmds = std::make_shared<RadarMgrCmdReq::StrVec>();
    makeProgram().programCmds(m_savedProgramReq.getCmdGroup(), *m_programCmds);
    m_programSeq = sendSelfCmd(m_programCmds);
}

void RadarMgrModel::exitProgramWait() {
    m_programTimer.stop();
    m_connQueue.popEvent();
}

// Every way out raises ProgramDone instead of answering, as onProgramTimeout does too, so the
// requester's answer is built in one place, onProgramDone.
void RadarMgrModel::onProgramRsp() {
    const RadarMgrCmdRsp rsp = currentCmdRsp();
    Log::getInstance().logStatusEvent(TRACE, RADAR, getId(), rsp);
    if (!isSuccess(rsp) || !rsp.getStatusVec()) {
        ProgramDone done(rsp.getStatus(), rsp.getReason(), rsp.getOrigin());
        m_ctrl->raise(done, true);
        return;
    }
    checkCmdReplies(*rsp.getStatusVec(), *m_programCmds);
    // The exchange itself succeeded here, but the radar turned down at least one command, which
    // counts as a hardware failure of the whole request.
    if (!m_cmdErrors.isEmpty()) {
        sendDialog(QStringLiteral("Radar Program Error"), cmdErrorText());
        ProgramDone done(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_HARDWARE), getId());
        m_ctrl->raise(done, true);
        return;
    }
    ProgramDone done(QString::fromLatin1(STATUS_SUCCESS));
    m_ctrl->raise(done, true);
}

bool RadarMgrModel::isProgramTimeoutCurrent() const {
    return Timer::isCurrent(m_programTimer.getId(), scxmlEvent());
}

void RadarMgrModel::onProgramTimeout() {
    logStep("ProgramTimeout");
    ProgramDone done(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_TIMEOUT), getId());
    m_ctrl->raise(done, true);
}

void RadarMgrModel::onProgramDone() {
    const ProgramDone done = Event::FromVariant<ProgramDone>(scxmlEvent());
    Log::getInstance().logStatusEvent(TRACE, RADAR, getId(), done);
    RadarMgrProgramRsp rsp(done.getStatus(), done.getReason(), done.getOrigin());
    m_ctrl->send(rsp, m_savedProgramReq);
}

// Rebuilds m_cmdErrors from nothing on each call. A command X answered with status 2 is listed as
// "X (2)", and status 0 adds nothing. The entries hold the raw command text, so show them through
// cmdErrorText, which masks the passwords.
void RadarMgrModel::checkCmdReplies(const RadarMgrCmdRsp::StatusVec& statusVec,
                                    const RadarMgrCmdReq::StrVec& cmdStrVec) {
    m_cmdErrors.clear();
    // The command region answers one reply per command; anything else pairs nothing up.
    const size_t count = std::min(statusVec.size(), cmdStrVec.size());
    for (size_t i = 0; i < count; ++i) {
        Log::getInstance().print(DEBUG, UI, "----- radar response: %s",
                                 qUtf8Printable(maskPasswords(statusVec[i].reply, m_passwords)));
        if (statusVec[i].cmdStatus != 0) {
            m_cmdErrors << cmdStrVec[i] + QStringLiteral(" (") +
                               QString::number(static_cast<int>(statusVec[i].cmdStatus)) + QLatin1Char(')');
        }
    }
    m_additionalCmds.reset();
}

QString RadarMgrModel::cmdErrorText() const {
    // The radar index counts from zero but people count from one: index 0 is shown as "Radar 1".
    QString text = QStringLiteral("Radar %1 configuration errors:\n").arg(m_radarIdx + 1);
    for (const QString& error : m_cmdErrors) {
        text += error + QLatin1Char('\n');
    }
    return maskPasswords(text, m_passwords);
}

void RadarMgrModel::onGenScriptReq() {
    RadarMgrGenScriptReq req = takeReq<RadarMgrGenScriptReq>(scxmlEvent(), getId());
    QString error;
    const QString text = makeProgram().script(&error);
    bool written = false;
    if (text.isEmpty()) {
        Log::getInstance().print(ERROR, RADAR, "%s: script not written: %s", name8().constData(),
                                 qUtf8Printable(error));
    } else {
        // Whole or not at all: a script cut short would set a radar up half way. It holds the radar's
        // passwords, so only its owner may read it, from the moment it exists, whatever file it replaces.
        QSaveFile file(req.getPath());
        // The length check below needs the encoded size, since a character outside ASCII takes
        // more than one byte: "é" is one character but two bytes.
        const QByteArray bytes = text.toUtf8();
        // The chain stops at the first failure, so commit runs only after a full write. Without
        // commit, QSaveFile drops its temporary file and the target keeps its old content.
        written = file.open(QIODevice::WriteOnly | QIODevice::Text) &&
                  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                  file.write(bytes) == bytes.size() && file.commit();
        if (!written) {
            Log::getInstance().print(ERROR, RADAR, "%s: cannot write the script %s", name8().constData(),
                                     qUtf8Printable(req.getPath()));
        }
    }
    // An empty text means no script could be made, hence REASON_PARAMETER; a text that did not
    // reach the disk gives REASON_FILE. The path is returned only when the file was written.
    RadarMgrGenScriptRsp rsp(QString::fromLatin1(written ? STATUS_SUCCESS : STATUS_FAIL),
                             QString::fromLatin1(written          ? REASON_NONE
                                                 : text.isEmpty() ? REASON_PARAMETER
                                                                  : REASON_FILE),
                             getId(), written ? req.getPath() : QString());
    m_ctrl->send(rsp, req);
}

} // namespace kelda
