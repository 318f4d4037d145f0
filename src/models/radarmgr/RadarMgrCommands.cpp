// The command region of an arlink radar manager: the only way commands reach the radar, one at a
// time, each answered by its reply, refusal or time-out; and the canned replies of the simulation.

#include "models/radarmgr/RadarMgrModel.h"

#include "common/EventBroker.h"
#include "common/Log.h"
#include "models/radarmgr/RadarMgrRequests.h"

#include <arlink/arlink_plus.h>

#include <cstring>

namespace kelda {

void RadarMgrModel::enterCmdRegion() {
    // Requests held back during an earlier stay in this region must not be sent in the new one.
    m_cmdQueue.clear();
    if (m_simMode || m_monMode) {
        m_ctrl->raise(QStringLiteral("SimEnabled"));
    }
}

// The pop comes last on purpose: the request it releases will use the members that are cleared
// above it.
void RadarMgrModel::enterCmdIdle() {
    logState();
    m_savedCmdReq = RadarMgrCmdReq();
    m_cmdStatusVec.reset();
    m_cmdIdx = 0;
    m_cmdQueue.popEvent();
}

// An accepted list holds at least one command, which sendCurrentCmd() and noteFailedCmd() rely on
// when they index it. A line break inside a command could be taken as the end of one command and
// the start of another, and the replies would no longer match the list by position. One such
// command refuses the whole list: {"*IDN?", "LIST\n*TST?"} sends nothing.
bool RadarMgrModel::isRefusedCmdReq() {
    const RadarMgrCmdReq req = Event::FromVariant<RadarMgrCmdReq>(scxmlEvent());
    if (!req.getStrVec() || req.getStrVec()->empty()) {
        return true;
    }
    for (const QString& command : *req.getStrVec()) {
        if (command.contains(QLatin1Char('\r')) || command.contains(QLatin1Char('\n'))) {
            return true;
        }
    }
    return false;
}

void RadarMgrModel::refuseCmdReq() {
    RadarMgrCmdReq req = takeReq<RadarMgrCmdReq>(scxmlEvent(), getId());
    // Repeats the first test of isRefusedCmdReq() and puts anything else down to a line break, so
    // a new ground for refusal needs its own text here.
    const char* why = !req.getStrVec() || req.getStrVec()->empty() ? "no command in the list"
                                                                   : "a command holds a line break";
    Log::getInstance().print(WARN, RADAR, "%s: command list from %s refused: %s", name8().constData(),
                             req.getSender().toLocal8Bit().constData(), why);
    RadarMgrCmdRsp rsp(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_PARAMETER), getId());
    m_ctrl->send(rsp, req);
}

void RadarMgrModel::acceptCmdReq() {
    m_savedCmdReq = Event::FromVariant<RadarMgrCmdReq>(scxmlEvent());
    Log::getInstance().logEvent(TRACE, RADAR, getId(), m_savedCmdReq);
    // Each request gets a new list, because the response of the last one shares its list with
    // whoever received it.
    m_cmdStatusVec = std::make_shared<RadarMgrCmdRsp::StatusVec>();
    m_cmdIdx = 0;
}

void RadarMgrModel::sendCurrentCmd() {
    logState();
    const QString& command = m_savedCmdReq.getStrVec()->at(m_cmdIdx);
    Log::getInstance().print(TRACE, RADAR, "%s: cmd[%d]=%s", name8().constData(), static_cast<int>(m_cmdIdx),
                             maskPasswords(command, m_passwords).toLocal8Bit().constData());
    // Zero means that no result is awaited, which isCurrentCmdStatus() relies on. It stays zero
    // without a library object or when the call is not accepted, and both cases end in CmdFail
    // below.
    m_cmdGeneration = 0;
    if (m_arlink) {
        // The buffer is the library's from here until its callback, and may still be filled for a
        // command given up after its time-out: this thread reads it only for its current command's
        // result and never writes it. The library ends every reply it copies with a zero byte.
        const QString name = getId();
        // The callback captures the name and not this object, and it changes no member. It posts
        // an event to the manager, whose state machine then handles the result in its own turn.
        m_cmdGeneration = m_arlink->send_command_async(
            command.toLocal8Bit().constData(), m_cmdStatusBuf->data(), CMD_STATUS_BUF_SIZE,
            [name](arlink::tcp_status_t status, char* reply, arlink::kelda_command_status_t cmdStatus,
                   uint64_t generation, int /*required*/) {
                Log::getInstance().print(TRACE, RADAR, "%s: send_command status = %d",
                                         name.toLocal8Bit().constData(), static_cast<int>(status));
                ArlinkCmdStatus e(
                    QString::fromLatin1(status == arlink::TCP_SUCCESS ? STATUS_SUCCESS : STATUS_FAIL),
                    cmdStatus, reply, generation);
                EventBroker::getInstance().send(e, name, name, 0);
            });
    }
    if (m_cmdGeneration != 0) {
        m_cmdTimer.start(m_periods.cmd, false, 0);
    } else {
        Log::getInstance().print(WARN, RADAR, "arlink send_command_async() failed");
        m_ctrl->raise(QStringLiteral("CmdFail"));
    }
}

void RadarMgrModel::exitCmdWait() {
    m_cmdTimer.stop();
}

// Tells the awaited result from that of a command already given up: if generation 7 is awaited and
// 6 arrives late, the event does not count.
bool RadarMgrModel::isCurrentCmdStatus() const {
    return Event::FromVariant<ArlinkCmdStatus>(scxmlEvent()).getGeneration() == m_cmdGeneration &&
           m_cmdGeneration != 0;
}

// Success here means that the radar answered at all. Its own verdict is stored beside the text, so
// a refused command does not stop the rest of the list; judging it is left to whoever sent the
// list.
void RadarMgrModel::onCmdStatus() {
    const ArlinkCmdStatus status = Event::FromVariant<ArlinkCmdStatus>(scxmlEvent());
    if (!isSuccess(status)) {
        m_ctrl->raise(QStringLiteral("CmdFail"));
        return;
    }
    // The bound holds should the zero byte be missing.
    const char* text = m_cmdStatusBuf->data();
    const size_t length = strnlen(text, CMD_STATUS_BUF_SIZE);
    // The text is copied out before CmdNext is raised, because the next command hands the same
    // buffer to the library again.
    m_cmdStatusVec->emplace_back(status.getCmdStatus(),
                                 QByteArray(text, static_cast<int>(length)).constData());
    ++m_cmdIdx;
    // With three commands the index is 1 and 2 after the first two replies, giving CmdNext, and 3
    // after the last, giving CmdDone.
    m_ctrl->raise(QString::fromLatin1(m_cmdIdx < m_savedCmdReq.getStrVec()->size() ? "CmdNext" : "CmdDone"));
}

void RadarMgrModel::dropStaleCmdStatus() {
    const ArlinkCmdStatus status = Event::FromVariant<ArlinkCmdStatus>(scxmlEvent());
    Log::getInstance().print(WARN, RADAR, "%s: late command result dropped (generation %llu, awaited %llu)",
                             name8().constData(), static_cast<unsigned long long>(status.getGeneration()),
                             static_cast<unsigned long long>(m_cmdGeneration));
}

bool RadarMgrModel::isCmdTimeoutCurrent() const {
    return Timer::isCurrent(m_cmdTimer.getId(), scxmlEvent());
}

// Has to run while m_savedCmdReq is still filled, as enterCmdIdle() clears it. The sequence number
// lets listFailure() name the command only for the response it belongs to, and the text is masked
// because it ends up in the log.
void RadarMgrModel::noteFailedCmd() {
    m_failedCmdSeq = m_savedCmdReq.getSeq();
    m_failedCmd = maskPasswords(m_savedCmdReq.getStrVec()->at(m_cmdIdx), m_passwords);
}

// Fails the list as a whole. The response carries no reply list, so replies gathered before the
// time-out are not passed on.
void RadarMgrModel::onCmdTimeout() {
    logStep("CmdTimeout");
    noteFailedCmd();
    RadarMgrCmdRsp rsp(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_TIMEOUT), getId());
    m_ctrl->send(rsp, m_savedCmdReq);
}

void RadarMgrModel::onCmdFail() {
    logStep("CmdFail");
    noteFailedCmd();
    RadarMgrCmdRsp rsp(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_NETWORK), getId());
    m_ctrl->send(rsp, m_savedCmdReq);
}

void RadarMgrModel::onCmdDone() {
    logStep("CmdDone");
    RadarMgrCmdRsp rsp(QString::fromLatin1(STATUS_SUCCESS), QString::fromLatin1(REASON_NONE), getId(),
                       m_cmdStatusVec);
    m_ctrl->send(rsp, m_savedCmdReq);
}

void RadarMgrModel::deferCmdReq() {
    if (!m_cmdQueue.pushEvent<RadarMgrCmdReq>(scxmlEvent())) {
        Log::getInstance().print(WARN, RADAR, "%s: RadarMgrCmdReq dropped, the command queue is full",
                                 name8().constData());
    }
}

void RadarMgrModel::acceptSimCmdReq() {
    m_savedCmdReq = Event::FromVariant<RadarMgrCmdReq>(scxmlEvent());
    Log::getInstance().logEvent(TRACE, RADAR, getId(), m_savedCmdReq);
    m_cmdTimer.start(m_periods.simCmd, false, 0);
}

void RadarMgrModel::exitCmdSimWait() {
    m_cmdQueue.popEvent();
    m_cmdTimer.stop();
}

// One empty reply with status 0 for each command keeps the handlers' length checks true. For
// example, onZeroRadarTimeRsp() wants exactly as many replies as commands, so its four commands
// need four entries here.
void RadarMgrModel::answerSimCmdReq() {
    auto replies = std::make_shared<RadarMgrCmdRsp::StatusVec>();
    for (size_t i = 0; i < m_savedCmdReq.getStrVec()->size(); ++i) {
        replies->emplace_back(static_cast<arlink::kelda_command_status_t>(0), "");
    }
    RadarMgrCmdRsp rsp(QString::fromLatin1(STATUS_SUCCESS), QString::fromLatin1(REASON_NONE), getId(),
                       replies);
    m_ctrl->send(rsp, m_savedCmdReq);
    m_ctrl->raise(QStringLiteral("CmdDone"));
}

} // namespace kelda
