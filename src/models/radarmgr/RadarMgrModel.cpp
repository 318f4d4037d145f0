#include "models/radarmgr/RadarMgrModel.h"

#include "common/Component.h"
#include "common/EventBroker.h"
#include "common/Log.h"
#include "config/Config.h"
#include "events/ConfigMgrUpdateInd.h"
#include "events/GuiMgrDialogReq.h"
#include "events/RadarMgrActivateInd.h"
#include "events/RadarMgrActivateReq.h"
#include "events/RadarMgrActivateRsp.h"
#include "events/RadarMgrConnLostInd.h"
#include "events/RadarMgrConnectInd.h"
#include "events/RadarMgrConnectReq.h"
#include "events/RadarMgrConnectRsp.h"
#include "events/RadarMgrDataLostInd.h"
#include "events/RadarMgrDeactivateInd.h"
#include "events/RadarMgrDeactivateReq.h"
#include "events/RadarMgrDeactivateRsp.h"
#include "events/RadarMgrDetDataInd.h"
#include "events/RadarMgrDetDisableReq.h"
#include "events/RadarMgrDetDisableRsp.h"
#include "events/RadarMgrDetEnableReq.h"
#include "events/RadarMgrDetEnableRsp.h"
#include "events/RadarMgrDisconnectInd.h"
#include "events/RadarMgrDisconnectReq.h"
#include "events/RadarMgrDisconnectRsp.h"
#include "events/RadarMgrErrorInd.h"
#include "events/RadarMgrGenScriptReq.h"
#include "events/RadarMgrGenScriptRsp.h"
#include "events/RadarMgrInitReq.h"
#include "events/RadarMgrInitRsp.h"
#include "events/RadarMgrMeasDataInd.h"
#include "events/RadarMgrMeasDisableReq.h"
#include "events/RadarMgrMeasDisableRsp.h"
#include "events/RadarMgrMeasEnableReq.h"
#include "events/RadarMgrMeasEnableRsp.h"
#include "events/RadarMgrProgramRsp.h"
#include "events/RadarMgrResetReq.h"
#include "events/RadarMgrResetRsp.h"
#include "events/RadarMgrStatusDataInd.h"
#include "events/RadarMgrStatusDisableReq.h"
#include "events/RadarMgrStatusDisableRsp.h"
#include "events/RadarMgrStatusEnableReq.h"
#include "events/RadarMgrStatusEnableRsp.h"
#include "events/RadarMgrStatusRecDisableReq.h"
#include "events/RadarMgrStatusRecDisableRsp.h"
#include "events/RadarMgrStatusRecEnableReq.h"
#include "events/RadarMgrStatusRecEnableRsp.h"
#include "events/RadarMgrTrackDataInd.h"
#include "events/RadarMgrTrackDisableReq.h"
#include "events/RadarMgrTrackDisableRsp.h"
#include "events/RadarMgrTrackEnableReq.h"
#include "events/RadarMgrTrackEnableRsp.h"
#include "events/TimerEvent.h"
#include "models/radarinfo/RadarInfo.h"
#include "models/radarmgr/RadarProgram.h"
#include "models/radarmgr/RadarTime.h"

#include <arlink/arlink_plus.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstring>

namespace kelda {

namespace {

const QString GUI_MGR = QStringLiteral("GuiMgr");
const char* const SETUP_ERROR = "Setup Error";

// The request the chart is serving, logged as it is taken.
template <typename Req> Req takeReq(const QScxmlEvent& event, const QString& self) {
    Req req = Event::FromVariant<Req>(event);
    Log::getInstance().logEvent(TRACE, RADAR, self, req);
    return req;
}

// Takes the request the chart is serving and answers it at once.
template <typename Req, typename Rsp>
void answerReq(Controller* ctrl, const QScxmlEvent& event, const QString& self, Rsp rsp) {
    Req req = takeReq<Req>(event, self);
    ctrl->send(rsp, req);
}

// Lines of a reply, as the log shows them: one per non-empty line.
QStringList replyLines(const QString& text) {
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
    return text.split(lineBreaks, Qt::SkipEmptyParts);
}

bool isSuccess(const StatusEvent& e) {
    return e.getStatus() == QLatin1String(STATUS_SUCCESS);
}

// The replies a response carries; none when it carries no list.
std::shared_ptr<const RadarMgrCmdRsp::StatusVec> replyList(const RadarMgrCmdRsp& rsp) {
    if (rsp.getStatusVec()) {
        return rsp.getStatusVec();
    }
    return std::make_shared<const RadarMgrCmdRsp::StatusVec>();
}

} // namespace

RadarMgrModel::RadarMgrModel(Controller* ctrl)
    : LifecycleModel(ctrl,
                     std::make_unique<LifecycleEventsOf<RadarMgrInitReq, RadarMgrInitRsp, RadarMgrResetReq,
                                                        RadarMgrResetRsp, Fail>>(),
                     RADAR, 50, 50),
      m_radarIdx(instanceIndex(QStringLiteral("RadarMgr"), ctrl->getName())), m_connQueue(ctrl),
      m_cmdQueue(ctrl), m_connectTimer(QStringLiteral("ConnectTimeout"), ctrl->getName()),
      m_disconnectTimer(QStringLiteral("DisconnectTimeout"), ctrl->getName()),
      m_reconnectTimer(QStringLiteral("ReconnectTimeout"), ctrl->getName()),
      m_cmdTimer(QStringLiteral("CmdTimeout"), ctrl->getName()),
      m_keepaliveTimer(QStringLiteral("KeepaliveTimeout"), ctrl->getName()),
      m_pollRspTimer(QStringLiteral("PollRspTimeout"), ctrl->getName()),
      m_programTimer(QStringLiteral("ProgramTimeout"), ctrl->getName()),
      m_activateTimer(QStringLiteral("ActivateTimeout"), ctrl->getName()),
      m_deactivateTimer(QStringLiteral("DeactivateTimeout"), ctrl->getName()),
      m_trackTimer(QStringLiteral("TrackTimeout"), ctrl->getName()),
      m_trackPollTimer(QStringLiteral("TrackPollTimeout"), ctrl->getName()),
      m_statusPollTimer(QStringLiteral("StatusPollTimeout"), ctrl->getName()),
      m_measPollTimer(QStringLiteral("MeasPollTimeout"), ctrl->getName()),
      m_detPollTimer(QStringLiteral("DetPollTimeout"), ctrl->getName()),
      m_healthTimer(QStringLiteral("HealthTimeout"), ctrl->getName()),
      m_cmdStatusBuf(std::make_unique<std::array<char, CMD_STATUS_BUF_SIZE>>()),
      m_scratchTrack(std::make_unique<arlink::track_packet_extended>()) {
    Q_ASSERT(m_radarIdx < RADARMGR_COUNT);
    m_cmdStatusBuf->fill('\0');
}

// The library object goes first: deleting it ends its threads, whose callbacks name this manager.
RadarMgrModel::~RadarMgrModel() {
    m_arlink.reset();
}

QString RadarMgrModel::maskPasswords(const QString& text, const RadarPasswords& passwords) {
    return RadarProgram::maskPasswords(text, passwords);
}

// ---- lifecycle ------------------------------------------------------------------------------------

void RadarMgrModel::beginInit() {
    // Nothing thrown may leave a chart's entry: a library that cannot be built fails the init.
    try {
        m_arlink = std::make_unique<arlink::arlink_plus>();
    } catch (const std::exception& error) {
        Log::getInstance().print(ERROR, RADAR, "%s: cannot create the radar library object: %s",
                                 name8().constData(), error.what());
        Fail failure(QStringLiteral("InitFail"), QString::fromLatin1(REASON_API), getId());
        m_ctrl->raise(failure, true);
        return;
    }
    m_passwords = RadarPasswords::load();
    m_ctrl->raise(QStringLiteral("InitDone"));
    char version[128] = {};
    char buildTime[128] = {};
    m_arlink->version(version, sizeof version, buildTime, sizeof buildTime);
    Log::getInstance().print(INFO, RADAR, "----> ARLINK version: %s\tBuild time: %s", version, buildTime);
}

void RadarMgrModel::beginReset() {
    m_arlink.reset();
    m_ctrl->raise(QStringLiteral("ResetDone"));
}

void RadarMgrModel::enterInitialized() {
    const AppConfig& app = Config::getInstance()->application;
    m_simMode = app.radarSim;
    m_monMode = app.radarMon && !app.radarSim;
    if (m_simMode) {
        Log::getInstance().print(TRACE, RADAR, "Radar simulation mode enabled");
    } else if (m_monMode) {
        Log::getInstance().print(TRACE, RADAR, "Radar monitor mode enabled");
    }
}

void RadarMgrModel::onConfigUpdate() {
    Log::getInstance().print(TRACE, UI, "%s: %s", name8().constData(), "ConfigMgrUpdateInd");
    const AppConfig& app = Config::getInstance()->application;
    // Simulation wins over monitor mode, as at start-up; only a change of the outcome counts.
    const bool sim = app.radarSim;
    const bool mon = app.radarMon && !app.radarSim;
    if (sim == m_simMode && mon == m_monMode) {
        return;
    }
    m_simMode = sim;
    m_monMode = mon;
    m_ctrl->raise(QString::fromLatin1(sim || mon ? "SimEnabled" : "SimDisabled"));
}

// ---- command region -------------------------------------------------------------------------------

void RadarMgrModel::enterCmdRegion() {
    m_cmdQueue.clear();
    if (m_simMode || m_monMode) {
        m_ctrl->raise(QStringLiteral("SimEnabled"));
    }
}

void RadarMgrModel::enterCmdIdle() {
    logState();
    m_savedCmdReq = RadarMgrCmdReq();
    m_cmdStatusVec.reset();
    m_cmdIdx = 0;
    m_cmdQueue.popEvent();
}

bool RadarMgrModel::isRefusedCmdReq() {
    const RadarMgrCmdReq req = Event::FromVariant<RadarMgrCmdReq>(scxmlEvent());
    // Only the terminal (a chart of the GUI manager) and the manager itself speak to the radar.
    if (req.getSender() != GUI_MGR && req.getSender() != getId()) {
        return true;
    }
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
    const char* why = req.getSender() != GUI_MGR && req.getSender() != getId()
                          ? "not accepted from this sender"
                      : !req.getStrVec() || req.getStrVec()->empty() ? "no command in the list"
                                                                     : "a command holds a line break";
    Log::getInstance().print(WARN, RADAR, "%s: command list from %s refused: %s", name8().constData(),
                             req.getSender().toLocal8Bit().constData(), why);
    RadarMgrCmdRsp rsp(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_PARAMETER), getId());
    m_ctrl->send(rsp, req);
}

void RadarMgrModel::acceptCmdReq() {
    m_savedCmdReq = Event::FromVariant<RadarMgrCmdReq>(scxmlEvent());
    Log::getInstance().logEvent(TRACE, RADAR, getId(), m_savedCmdReq);
    m_cmdStatusVec = std::make_shared<RadarMgrCmdRsp::StatusVec>();
    m_cmdIdx = 0;
}

void RadarMgrModel::sendCurrentCmd() {
    logState();
    const QString& command = m_savedCmdReq.getStrVec()->at(m_cmdIdx);
    Log::getInstance().print(TRACE, RADAR, "%s: cmd[%d]=%s", name8().constData(), static_cast<int>(m_cmdIdx),
                             maskPasswords(command, m_passwords).toLocal8Bit().constData());
    m_cmdGeneration = 0;
    if (m_arlink) {
        // The buffer is the library's from here until its callback, and may still be filled for a
        // command given up after its time-out: this thread reads it only for its current command's
        // result and never writes it. The library ends every reply it copies with a zero byte.
        const QString name = getId();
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

bool RadarMgrModel::isCurrentCmdStatus() const {
    return Event::FromVariant<ArlinkCmdStatus>(scxmlEvent()).getGeneration() == m_cmdGeneration &&
           m_cmdGeneration != 0;
}

void RadarMgrModel::onCmdStatus() {
    const ArlinkCmdStatus status = Event::FromVariant<ArlinkCmdStatus>(scxmlEvent());
    if (!isSuccess(status)) {
        m_ctrl->raise(QStringLiteral("CmdFail"));
        return;
    }
    // The bound holds should the zero byte be missing.
    const char* text = m_cmdStatusBuf->data();
    const size_t length = strnlen(text, CMD_STATUS_BUF_SIZE);
    m_cmdStatusVec->emplace_back(status.getCmdStatus(),
                                 QByteArray(text, static_cast<int>(length)).constData());
    ++m_cmdIdx;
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

void RadarMgrModel::noteFailedCmd() {
    m_failedCmdSeq = m_savedCmdReq.getSeq();
    m_failedCmd = maskPasswords(m_savedCmdReq.getStrVec()->at(m_cmdIdx), m_passwords);
}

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

// ---- connection region: refusals and deferrals ----------------------------------------------------

void RadarMgrModel::refuseConnectReq() {
    answerReq<RadarMgrConnectReq>(
        m_ctrl, scxmlEvent(), getId(),
        RadarMgrConnectRsp(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_STATE), getId()));
}

void RadarMgrModel::refuseActivateReq() {
    answerReq<RadarMgrActivateReq>(m_ctrl, scxmlEvent(), getId(),
                                   RadarMgrActivateRsp(QString::fromLatin1(STATUS_FAIL)));
}

void RadarMgrModel::answerDeactivateReq() {
    answerReq<RadarMgrDeactivateReq>(m_ctrl, scxmlEvent(), getId(),
                                     RadarMgrDeactivateRsp(QString::fromLatin1(STATUS_SUCCESS)));
}

void RadarMgrModel::answerDisconnectSuccess() {
    answerReq<RadarMgrDisconnectReq>(m_ctrl, scxmlEvent(), getId(),
                                     RadarMgrDisconnectRsp(QString::fromLatin1(STATUS_SUCCESS)));
}

void RadarMgrModel::answerDisconnectProgress() {
    answerReq<RadarMgrDisconnectReq>(m_ctrl, scxmlEvent(), getId(),
                                     RadarMgrDisconnectRsp(QString::fromLatin1(STATUS_PROGRESS)));
}

void RadarMgrModel::deferConnReq() {
    const QString name = scxmlEvent().name();
    bool held = false;
    if (name == QLatin1String("RadarMgrResetReq")) {
        Log::getInstance().logEvent(TRACE, RADAR, getId(),
                                    Event::FromVariant<RadarMgrResetReq>(scxmlEvent()));
        held = m_connQueue.pushEvent<RadarMgrResetReq>(scxmlEvent());
    } else if (name == QLatin1String("RadarMgrProgramReq")) {
        held = m_connQueue.pushEvent<RadarMgrProgramReq>(scxmlEvent());
    } else if (name == QLatin1String("RadarMgrTrackDisableReq")) {
        held = m_connQueue.pushEvent<RadarMgrTrackDisableReq>(scxmlEvent());
    } else {
        held = m_connQueue.pushEvent<RadarMgrDisconnectReq>(scxmlEvent());
    }
    if (!held) {
        Log::getInstance().print(WARN, RADAR, "%s: %s dropped, the connection queue is full",
                                 name8().constData(), name.toLocal8Bit().constData());
    }
}

void RadarMgrModel::raiseDisconnectAndDefer() {
    m_ctrl->raise(QStringLiteral("Disconnect"));
    deferConnReq();
}

void RadarMgrModel::popConnQueue() {
    m_connQueue.popEvent();
}

// ---- connection region: connecting ----------------------------------------------------------------

bool RadarMgrModel::isSlotConfigured() const {
    return m_radarIdx < static_cast<uint32_t>(Config::getInstance()->radars.size());
}

void RadarMgrModel::acceptConnectReq() {
    RadarMgrConnectReq req = takeReq<RadarMgrConnectReq>(scxmlEvent(), getId());
    m_connectSender = req.getSender();
    RadarMgrConnectRsp rsp(QString::fromLatin1(STATUS_PROGRESS));
    m_ctrl->send(rsp, req);
}

void RadarMgrModel::refuseUnconfiguredConnectReq() {
    answerReq<RadarMgrConnectReq>(
        m_ctrl, scxmlEvent(), getId(),
        RadarMgrConnectRsp(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_CONFIG), getId()));
}

void RadarMgrModel::enterIdle() {
    logState();
    // Readers keep their own shared copies.
    m_radarInfo.reset();
}

void RadarMgrModel::enterInUse() {
    m_radarInfo = std::make_shared<RadarInfo>(false);
    // A password provisioned since the last connection is masked and used from now on.
    m_passwords = RadarPasswords::load();
    if (m_arlink) {
        const std::string secrets[] = {
            m_passwords.m_privilegedCommand.toStdString(), m_passwords.m_outputCommand.toStdString(),
            m_passwords.m_sysParamNewFirmware.toStdString(), m_passwords.m_sysParamOldFirmware.toStdString()};
        const char* list[4];
        int count = 0;
        for (const std::string& secret : secrets) {
            if (!secret.empty()) {
                list[count++] = secret.c_str();
            }
        }
        m_arlink->set_log_passwords(list, count);
    }
}

void RadarMgrModel::enterConnecting() {
    m_connectTimer.start(m_periods.connect, false, 0);
}

void RadarMgrModel::exitConnecting() {
    m_connectTimer.stop();
    m_connQueue.popEvent();
}

void RadarMgrModel::startConnect() {
    logState();
    m_connectGeneration = 0;
    if (m_simMode) {
        ArlinkConnectStatus status(QString::fromLatin1(STATUS_SUCCESS), 0);
        status.setReceiver(getId());
        m_ctrl->send(status);
        return;
    }
    const Config& config = *Config::getInstance();
    const QByteArray ip = config.radars[static_cast<int>(m_radarIdx)].general.ipAddress.toLocal8Bit();
    const QByteArray folder = config.dataRecordEnable.recordingFolder.toLocal8Bit();
    std::string serial;
    if (m_monMode) {
        char text[12];
        std::snprintf(text, sizeof text, "KELDA-%05d", static_cast<int>(m_radarIdx));
        serial = text;
    }
    const QString name = getId();
    if (m_arlink) {
        m_connectGeneration = m_arlink->connect_async(
            ip.constData(), m_port, folder.constData(),
            [name, ip](arlink::tcp_status_t status, uint64_t generation) {
                Log::getInstance().print(DEBUG, RADAR, "%s: ip=%s, connect status=%d",
                                         name.toLocal8Bit().constData(), ip.constData(),
                                         static_cast<int>(status));
                ArlinkConnectStatus e(
                    QString::fromLatin1(status == arlink::TCP_SUCCESS ? STATUS_SUCCESS : STATUS_FAIL),
                    generation);
                EventBroker::getInstance().send(e, name, name, 0);
            },
            serial, m_periods.libConnect);
    }
    if (m_connectGeneration == 0) {
        failConnectAttempt(QStringLiteral("arlink connect_async() failed"));
    }
}

void RadarMgrModel::onConnectRefused() {
    failConnectAttempt(QStringLiteral("no connection to the command port"));
}

// One line for each attempt that fails, naming what failed, so that a radar that never connects
// shows why in the log instead of only being dialled again.
void RadarMgrModel::logAttemptFailure(const QString& why) {
    Log::getInstance().print(WARN, RADAR, "%s: connection attempt to radar %u at %s port %d failed: %s",
                             name8().constData(), m_radarIdx + 1, qUtf8Printable(radarAddress()),
                             static_cast<int>(m_port), qUtf8Printable(why));
}

void RadarMgrModel::failConnectAttempt(const QString& why) {
    logAttemptFailure(why);
    m_ctrl->raise(QStringLiteral("ConnectFail"));
}

void RadarMgrModel::onConnectTimeout(bool connecting) {
    logStepEvent();
    QString why = QStringLiteral("no answer within %1 ms").arg(m_periods.connect);
    const std::shared_ptr<RadarMgrCmdReq::StrVec> list = m_savedCmdReq.getStrVec();
    if (connecting) {
        why += QStringLiteral(", no connection made");
    } else if (m_savedCmdReq.getSender() == getId() && list && m_cmdIdx < list->size()) {
        why += QStringLiteral(", \"%1\" unanswered").arg(maskPasswords(list->at(m_cmdIdx), m_passwords));
    }
    logAttemptFailure(why);
}

QString RadarMgrModel::radarAddress() const {
    const Config& config = *Config::getInstance();
    return m_radarIdx < static_cast<uint32_t>(config.radars.size())
               ? config.radars[static_cast<int>(m_radarIdx)].general.ipAddress
               : QString();
}

QString RadarMgrModel::listFailure(const RadarMgrCmdRsp& rsp) const {
    const QString command = rsp.getSeq() == m_failedCmdSeq ? m_failedCmd : QStringLiteral("a command");
    return QStringLiteral("\"%1\" not answered (%2)").arg(command, rsp.getReason());
}

QString RadarMgrModel::replyText(const QString& reply) const {
    static constexpr int MAX_SHOWN = 200;
    QString text = maskPasswords(replyLines(reply).join(QStringLiteral(" | ")), m_passwords);
    if (text.size() > MAX_SHOWN) {
        text = text.left(MAX_SHOWN) + QStringLiteral("...");
    }
    return text;
}

QString RadarMgrModel::replyForLog(const RadarCmdStatus* reply) const {
    if (!reply) {
        return QStringLiteral("no reply");
    }
    return QStringLiteral("\"%1\" (status %2)")
        .arg(replyText(reply->reply))
        .arg(static_cast<int>(reply->cmdStatus));
}

bool RadarMgrModel::isCurrentConnectStatus() const {
    return Event::FromVariant<ArlinkConnectStatus>(scxmlEvent()).getGeneration() == m_connectGeneration;
}

bool RadarMgrModel::isConnectSuccess() const {
    return isSuccess(Event::FromVariant<ArlinkConnectStatus>(scxmlEvent()));
}

void RadarMgrModel::dropStaleConnectStatus() {
    const ArlinkConnectStatus status = Event::FromVariant<ArlinkConnectStatus>(scxmlEvent());
    Log::getInstance().print(WARN, RADAR, "%s: late connect result dropped (generation %llu, awaited %llu)",
                             name8().constData(), static_cast<unsigned long long>(status.getGeneration()),
                             static_cast<unsigned long long>(m_connectGeneration));
}

bool RadarMgrModel::isConnectTimeoutCurrent() const {
    return Timer::isCurrent(m_connectTimer.getId(), scxmlEvent());
}

void RadarMgrModel::logStepEvent() {
    logStep(scxmlEvent().name().toLocal8Bit().constData());
}

void RadarMgrModel::sendZeroRadarTime() {
    logState();
    Log::getInstance().print(DEBUG, RADAR, "--- STOP. TST. Zero Radar Time: SYS:TIME 0,0");
    m_timeSeq = sendSelfCmd(zeroRadarTimeCmds());
}

void RadarMgrModel::onZeroRadarTimeRsp() {
    const RadarMgrCmdRsp rsp = currentCmdRsp();
    if (!isSuccess(rsp)) {
        failConnectAttempt(listFailure(rsp));
        return;
    }
    const RadarMgrCmdRsp::StatusVec& replies = *replyList(rsp);
    for (const RadarCmdStatus& reply : replies) {
        Log::getInstance().print(DEBUG, RADAR, "----ZERO RADAR TIME RSP: %s", qUtf8Printable(reply.reply));
    }
    // The stop commands and the self-test only tell: a radar that was not scanning may refuse to stop,
    // and one whose self-test finds a fault still serves. Only the zeroing decides whether the clock can
    // be set.
    const QStringList commands = zeroRadarTimeCmds();
    for (int i = 0; i < commands.size(); ++i) {
        const RadarCmdStatus* reply =
            static_cast<size_t>(i) < replies.size() ? &replies[static_cast<size_t>(i)] : nullptr;
        const bool ok = reply && reply->cmdStatus == 0;
        if (commands[i] == QLatin1String("*TST?")) {
            const QStringList lines = reply ? replyLines(reply->reply) : QStringList();
            if (!ok || lines.isEmpty() || lines.front().trimmed() != QLatin1String("0")) {
                Log::getInstance().print(WARN, RADAR, "%s: the radar's self-test reports %s",
                                         name8().constData(), qUtf8Printable(replyForLog(reply)));
            }
        } else if (!ok) {
            Log::getInstance().print(WARN, RADAR, "%s: \"%s\" refused: %s", name8().constData(),
                                     qUtf8Printable(commands[i]), qUtf8Printable(replyForLog(reply)));
        }
    }
    const bool zeroed =
        replies.size() == static_cast<size_t>(commands.size()) && replies.back().cmdStatus == 0;
    if (!zeroed) {
        leaveClockUnset(QStringLiteral("it refused to zero its clock"));
        return;
    }
    m_ctrl->raise(QStringLiteral("GetRadarTimeOffset"));
}

QStringList RadarMgrModel::zeroRadarTimeCmds() {
    return {QStringLiteral("MODE:SWT:STOP"), QStringLiteral("MODE:SEARCH:STOP"), QStringLiteral("*TST?"),
            QStringLiteral("SYS:TIME 0,0")};
}

// A clock set from a base the radar did not give would stamp every packet wrongly; the radar keeps
// its own time instead, and the connection goes on.
void RadarMgrModel::leaveClockUnset(const QString& why) {
    Log::getInstance().print(WARN, RADAR, "%s: the clock of radar %u at %s is not set: %s",
                             name8().constData(), m_radarIdx + 1, qUtf8Printable(radarAddress()),
                             qUtf8Printable(why));
    m_ctrl->raise(QStringLiteral("RadarTimeDone"));
}

void RadarMgrModel::sendRadarTimeQuery() {
    logState();
    Log::getInstance().print(DEBUG, RADAR, "--- Getting Radar Time: SYS:TIME?");
    m_timeSeq = sendSelfCmd({QStringLiteral("SYS:TIME?")});
}

void RadarMgrModel::onRadarTimeQueryRsp() {
    const RadarMgrCmdRsp rsp = currentCmdRsp();
    if (!isSuccess(rsp)) {
        failConnectAttempt(listFailure(rsp));
        return;
    }
    const auto replies = replyList(rsp);
    const RadarCmdStatus* last = nullptr;
    for (const RadarCmdStatus& reply : *replies) {
        Log::getInstance().print(DEBUG, RADAR, "----RADAR TIME OFFSET RSP: %s", qUtf8Printable(reply.reply));
        m_radarTimeRsp = reply.reply;
        last = &reply;
    }
    if (!last || last->cmdStatus != 0) {
        leaveClockUnset(QStringLiteral("\"SYS:TIME?\" refused: ") + replyForLog(last));
        return;
    }
    m_ctrl->raise(QStringLiteral("RadarTimeSet"));
}

void RadarMgrModel::sendSetRadarTime() {
    logState();
    int64_t day = 0;
    int64_t ms = 0;
    const std::optional<int64_t> elapsed = RadarTime::parseElapsed(m_radarTimeRsp, &day, &ms);
    if (!elapsed) {
        leaveClockUnset(
            QStringLiteral("unreadable reply to \"SYS:TIME?\": \"%1\"").arg(replyText(m_radarTimeRsp)));
        return;
    }
    Log::getInstance().print(DEBUG, RADAR, "----- Offset time_day:%lld, time_ms:%lld",
                             static_cast<long long>(day), static_cast<long long>(ms));
    const RadarTime::Setting setting = RadarTime::setting(QDateTime::currentMSecsSinceEpoch(), *elapsed);
    Log::getInstance().print(DEBUG, RADAR, "----- SetTime setDay:%lld, setMs:%lld",
                             static_cast<long long>(setting.day), static_cast<long long>(setting.ms));
    const QString command = RadarTime::command(setting);
    Log::getInstance().print(DEBUG, RADAR, "--- Setting Epoch Time: %s", qUtf8Printable(command));
    m_timeSeq = sendSelfCmd({command});
}

void RadarMgrModel::onSetRadarTimeRsp() {
    const RadarMgrCmdRsp rsp = currentCmdRsp();
    if (!isSuccess(rsp)) {
        failConnectAttempt(listFailure(rsp));
        return;
    }
    const auto replies = replyList(rsp);
    const RadarCmdStatus* reply = replies->empty() ? nullptr : &replies->front();
    if (!reply || reply->cmdStatus != 0) {
        Log::getInstance().print(WARN, RADAR, "%s: the radar refused its time: %s", name8().constData(),
                                 qUtf8Printable(replyForLog(reply)));
    }
    m_ctrl->raise(QStringLiteral("RadarTimeDone"));
}

// The set-up list goes out in two parts, the identity first: the serial number it names is checked
// before the radar is sent a password.
void RadarMgrModel::sendSetupIdentity() {
    logState();
    m_setupSeq = sendSelfCmd({QStringLiteral("RESET:PARAMETERS"), QStringLiteral("*IDN?")});
}

void RadarMgrModel::onSetupIdentityRsp() {
    const RadarMgrCmdRsp rsp = currentCmdRsp();
    const auto replies = replyList(rsp);
    const RadarCmdStatus* identity = replies->size() >= 2 ? &replies->at(1) : nullptr;
    if (!isSuccess(rsp) || !identity || !parseRadarInfo(*identity)) {
        sendDialog(QString::fromLatin1(SETUP_ERROR),
                   QStringLiteral("Failed to get info from Radar %1.").arg(m_radarIdx + 1));
        failConnectAttempt(isSuccess(rsp) ? QStringLiteral("\"*IDN?\" answered ") + replyForLog(identity)
                                          : listFailure(rsp));
        return;
    }
    const QString configured =
        Config::getInstance()->radars[static_cast<int>(m_radarIdx)].general.serialNumber.trimmed();
    if (!m_simMode && !m_monMode && !configured.isEmpty() && configured != m_radarInfo->m_serialNumber) {
        sendDialog(QString::fromLatin1(SETUP_ERROR),
                   QStringLiteral("Radar %1 reports serial number %2, but %3 is configured for it.")
                       .arg(m_radarIdx + 1)
                       .arg(m_radarInfo->m_serialNumber, configured));
        failConnectAttempt(QStringLiteral("\"*IDN?\" names serial number %1, %2 is configured")
                               .arg(m_radarInfo->m_serialNumber, configured));
        return;
    }
    m_ctrl->raise(QStringLiteral("SetupSysParams"));
}

void RadarMgrModel::sendSetupSysParams() {
    m_setupSeq = sendSelfCmd({QStringLiteral("SYSPARAM? ") + m_radarInfo->defaultCommandPassword()});
}

void RadarMgrModel::onSetupSysParamsRsp() {
    const RadarMgrCmdRsp rsp = currentCmdRsp();
    const auto replies = replyList(rsp);
    const RadarCmdStatus* params = replies->empty() ? nullptr : &replies->front();
    if (!isSuccess(rsp) || !params || !parseSysParams(*params)) {
        sendDialog(QString::fromLatin1(SETUP_ERROR),
                   QStringLiteral("Failed to get info from Radar %1.").arg(m_radarIdx + 1));
        failConnectAttempt(isSuccess(rsp)
                               ? QStringLiteral("\"SYSPARAM? ****\" answered ") + replyForLog(params)
                               : listFailure(rsp));
        return;
    }
    m_ctrl->raise(QStringLiteral("ConnectDone"));
}

bool RadarMgrModel::parseRadarInfo(const RadarCmdStatus& reply) {
    Log& log = Log::getInstance();
    if (m_simMode || m_monMode) {
        m_radarInfo->m_productMode = QStringLiteral("Talvex");
        m_radarInfo->m_serialNumber = QStringLiteral("0000") + QString::number(m_radarIdx);
        m_radarInfo->m_hpsVersion = QStringLiteral("100.0.0.0.0");
        m_radarInfo->m_fpgaVersion = QStringLiteral("63AB");
        m_radarInfo->m_fpgaId = QStringLiteral("A5");
        RadarInfo::initCapabilityOptions(m_radarInfo->m_capabilityOption, m_radarInfo->m_hpsVersion, false);
        log.print(TRACE, RADAR, "parseRadarInfo - Simulation mode, using default with serialNumber = %s",
                  qUtf8Printable(m_radarInfo->m_serialNumber));
        m_radarInfo->print(TRACE);
        return true;
    }
    if (reply.cmdStatus != 0) {
        log.print(ERROR, RADAR, "parseRaderInfo - Expects KELDA_OK, got %d",
                  static_cast<int>(reply.cmdStatus));
        return false;
    }
    log.print(DEBUG, RADAR, "%s (status = %d)", "IDN response", static_cast<int>(reply.cmdStatus));
    for (const QString& line : replyLines(reply.reply)) {
        log.print(DEBUG, RADAR, "%s", qUtf8Printable(line));
    }
    if (!m_radarInfo->parseIdn(reply.reply)) {
        log.print(ERROR, RADAR, "parseRadarInfo - Failed to parse keys");
        return false;
    }
    log.print(TRACE, RADAR, "parseRadarInfo - Success");
    return true;
}

bool RadarMgrModel::parseSysParams(const RadarCmdStatus& reply) {
    Log& log = Log::getInstance();
    if (m_simMode || m_monMode) {
        return true;
    }
    if (reply.cmdStatus != 0) {
        log.print(ERROR, RADAR, "parseSysParams - Expects KELDA_OK, got %d",
                  static_cast<int>(reply.cmdStatus));
        return false;
    }
    log.print(DEBUG, RADAR, "%s (status = %d)", "SYSPARAM response", static_cast<int>(reply.cmdStatus));
    for (const QString& line : replyLines(reply.reply)) {
        log.print(DEBUG, RADAR, "%s", qUtf8Printable(line));
    }
    if (!m_radarInfo->parseSysParams(reply.reply)) {
        log.print(ERROR, RADAR, "parseSysParams - Failed to parse keys");
        return false;
    }
    log.print(TRACE, RADAR, "parseSysParams - Success");
    return true;
}

void RadarMgrModel::sendConnectInd() {
    logStep("ConnectDone");
    RadarMgrConnectInd ind(m_connectSender, QString::fromLatin1(REASON_NONE), getId(), m_radarInfo);
    sendIndication(ind, m_connectSender);
}

// ---- keepalive, reconnecting, disconnecting -------------------------------------------------------

void RadarMgrModel::enterScanRegion() {
    m_keepaliveTimer.start(m_periods.keepalive, true, 0);
    m_keepaliveSeq = NO_SEQ;
}

void RadarMgrModel::exitScanRegion() {
    m_keepaliveTimer.stop();
    m_pollRspTimer.stop();
}

bool RadarMgrModel::isKeepaliveTimeoutCurrent() const {
    return Timer::isCurrent(m_keepaliveTimer.getId(), scxmlEvent());
}

void RadarMgrModel::sendKeepalive() {
    logStep("KeepaliveTimeout");
    m_keepaliveSeq = sendSelfCmd({QStringLiteral("*IDN?")});
    m_pollRspTimer.start(m_periods.pollRsp, false, 0);
}

bool RadarMgrModel::isPollRspTimeoutCurrent() const {
    return Timer::isCurrent(m_pollRspTimer.getId(), scxmlEvent());
}

void RadarMgrModel::onPollRspTimeout() {
    logStep("PollRspTimeout");
    m_ctrl->raise(QStringLiteral("KeepaliveFail"));
}

void RadarMgrModel::onKeepaliveRsp() {
    const RadarMgrCmdRsp rsp = currentCmdRsp();
    if (!isSuccess(rsp)) {
        m_ctrl->raise(QStringLiteral("KeepaliveFail"));
        return;
    }
    m_pollRspTimer.stop();
    logReplies("Poll cmd rsp", rsp);
}

void RadarMgrModel::onKeepaliveFail() {
    logStep("KeepaliveFail");
    RadarMgrConnLostInd ind(m_connectSender);
    sendIndication(ind, m_connectSender);
}

void RadarMgrModel::enterReconnectWait() {
    logState();
    m_reconnectTimer.start(m_periods.reconnect, false, 0);
    disconnectLibrary();
}

void RadarMgrModel::exitReconnectWait() {
    m_reconnectTimer.stop();
}

bool RadarMgrModel::isReconnectTimeoutCurrent() const {
    return Timer::isCurrent(m_reconnectTimer.getId(), scxmlEvent());
}

void RadarMgrModel::swapPort() {
    m_port = m_port == COMMAND_PORT ? ALT_COMMAND_PORT : COMMAND_PORT;
}

void RadarMgrModel::enterDisconnecting() {
    logState();
    m_disconnectTimer.start(m_periods.disconnect, false, 0);
    m_disconnectSeq = sendSelfCmd({QStringLiteral("*IDN?"), QStringLiteral("*TST?"), QStringLiteral("LIST")});
}

void RadarMgrModel::exitDisconnecting() {
    m_disconnectTimer.stop();
    m_connQueue.popEvent();
}

bool RadarMgrModel::isDisconnectTimeoutCurrent() const {
    return Timer::isCurrent(m_disconnectTimer.getId(), scxmlEvent());
}

void RadarMgrModel::onCleanupRsp() {
    const RadarMgrCmdRsp rsp = currentCmdRsp();
    if (isSuccess(rsp)) {
        logReplies("Cleanup cmd rsp", rsp);
    } else {
        Log::getInstance().print(WARN, RADAR, "Failed to send cleanup cmds to radar");
    }
    m_ctrl->raise(QStringLiteral("DisconnectDone"));
}

void RadarMgrModel::finishDisconnect() {
    logStep("DisconnectDone");
    disconnectLibrary();
    RadarMgrDisconnectInd ind(m_connectSender);
    sendIndication(ind, m_connectSender);
}

// ---- programming and the script -----------------------------------------------------------------

RadarProgram RadarMgrModel::makeProgram() const {
    const QString password = m_passwords.m_privilegedCommand;
    const QString output = m_radarInfo ? m_radarInfo->outputCommandPassword() : QString();
    RadarProgram program(*Config::getInstance(), m_radarIdx, m_radarInfo.get(), password, output);
    program.setLogMask(&m_passwords);
    return program;
}

bool RadarMgrModel::isUnknownProgramType() {
    const int32_t type = Event::FromVariant<RadarMgrProgramReq>(scxmlEvent()).getCmdGroup();
    return type < RadarProgram::MISSION_SET || type > RadarProgram::PLATFORM;
}

void RadarMgrModel::refuseProgramReq(const char* reason) {
    answerReq<RadarMgrProgramReq>(
        m_ctrl, scxmlEvent(), getId(),
        RadarMgrProgramRsp(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(reason), getId()));
}

void RadarMgrModel::acceptProgramReq() {
    m_savedProgramReq = Event::FromVariant<RadarMgrProgramReq>(scxmlEvent());
    Log::getInstance().logEvent(TRACE, RADAR, getId(), m_savedProgramReq);
}

void RadarMgrModel::enterProgramWait() {
    logState();
    m_programTimer.start(m_periods.program, false, 0);
    m_programCmds = std::make_shared<RadarMgrCmdReq::StrVec>();
    makeProgram().programCmds(m_savedProgramReq.getCmdGroup(), *m_programCmds);
    m_programSeq = sendSelfCmd(m_programCmds);
}

void RadarMgrModel::exitProgramWait() {
    m_programTimer.stop();
    m_connQueue.popEvent();
}

void RadarMgrModel::onProgramRsp() {
    const RadarMgrCmdRsp rsp = currentCmdRsp();
    Log::getInstance().logStatusEvent(TRACE, RADAR, getId(), rsp);
    if (!isSuccess(rsp) || !rsp.getStatusVec()) {
        ProgramDone done(rsp.getStatus(), rsp.getReason(), rsp.getOrigin());
        m_ctrl->raise(done, true);
        return;
    }
    checkCmdReplies(*rsp.getStatusVec(), *m_programCmds);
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
        const QByteArray bytes = text.toUtf8();
        written = file.open(QIODevice::WriteOnly | QIODevice::Text) &&
                  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                  file.write(bytes) == bytes.size() && file.commit();
        if (!written) {
            Log::getInstance().print(ERROR, RADAR, "%s: cannot write the script %s", name8().constData(),
                                     qUtf8Printable(req.getPath()));
        }
    }
    RadarMgrGenScriptRsp rsp(QString::fromLatin1(written ? STATUS_SUCCESS : STATUS_FAIL),
                             QString::fromLatin1(written          ? REASON_NONE
                                                 : text.isEmpty() ? REASON_PARAMETER
                                                                  : REASON_FILE),
                             getId(), written ? req.getPath() : QString());
    m_ctrl->send(rsp, req);
}

// ---- activation and deactivation ------------------------------------------------------------------

QStringList RadarMgrModel::sysParamCmds() const {
    if (Config::getInstance()->application.appMode == QLatin1String("engineering") && m_radarInfo) {
        const QString password = m_radarInfo->sysParamPassword();
        return {QStringLiteral("SYSPARAM? ") + password, QStringLiteral("SYSPARAM_VERBOSE? ") + password,
                QStringLiteral("SYSPARAM:JSON? ") + password};
    }
    return {QStringLiteral("SYSPARAM? ") + m_passwords.m_privilegedCommand};
}

void RadarMgrModel::sendErrorInd(const QString& reason, const QString& origin) {
    RadarMgrErrorInd ind(m_activateSender, reason, origin);
    sendIndication(ind, m_activateSender);
}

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
    m_activateCmds = std::make_shared<RadarMgrCmdReq::StrVec>();
    makeProgram().activationCmds(*m_activateCmds);
    m_setupSeq = sendSelfCmd(m_activateCmds);
}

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
    m_additionalCmds.reset();
    if (Config::getInstance()->radars[static_cast<int>(m_radarIdx)].general.additionalCmdsEnable) {
        m_additionalCmds = makeProgram().additionalCmdList();
    }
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

void RadarMgrModel::onActivateTimeout() {
    logStep("ActivateTimeout");
    sendErrorInd(QString::fromLatin1(REASON_TIMEOUT), getId());
}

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
    m_connQueue.popEvent();
}

void RadarMgrModel::sendDeactSysParams() {
    logState();
    m_deactivateSeq = sendSelfCmd(sysParamCmds());
}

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

// ---- data streams, health and recording ------------------------------------------------------------

namespace {
int64_t nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}
} // namespace

bool RadarMgrModel::setSave(arlink::kelda_data_t kind, bool save) {
    return m_arlink && m_arlink->set_save(kind, save) == 0;
}

int RadarMgrModel::setCollect(arlink::kelda_data_t kind, bool collect) {
    m_channelWanted[static_cast<size_t>(kind)] = collect;
    return m_arlink ? m_arlink->set_collect(kind, collect) : 3;
}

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

void RadarMgrModel::enterStatusRegion() {
    m_statusLost = false;
}

template <typename Req, typename Rsp> void RadarMgrModel::refuseEnable() {
    answerReq<Req>(m_ctrl, scxmlEvent(), getId(),
                   Rsp(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_STATE), getId()));
}

template <typename Req, typename Rsp> void RadarMgrModel::answerDisable() {
    answerReq<Req>(m_ctrl, scxmlEvent(), getId(), Rsp(QString::fromLatin1(STATUS_SUCCESS)));
}

void RadarMgrModel::refuseTrackEnable() {
    refuseEnable<RadarMgrTrackEnableReq, RadarMgrTrackEnableRsp>();
}
void RadarMgrModel::refuseDetEnable() {
    refuseEnable<RadarMgrDetEnableReq, RadarMgrDetEnableRsp>();
}
void RadarMgrModel::refuseMeasEnable() {
    refuseEnable<RadarMgrMeasEnableReq, RadarMgrMeasEnableRsp>();
}
void RadarMgrModel::refuseStatusEnable() {
    refuseEnable<RadarMgrStatusEnableReq, RadarMgrStatusEnableRsp>();
}
void RadarMgrModel::answerTrackDisable() {
    answerDisable<RadarMgrTrackDisableReq, RadarMgrTrackDisableRsp>();
}
void RadarMgrModel::answerDetDisable() {
    answerDisable<RadarMgrDetDisableReq, RadarMgrDetDisableRsp>();
}
void RadarMgrModel::answerMeasDisable() {
    answerDisable<RadarMgrMeasDisableReq, RadarMgrMeasDisableRsp>();
}
void RadarMgrModel::answerStatusDisable() {
    answerDisable<RadarMgrStatusDisableReq, RadarMgrStatusDisableRsp>();
}

template <typename Req, typename Rsp, typename Pkt>
void RadarMgrModel::enableStream(PktBuf<Pkt, RING_SIZE>& buf, arlink::kelda_data_t kind, int recordFlag,
                                 DataPort port, bool& lost, const QString& readerName,
                                 const char* enableEvent) {
    Req req = takeReq<Req>(scxmlEvent(), getId());
    if (!m_simMode) {
        if (recordFlag >= 0) {
            setSave(kind, recordFlag != 0);
        }
        const int opened = setCollect(kind, true);
        if (opened != 0) {
            Log::getInstance().print(WARN, RADAR, "%s: cannot open data channel %d (%d)", name8().constData(),
                                     static_cast<int>(kind), opened);
            Rsp rsp(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_NETWORK), getId());
            m_ctrl->send(rsp, req);
            sendDataLost(port, true);
            lost = true;
            return;
        }
    }
    buf.reset(RING_WRITER);
    const int32_t readerId = buf.addReader(readerName);
    Rsp rsp(QString::fromLatin1(STATUS_SUCCESS), QString::fromLatin1(REASON_NONE),
            QString::fromLatin1(UNSPECIFIED), readerId, &buf);
    m_ctrl->send(rsp, req);
    m_ctrl->raise(QString::fromLatin1(enableEvent));
}

template <typename Req, typename Rsp, typename Pkt>
void RadarMgrModel::disableStream(PktBuf<Pkt, RING_SIZE>& buf, arlink::kelda_data_t kind, bool closeChannel,
                                  const char* disableEvent) {
    Req req = takeReq<Req>(scxmlEvent(), getId());
    if (!m_simMode && closeChannel) {
        const int closed = setCollect(kind, false);
        setSave(kind, false);
        if (closed != 0) {
            Rsp rsp(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_NETWORK), getId());
            m_ctrl->send(rsp, req);
            return;
        }
    }
    // A reader id that names no entry removes nothing.
    if (req.getReaderId() >= 0) {
        buf.removeReader(static_cast<uint32_t>(req.getReaderId()));
    }
    Rsp rsp(QString::fromLatin1(STATUS_SUCCESS));
    m_ctrl->send(rsp, req);
    m_ctrl->raise(QString::fromLatin1(disableEvent));
}

namespace {
int recordFlag(bool kindFlag) {
    return RadarMgrModel::isKindRecorded(Config::getInstance()->dataRecordEnable, kindFlag) ? 1 : 0;
}
} // namespace

void RadarMgrModel::onDetEnableReq() {
    enableStream<RadarMgrDetEnableReq, RadarMgrDetEnableRsp>(
        m_detPktBuf, arlink::KELDA_DETECTION, recordFlag(Config::getInstance()->dataRecordEnable.detection),
        DET_PORT, m_detLost, m_activateSender, "DetEnable");
}

void RadarMgrModel::onMeasEnableReq() {
    enableStream<RadarMgrMeasEnableReq, RadarMgrMeasEnableRsp>(
        m_measPktBuf, arlink::KELDA_MEAS, recordFlag(Config::getInstance()->dataRecordEnable.measurement),
        MEAS_PORT, m_measLost, m_activateSender, "MeasEnable");
}

void RadarMgrModel::onStatusEnableReq() {
    // Status is recorded only between the status recording requests.
    enableStream<RadarMgrStatusEnableReq, RadarMgrStatusEnableRsp>(
        m_statusPktBuf, arlink::KELDA_STATUS, -1, STATUS_PORT, m_statusLost, m_connectSender, "StatusEnable");
}

void RadarMgrModel::onDetDisableReq() {
    disableStream<RadarMgrDetDisableReq, RadarMgrDetDisableRsp>(m_detPktBuf, arlink::KELDA_DETECTION, true,
                                                                "DetDisable");
}

void RadarMgrModel::onMeasDisableReq() {
    disableStream<RadarMgrMeasDisableReq, RadarMgrMeasDisableRsp>(m_measPktBuf, arlink::KELDA_MEAS, true,
                                                                  "MeasDisable");
}

void RadarMgrModel::onStatusDisableReq() {
    disableStream<RadarMgrStatusDisableReq, RadarMgrStatusDisableRsp>(m_statusPktBuf, arlink::KELDA_STATUS,
                                                                      true, "StatusDisable");
}

void RadarMgrModel::enterDetEnabled() {
    logState();
    m_detPollTimer.start(m_periods.detPoll, true, 0);
    m_detHealthCtr = 0;
}
void RadarMgrModel::exitDetEnabled() {
    m_detPollTimer.stop();
}
void RadarMgrModel::enterMeasEnabled() {
    logState();
    m_measPollTimer.start(m_periods.measPoll, true, 0);
    m_measHealthCtr = 0;
}
void RadarMgrModel::exitMeasEnabled() {
    m_measPollTimer.stop();
}
void RadarMgrModel::enterStatusEnabled() {
    logState();
    m_statusPollTimer.start(m_periods.statusPoll, true, 0);
    m_statusHealthCtr = 0;
}
void RadarMgrModel::exitStatusEnabled() {
    m_statusPollTimer.stop();
}
bool RadarMgrModel::isDetPollCurrent() const {
    return Timer::isCurrent(m_detPollTimer.getId(), scxmlEvent());
}
bool RadarMgrModel::isMeasPollCurrent() const {
    return Timer::isCurrent(m_measPollTimer.getId(), scxmlEvent());
}
bool RadarMgrModel::isStatusPollCurrent() const {
    return Timer::isCurrent(m_statusPollTimer.getId(), scxmlEvent());
}
bool RadarMgrModel::isTrackPollCurrent() const {
    return Timer::isCurrent(m_trackPollTimer.getId(), scxmlEvent());
}

template <typename Pkt, typename Ind, typename Fill>
RadarMgrModel::PollResult RadarMgrModel::writePacket(PktBuf<Pkt, RING_SIZE>& buf, Fill&& fill,
                                                     int* readResult) {
    buf.lock();
    const bool full = buf.isFull();
    buf.unlock();
    if (full) {
        return PollResult::FULL;
    }
    // The slot is the writer's alone until it is published; the library copies straight into it.
    const int result = fill(buf.getWritePkt());
    if (result != 0) {
        *readResult = result;
        return PollResult::READ_FAILED;
    }
    const QString name = getId();
    buf.advanceWrite(RING_WRITER, [&name](uint32_t id, const QString& reader) {
        Ind ind(reader, static_cast<int32_t>(id));
        EventBroker::getInstance().send(ind, reader, name, 0);
    });
    return PollResult::WRITTEN;
}

template <typename Pkt, typename Ind, typename Read, typename Sim>
void RadarMgrModel::pollStream(PktBuf<Pkt, RING_SIZE>& buf, arlink::kelda_data_t kind, uint32_t& healthCtr,
                               const char* pollName, const char* readName, Read&& read, Sim&& sim) {
    int n = 2;
    if (m_simMode) {
        healthCtr += 2;
    } else {
        n = m_arlink ? m_arlink->get_n_buffered(kind) : -1;
        if (n > 0) {
            healthCtr += static_cast<uint32_t>(n);
        }
        Log::getInstance().print(DEBUG, RADAR, "%s: %s cnt = %d", name8().constData(), pollName, n);
    }
    for (int i = 0; i < n; ++i) {
        int result = 0;
        const PollResult written = m_simMode ? writePacket<Pkt, Ind>(
                                                   buf,
                                                   [&](Pkt& pkt) {
                                                       sim(pkt);
                                                       return 0;
                                                   },
                                                   &result)
                                             : writePacket<Pkt, Ind>(
                                                   buf, [&](Pkt& pkt) { return read(&pkt); }, &result);
        if (written == PollResult::FULL) {
            // The rest waits in the library's buffer for the next poll.
            Log::getInstance().print(WARN, RADAR, "%s: %s - buffer full", name8().constData(), pollName);
            return;
        }
        if (written == PollResult::READ_FAILED) {
            Log::getInstance().print(WARN, RADAR, "%s: arlink %s failed (%d)", name8().constData(), readName,
                                     result);
            return;
        }
    }
}

void RadarMgrModel::pollDet() {
    pollStream<arlink::detection_packet, RadarMgrDetDataInd>(
        m_detPktBuf, arlink::KELDA_DETECTION, m_detHealthCtr, "pollDetPackets", "get_detection",
        [this](arlink::detection_packet* pkt) { return m_arlink->get_detection(pkt); },
        [](arlink::detection_packet& pkt) { RadarSim::detection(pkt, nowMs()); });
}

void RadarMgrModel::pollMeas() {
    pollStream<arlink::meas_packet, RadarMgrMeasDataInd>(
        m_measPktBuf, arlink::KELDA_MEAS, m_measHealthCtr, "pollMeasPackets", "get_meas",
        [this](arlink::meas_packet* pkt) { return m_arlink->get_meas(pkt); },
        [](arlink::meas_packet& pkt) { RadarSim::meas(pkt, nowMs()); });
}

void RadarMgrModel::pollStatus() {
    pollStream<arlink::status_packet, RadarMgrStatusDataInd>(
        m_statusPktBuf, arlink::KELDA_STATUS, m_statusHealthCtr, "pollStatusPackets", "get_status",
        [this](arlink::status_packet* pkt) { return m_arlink->get_status(pkt); },
        [this](arlink::status_packet& pkt) { m_sim.status(pkt, nowMs()); });
}

void RadarMgrModel::pollTrack() {
    int n = 5;
    if (!m_simMode) {
        n = m_arlink ? m_arlink->get_n_buffered(arlink::KELDA_TRACK) : -1;
        Log::getInstance().print(DEBUG, RADAR, "%s: pollTrackPackets cnt = %d", name8().constData(), n);
    }
    // More than two waiting: one in two is taken, the phase carrying over from poll to poll.
    const bool phase = m_trackPollPhase;
    for (int i = 0; i < n; ++i) {
        const bool taken = isTrackTaken(n, i, phase);
        if (!taken) {
            m_trackPollPhase = false;
            if (m_simMode) {
                m_sim.track(*m_scratchTrack, nowMs());
            } else if (m_arlink) {
                m_arlink->get_track_extended(m_scratchTrack.get());
            }
            continue;
        }
        ++m_trackHealthCtr;
        m_trackPollPhase = true;
        int result = 0;
        const PollResult written =
            m_simMode
                ? writePacket<arlink::track_packet_extended, RadarMgrTrackDataInd>(
                      m_trackPktBuf,
                      [&](arlink::track_packet_extended& pkt) {
                          m_sim.track(pkt, nowMs());
                          return 0;
                      },
                      &result)
                : writePacket<arlink::track_packet_extended, RadarMgrTrackDataInd>(
                      m_trackPktBuf,
                      [&](arlink::track_packet_extended& pkt) { return m_arlink->get_track_extended(&pkt); },
                      &result);
        if (written == PollResult::FULL) {
            Log::getInstance().print(WARN, RADAR, "%s: pollTrackPackets - buffer full", name8().constData());
            return;
        }
        if (written == PollResult::READ_FAILED) {
            Log::getInstance().print(WARN, RADAR, "%s: arlink get_track failed (%d)", name8().constData(),
                                     result);
            return;
        }
    }
}

void RadarMgrModel::acceptTrackEnableReq() {
    m_savedTrackEnableReq = Event::FromVariant<RadarMgrTrackEnableReq>(scxmlEvent());
    Log::getInstance().logEvent(TRACE, RADAR, getId(), m_savedTrackEnableReq);
}

void RadarMgrModel::enterTrackEnabling() {
    logState();
    if (m_simMode) {
        m_ctrl->raise(QStringLiteral("TrackEnable"));
        return;
    }
    m_trackTimer.start(m_periods.track, false, 0);
    const Config& config = *Config::getInstance();
    setSave(arlink::KELDA_TRACK, recordFlag(config.dataRecordEnable.track) != 0);
    const int opened = setCollect(arlink::KELDA_TRACK, true);
    // Only one radar records its range-velocity maps.
    if (static_cast<int>(m_radarIdx) + 1 == config.dataPortEnable.rvmapRadarNum) {
        setSave(arlink::KELDA_RVMAP, recordFlag(config.dataRecordEnable.rvmap) != 0);
        setCollect(arlink::KELDA_RVMAP, recordFlag(config.dataPortEnable.rvmap) != 0);
    }
    if (opened != 0) {
        Fail fail(QStringLiteral("TrackFail"), QString::fromLatin1(REASON_NETWORK), getId());
        m_ctrl->raise(fail, true);
        return;
    }
    m_ctrl->raise(QStringLiteral("TrackEnable"));
}

void RadarMgrModel::exitTrackTransient() {
    m_trackTimer.stop();
    m_connQueue.popEvent();
}

void RadarMgrModel::onTrackEnable() {
    logStep("TrackEnable");
    m_trackPktBuf.reset(RING_WRITER);
    const int32_t readerId = m_trackPktBuf.addReader(m_activateSender);
    RadarMgrTrackEnableRsp rsp(QString::fromLatin1(STATUS_SUCCESS), QString::fromLatin1(REASON_NONE),
                               QString::fromLatin1(UNSPECIFIED), readerId, &m_trackPktBuf);
    m_ctrl->send(rsp, m_savedTrackEnableReq);
}

void RadarMgrModel::onTrackEnableFail() {
    const Fail fail = Event::FromVariant<Fail>(scxmlEvent());
    logStep("TrackFail");
    RadarMgrTrackEnableRsp rsp(QString::fromLatin1(STATUS_FAIL), fail.getReason(), fail.getOrigin());
    m_ctrl->send(rsp, m_savedTrackEnableReq);
    sendDataLost(TRACK_PORT, true);
    m_trackLost = true;
}

void RadarMgrModel::onTrackEnableTimeout() {
    logStep("TrackTimeout");
    RadarMgrTrackEnableRsp rsp(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_TIMEOUT),
                               getId());
    m_ctrl->send(rsp, m_savedTrackEnableReq);
    sendDataLost(TRACK_PORT, true);
    m_trackLost = true;
}

void RadarMgrModel::enterTrackActive() {
    logState();
    m_trackPollTimer.start(m_periods.trackPoll, true, 0);
    m_trackHealthCtr = 0;
}

void RadarMgrModel::exitTrackActive() {
    m_trackPollTimer.stop();
}

void RadarMgrModel::acceptTrackDisableReq() {
    const RadarMgrTrackDisableReq req = takeReq<RadarMgrTrackDisableReq>(scxmlEvent(), getId());
    m_savedTrackDisableReq = req;
    m_savedTrackReaderId = req.getReaderId();
}

void RadarMgrModel::enterTrackDisabling() {
    logState();
    if (m_simMode) {
        m_ctrl->raise(QStringLiteral("TrackDisable"));
        return;
    }
    m_trackTimer.start(m_periods.track, false, 0);
    // Closing tracks ends the range-velocity maps and the detections too.
    const int closed = setCollect(arlink::KELDA_TRACK, false);
    setSave(arlink::KELDA_TRACK, false);
    setCollect(arlink::KELDA_RVMAP, false);
    setSave(arlink::KELDA_RVMAP, false);
    setCollect(arlink::KELDA_DETECTION, false);
    setSave(arlink::KELDA_DETECTION, false);
    if (closed != 0) {
        Fail fail(QStringLiteral("TrackFail"), QString::fromLatin1(REASON_NETWORK), getId());
        m_ctrl->raise(fail, true);
        return;
    }
    m_ctrl->raise(QStringLiteral("TrackDisable"));
}

void RadarMgrModel::onTrackDisable() {
    logStep("TrackDisable");
    if (m_savedTrackReaderId >= 0) {
        m_trackPktBuf.removeReader(static_cast<uint32_t>(m_savedTrackReaderId));
    }
    RadarMgrTrackDisableRsp rsp(QString::fromLatin1(STATUS_SUCCESS));
    m_ctrl->send(rsp, m_savedTrackDisableReq);
}

void RadarMgrModel::onTrackDisableFail() {
    const Fail fail = Event::FromVariant<Fail>(scxmlEvent());
    logStep("TrackFail");
    RadarMgrTrackDisableRsp rsp(QString::fromLatin1(STATUS_FAIL), fail.getReason(), fail.getOrigin());
    m_ctrl->send(rsp, m_savedTrackDisableReq);
}

void RadarMgrModel::onTrackDisableTimeout() {
    logStep("TrackTimeout");
    RadarMgrTrackDisableRsp rsp(QString::fromLatin1(STATUS_FAIL), QString::fromLatin1(REASON_TIMEOUT),
                                getId());
    m_ctrl->send(rsp, m_savedTrackDisableReq);
}

void RadarMgrModel::onStatusRecEnableReq() {
    RadarMgrStatusRecEnableReq req = takeReq<RadarMgrStatusRecEnableReq>(scxmlEvent(), getId());
    if (!m_simMode) {
        setSave(arlink::KELDA_STATUS, recordFlag(Config::getInstance()->dataRecordEnable.status) != 0);
    }
    RadarMgrStatusRecEnableRsp rsp(QString::fromLatin1(STATUS_SUCCESS));
    m_ctrl->send(rsp, req);
}

void RadarMgrModel::onStatusRecDisableReq() {
    RadarMgrStatusRecDisableReq req = takeReq<RadarMgrStatusRecDisableReq>(scxmlEvent(), getId());
    if (!m_simMode) {
        setSave(arlink::KELDA_STATUS, false);
    }
    RadarMgrStatusRecDisableRsp rsp(QString::fromLatin1(STATUS_SUCCESS));
    m_ctrl->send(rsp, req);
}

void RadarMgrModel::refuseStatusRecEnableReq() {
    answerReq<RadarMgrStatusRecEnableReq>(m_ctrl, scxmlEvent(), getId(),
                                          RadarMgrStatusRecEnableRsp(QString::fromLatin1(STATUS_FAIL),
                                                                     QString::fromLatin1(REASON_STATE),
                                                                     getId()));
}

void RadarMgrModel::refuseStatusRecReqState() {
    if (scxmlEvent().name() == QLatin1String("RadarMgrStatusRecEnableReq")) {
        refuseStatusRecEnableReq();
        return;
    }
    answerReq<RadarMgrStatusRecDisableReq>(m_ctrl, scxmlEvent(), getId(),
                                           RadarMgrStatusRecDisableRsp(QString::fromLatin1(STATUS_FAIL),
                                                                       QString::fromLatin1(REASON_STATE),
                                                                       getId()));
}

// ---- helpers --------------------------------------------------------------------------------------

bool RadarMgrModel::matchSeq(uint32_t& expected) const {
    const RadarMgrCmdRsp rsp = currentCmdRsp();
    if (rsp.getSeq() != expected || rsp.getSender() != getId() || expected == NO_SEQ) {
        return false;
    }
    // A second answer with the same number matches nothing.
    expected = NO_SEQ;
    return true;
}

uint32_t RadarMgrModel::sendSelfCmd(const QStringList& commands) {
    return sendSelfCmd(std::make_shared<RadarMgrCmdReq::StrVec>(commands.begin(), commands.end()));
}

uint32_t RadarMgrModel::sendSelfCmd(const std::shared_ptr<RadarMgrCmdReq::StrVec>& list) {
    const uint32_t seq = m_ctrl->getSequenceMap().nextSeq();
    RadarMgrCmdReq req(getId(), seq, list);
    m_ctrl->send(req);
    return seq;
}

RadarMgrCmdRsp RadarMgrModel::currentCmdRsp() const {
    return Event::FromVariant<RadarMgrCmdRsp>(scxmlEvent());
}

void RadarMgrModel::logReplies(const char* label, const RadarMgrCmdRsp& rsp) const {
    Log& log = Log::getInstance();
    log.print(DEBUG, RADAR, "%s:", label);
    if (!rsp.getStatusVec()) {
        return;
    }
    for (const RadarCmdStatus& reply : *rsp.getStatusVec()) {
        log.print(DEBUG, RADAR, "    cmdStatus=%d, str=%s", static_cast<int>(reply.cmdStatus),
                  qUtf8Printable(maskPasswords(reply.reply, m_passwords)));
    }
}

void RadarMgrModel::sendDialog(const QString& title, const QString& message, int32_t buttons) {
    GuiMgrDialogReq dialog(title, maskPasswords(message, m_passwords), buttons);
    dialog.setReceiver(GUI_MGR);
    m_ctrl->send(dialog);
}

void RadarMgrModel::sendIndication(StatusEvent& ind, const QString& receiver) {
    ind.setReceiver(receiver);
    ind.setSeq(m_ctrl->getSequenceMap().nextSeq());
    m_ctrl->send(ind);
}

void RadarMgrModel::disconnectLibrary() {
    m_channelWanted.fill(false);
    if (m_arlink) {
        // Also cuts short a connect still under way, so a radar that never answers costs no wait.
        m_arlink->disconnect();
    }
}

} // namespace kelda
