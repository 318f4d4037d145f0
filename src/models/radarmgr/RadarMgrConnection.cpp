// The connection of an arlink radar manager: the refusals and deferrals of requests that come at the
// wrong time, connecting with the radar's clock, identity and system parameters, the keepalive,
// reconnecting and disconnecting.

#include "models/radarmgr/RadarMgrModel.h"

#include "common/EventBroker.h"
#include "common/Log.h"
#include "config/Config.h"
#include "events/RadarMgrActivateReq.h"
#include "events/RadarMgrActivateRsp.h"
#include "events/RadarMgrConnLostInd.h"
#include "events/RadarMgrConnectInd.h"
#include "events/RadarMgrConnectReq.h"
#include "events/RadarMgrConnectRsp.h"
#include "events/RadarMgrDeactivateReq.h"
#include "events/RadarMgrDeactivateRsp.h"
#include "events/RadarMgrDisconnectInd.h"
#include "events/RadarMgrDisconnectReq.h"
#include "events/RadarMgrDisconnectRsp.h"
#include "events/RadarMgrResetReq.h"
#include "events/RadarMgrTrackDisableReq.h"
#include "models/radarinfo/RadarInfo.h"
#include "models/radarmgr/RadarMgrRequests.h"
#include "models/radarmgr/RadarTime.h"

#include <arlink/arlink_plus.h>

#include <QDateTime>
#include <QRegularExpression>

namespace kelda {

namespace {

const char* const SETUP_ERROR = "Setup Error";

// Lines of a reply, as the log shows them: one per non-empty line.
QStringList replyLines(const QString& text) {
    // Several breaks in a row count as one, so "a\r\n\r\nb" gives two lines. A line of blanks is
    // kept.
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
    return text.split(lineBreaks, Qt::SkipEmptyParts);
}

// The replies a response carries; none when it carries no list.
std::shared_ptr<const RadarMgrCmdRsp::StatusVec> replyList(const RadarMgrCmdRsp& rsp) {
    if (rsp.getStatusVec()) {
        return rsp.getStatusVec();
    }
    // An empty list instead of a null pointer lets the handlers ask for the size or loop without a
    // null test.
    return std::make_shared<const RadarMgrCmdRsp::StatusVec>();
}

} // namespace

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
    // The queue stores typed requests, so the event's name has to select the class. Any name not
    // listed is taken for a RadarMgrDisconnectReq, which means that a further kind of deferred
    // request needs its own branch before the last one.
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

// The raised event carries neither the request nor its sender. The request itself waits in the
// queue, to be answered after the state has changed.
void RadarMgrModel::raiseDisconnectAndDefer() {
    m_ctrl->raise(QStringLiteral("Disconnect"));
    deferConnReq();
}

void RadarMgrModel::popConnQueue() {
    m_connQueue.popEvent();
}

// ---- connection region: connecting ----------------------------------------------------------------

bool RadarMgrModel::isSlotConfigured() const {
    // With two radars configured, indices 0 and 1 pass and 2 does not. startConnect() and
    // onSetupIdentityRsp() index the configured radars without a test of their own and depend on
    // this one.
    return m_radarIdx < static_cast<uint32_t>(Config::getInstance()->radars.size());
}

void RadarMgrModel::acceptConnectReq() {
    RadarMgrConnectReq req = takeReq<RadarMgrConnectReq>(scxmlEvent(), getId());
    // Kept for the whole connection: the indications for connected, connection lost and
    // disconnected are addressed to it.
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
    // A new object, not the old one refilled, because sendConnectInd() hands the pointer to
    // others, who may still hold that of the last connection.
    m_radarInfo = std::make_shared<RadarInfo>(false);
    // A password provisioned since the last connection is masked and used from now on.
    m_passwords = RadarPasswords::load();
    if (m_arlink) {
        const std::string secrets[] = {
            m_passwords.m_privilegedCommand.toStdString(), m_passwords.m_outputCommand.toStdString(),
            m_passwords.m_sysParamNewFirmware.toStdString(), m_passwords.m_sysParamOldFirmware.toStdString()};
        // Only the passwords that are set are listed, since an empty text is nothing to mask. If
        // just the output password is provisioned, count is 1 and list[0] points to it. The array
        // has room for the four entries of secrets and must grow with them.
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

// One timer covers the whole attempt: dialling, the clock, the identity and the system parameters.
// m_periods.connect therefore has to be long enough for all of them together, and
// onConnectTimeout() has to find out which step was pending.
void RadarMgrModel::enterConnecting() {
    m_connectTimer.start(m_periods.connect, false, 0);
}

void RadarMgrModel::exitConnecting() {
    m_connectTimer.stop();
    m_connQueue.popEvent();
}

void RadarMgrModel::startConnect() {
    logState();
    // Reset for two reasons: the simulated status below carries generation 0 and has to match, and
    // a value left from the last attempt would hide that no new one was started.
    m_connectGeneration = 0;
    if (m_simMode) {
        // The simulated success comes back as an event like a real one, so the same guards and
        // handlers see it.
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
        // Slot index 2 gives "KELDA-00002". These 11 characters and the closing zero fill the 12
        // bytes exactly; snprintf would cut off anything longer.
        std::snprintf(text, sizeof text, "KELDA-%05d", static_cast<int>(m_radarIdx));
        serial = text;
    }
    const QString name = getId();
    if (m_arlink) {
        // The callback can run after this method has returned, so it holds its own copies of the
        // name and address. As with commands, it only posts an event, and the generation in it
        // ties the result to this attempt.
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
    // Covers a missing library object as well as a call that was not accepted. Otherwise nothing
    // but the connect time-out would end the attempt.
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
    // Slots are counted from 0 in the code and from 1 in texts meant for people, hence the added
    // 1.
    Log::getInstance().print(WARN, RADAR, "%s: connection attempt to radar %u at %s port %d failed: %s",
                             name8().constData(), m_radarIdx + 1, qUtf8Printable(radarAddress()),
                             static_cast<int>(m_port), qUtf8Printable(why));
}

// Common end of the connecting steps that fail. onConnectTimeout() calls logAttemptFailure()
// directly, because its own event already stands for the failure and no ConnectFail is raised.
void RadarMgrModel::failConnectAttempt(const QString& why) {
    logAttemptFailure(why);
    m_ctrl->raise(QStringLiteral("ConnectFail"));
}

void RadarMgrModel::onConnectTimeout(bool connecting) {
    logStepEvent();
    QString why = QStringLiteral("no answer within %1 ms").arg(m_periods.connect);
    // The pending command is named only if the command region is working on a list of this manager
    // and has not finished it: enterCmdIdle() empties the saved request, and after the last reply
    // m_cmdIdx equals the list's size. The result reads like: no answer within 5000 ms,
    // "SYS:TIME?" unanswered. The command is masked, since it may be the system parameter query
    // with its password.
    const std::shared_ptr<RadarMgrCmdReq::StrVec> list = m_savedCmdReq.getStrVec();
    if (connecting) {
        why += QStringLiteral(", no connection made");
    } else if (m_savedCmdReq.getSender() == getId() && list && m_cmdIdx < list->size()) {
        why += QStringLiteral(", \"%1\" unanswered").arg(maskPasswords(list->at(m_cmdIdx), m_passwords));
    }
    logAttemptFailure(why);
}

// Tests the index itself, unlike the lookup in startConnect(), so that log texts can use it for
// any slot.
QString RadarMgrModel::radarAddress() const {
    const Config& config = *Config::getInstance();
    return m_radarIdx < static_cast<uint32_t>(config.radars.size())
               ? config.radars[static_cast<int>(m_radarIdx)].general.ipAddress
               : QString();
}

// noteFailedCmd() remembers only the latest failure, so its text is used only when the sequence
// numbers agree; otherwise the message says "a command". Passing both texts to a single arg() call
// keeps a "%2" inside the command from being replaced.
QString RadarMgrModel::listFailure(const RadarMgrCmdRsp& rsp) const {
    const QString command = rsp.getSeq() == m_failedCmdSeq ? m_failedCmd : QStringLiteral("a command");
    return QStringLiteral("\"%1\" not answered (%2)").arg(command, rsp.getReason());
}

QString RadarMgrModel::replyText(const QString& reply) const {
    static constexpr int MAX_SHOWN = 200;
    // Masking comes before cutting. The other way round, a password that crosses the limit would
    // lose its end, no longer match and be shown in part. A text of 250 characters is logged as
    // its first 200 and three dots.
    QString text = maskPasswords(replyLines(reply).join(QStringLiteral(" | ")), m_passwords);
    if (text.size() > MAX_SHOWN) {
        text = text.left(MAX_SHOWN) + QStringLiteral("...");
    }
    return text;
}

// Null stands for a command that got no reply in the list, for example because the list was too
// short.
QString RadarMgrModel::replyForLog(const RadarCmdStatus* reply) const {
    if (!reply) {
        return QStringLiteral("no reply");
    }
    return QStringLiteral("\"%1\" (status %2)")
        .arg(replyText(reply->reply))
        .arg(static_cast<int>(reply->cmdStatus));
}

// Generation 0 is accepted here, unlike in isCurrentCmdStatus(), because the simulated connect
// status carries 0 and startConnect() leaves m_connectGeneration at 0 for it.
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

// Only a list that failed as a whole ends the connection attempt here. If just the zeroing was
// refused, the remaining clock steps are skipped by way of leaveClockUnset(), and otherwise the
// clock is read next.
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
    // be set. The command region's own replies in simulation and monitor mode carry no self-test
    // result, so there is nothing to judge.
    const bool canned = m_simMode || m_monMode;
    const QStringList commands = zeroRadarTimeCmds();
    for (int i = 0; i < commands.size(); ++i) {
        // Replies are matched to commands by position. A command beyond the end of the reply list
        // gets null and is reported as having no reply.
        const RadarCmdStatus* reply =
            static_cast<size_t>(i) < replies.size() ? &replies[static_cast<size_t>(i)] : nullptr;
        const bool ok = reply && reply->cmdStatus == 0;
        if (commands[i] == QLatin1String("*TST?")) {
            if (canned) {
                continue;
            }
            const QStringList lines = reply ? replyLines(reply->reply) : QStringList();
            // The self-test counts as passed if the first non-empty line is exactly "0" apart from
            // blanks around it: "0\r\n" passes, while "3" or an empty reply is logged.
            if (!ok || lines.isEmpty() || lines.front().trimmed() != QLatin1String("0")) {
                Log::getInstance().print(WARN, RADAR, "%s: the radar's self-test reports %s",
                                         name8().constData(), qUtf8Printable(replyForLog(reply)));
            }
        } else if (!ok) {
            Log::getInstance().print(WARN, RADAR, "%s: \"%s\" refused: %s", name8().constData(),
                                     qUtf8Printable(commands[i]), qUtf8Printable(replyForLog(reply)));
        }
    }
    // The last reply is taken as that of "SYS:TIME 0,0", so this command has to stay last in
    // zeroRadarTimeCmds(). The sizes must agree for the same reason: with three replies to the
    // four commands, back() would belong to "*TST?".
    const bool zeroed =
        replies.size() == static_cast<size_t>(commands.size()) && replies.back().cmdStatus == 0;
    if (!zeroed) {
        leaveClockUnset(QStringLiteral("it refused to zero its clock"));
        return;
    }
    m_ctrl->raise(QStringLiteral("GetRadarTimeOffset"));
}

// Used twice, to send the list and to match its replies, so both sides follow a change made here.
// The scans are stopped before the self-test and the zeroing.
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

// Only writes the warning. The time itself is set later by sendSetRadarTime(), which then counts
// the elapsed time as 0.
void RadarMgrModel::warnHostTime(const QString& why) {
    Log::getInstance().print(WARN, RADAR, "%s: the clock of radar %u at %s is set to the host's time: %s",
                             name8().constData(), m_radarIdx + 1, qUtf8Printable(radarAddress()),
                             qUtf8Printable(why));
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
        // Stored for sendSetRadarTime(), which runs as a separate step and no longer sees this
        // response.
        m_radarTimeRsp = reply.reply;
        last = &reply;
    }
    if (!last || last->cmdStatus != 0) {
        // The clock was zeroed a moment ago: read as zero, the host's time is set, off by no more
        // than one round trip, where the radar would otherwise stamp its packets from 1970.
        warnHostTime(QStringLiteral("\"SYS:TIME?\" refused: ") + replyForLog(last));
        // The loop may have stored the text of a refusal, and without any reply the member still
        // holds what an earlier connection left. Neither may reach the parser as an elapsed time.
        m_radarTimeRsp.clear();
    }
    m_ctrl->raise(QStringLiteral("RadarTimeSet"));
}

void RadarMgrModel::sendSetRadarTime() {
    logState();
    int64_t day = 0;
    int64_t ms = 0;
    // The value is what the radar has counted since its clock was zeroed, which is why the zeroing
    // has to come before the query.
    std::optional<int64_t> elapsed = RadarTime::parseElapsed(m_radarTimeRsp, &day, &ms);
    if (!elapsed) {
        // A reply read only in part would set a time as wrong as its missing part; whole or not at all.
        warnHostTime(
            QStringLiteral("unreadable reply to \"SYS:TIME?\": \"%1\"").arg(replyText(m_radarTimeRsp)));
        elapsed = 0;
    }
    Log::getInstance().print(DEBUG, RADAR, "----- Offset time_day:%lld, time_ms:%lld",
                             static_cast<long long>(day), static_cast<long long>(ms));
    // The host's time is read here, right before the command is built, so that the wait for the
    // earlier replies does not make it old. With an elapsed time of 0 the setting is the host's
    // time itself.
    const RadarTime::Setting setting = RadarTime::setting(QDateTime::currentMSecsSinceEpoch(), *elapsed);
    Log::getInstance().print(DEBUG, RADAR, "----- SetTime setDay:%lld, setMs:%lld",
                             static_cast<long long>(setting.day), static_cast<long long>(setting.ms));
    const QString command = RadarTime::command(setting);
    Log::getInstance().print(DEBUG, RADAR, "--- Setting Epoch Time: %s", qUtf8Printable(command));
    m_timeSeq = sendSelfCmd({command});
}

// A refused time is only logged and the connection goes on. Just a list that failed as a whole,
// such as by a time-out, ends the attempt.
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
    // Index 1 is the reply to "*IDN?", the second command of sendSetupIdentity(). The reply to
    // "RESET:PARAMETERS" before it is not judged, so a refused reset does not prevent the
    // connection.
    const RadarCmdStatus* identity = replies->size() >= 2 ? &replies->at(1) : nullptr;
    if (!isSuccess(rsp) || !identity || !parseRadarInfo(*identity)) {
        sendDialog(QString::fromLatin1(SETUP_ERROR),
                   QStringLiteral("Failed to get info from Radar %1.").arg(m_radarIdx + 1));
        // Two different failures share this branch. If the list was answered, the unusable reply
        // is shown; if not, listFailure() names the command that stayed without an answer.
        failConnectAttempt(isSuccess(rsp) ? QStringLiteral("\"*IDN?\" answered ") + replyForLog(identity)
                                          : listFailure(rsp));
        return;
    }
    const QString configured =
        Config::getInstance()->radars[static_cast<int>(m_radarIdx)].general.serialNumber.trimmed();
    // Simulation and monitor mode are left out because parseRadarInfo() makes up their serial
    // numbers, and an empty setting means that any radar is accepted. Blanks around the configured
    // number are ignored, but the rest must agree character by character: "0123" does not match
    // "123".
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
    // m_radarInfo is not tested for null, since enterInUse() has created it and
    // onSetupIdentityRsp() has filled it by the time this step runs.
    m_setupSeq = sendSelfCmd({QStringLiteral("SYSPARAM? ") + m_radarInfo->defaultCommandPassword()});
}

void RadarMgrModel::onSetupSysParamsRsp() {
    const RadarMgrCmdRsp rsp = currentCmdRsp();
    const auto replies = replyList(rsp);
    const RadarCmdStatus* params = replies->empty() ? nullptr : &replies->front();
    if (!isSuccess(rsp) || !params || !parseSysParams(*params)) {
        sendDialog(QString::fromLatin1(SETUP_ERROR),
                   QStringLiteral("Failed to get info from Radar %1.").arg(m_radarIdx + 1));
        // The command is spelled with stars instead of the text that was sent, so the password
        // does not reach the log by this way.
        failConnectAttempt(isSuccess(rsp)
                               ? QStringLiteral("\"SYSPARAM? ****\" answered ") + replyForLog(params)
                               : listFailure(rsp));
        return;
    }
    m_ctrl->raise(QStringLiteral("ConnectDone"));
}

bool RadarMgrModel::parseRadarInfo(const RadarCmdStatus& reply) {
    Log& log = Log::getInstance();
    // The canned replies are empty, so a fixed identity is filled in and the reply is not looked
    // at. Slot index 2 gets the serial number "00002", which keeps the slots apart.
    if (m_simMode || m_monMode) {
        m_radarInfo->m_productMode = QStringLiteral("Talvex");
        m_radarInfo->m_serialNumber = QStringLiteral("0000") + QString::number(m_radarIdx);
        m_radarInfo->m_hpsVersion = QStringLiteral("100.0.0.0.0");
        m_radarInfo->m_fpgaVersion = QStringLiteral("63AB");
        m_radarInfo->m_fpgaId = QStringLiteral("A5");
        // Has to follow the assignment of m_hpsVersion, from which the features are derived.
        RadarInfo::initCapabilityOptions(m_radarInfo->m_capabilityOption, m_radarInfo->m_hpsVersion, false);
        log.print(TRACE, RADAR, "parseRadarInfo - Simulation mode, using default with serialNumber = %s",
                  qUtf8Printable(m_radarInfo->m_serialNumber));
        m_radarInfo->print(TRACE);
        return true;
    }
    // A refusal is sorted out before the text is parsed, because its text is no identity.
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

// Serves the connection set-up and also the check after a scan has started. In simulation and
// monitor mode it reports success and leaves m_radarInfo as it is, since the canned reply holds no
// parameters. A real reply is written into the existing object.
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
    // The object is shared: when onActSysParamsRsp() parses new parameters into it later, a
    // receiver that kept the pointer sees them too.
    RadarMgrConnectInd ind(m_connectSender, QString::fromLatin1(REASON_NONE), getId(), m_radarInfo);
    sendIndication(ind, m_connectSender);
}

// ---- keepalive, reconnecting, disconnecting -------------------------------------------------------

void RadarMgrModel::enterScanRegion() {
    m_keepaliveTimer.start(m_periods.keepalive, true, 0);
    // No poll is under way yet. A sequence number left from an earlier stay could make a late
    // reply look like the answer to a new poll.
    m_keepaliveSeq = NO_SEQ;
}

void RadarMgrModel::exitScanRegion() {
    m_keepaliveTimer.stop();
    // A poll may still be unanswered when the region is left, and its time-out would then raise
    // KeepaliveFail for a connection no longer in this state.
    m_pollRspTimer.stop();
}

bool RadarMgrModel::isKeepaliveTimeoutCurrent() const {
    return Timer::isCurrent(m_keepaliveTimer.getId(), scxmlEvent());
}

// The poll goes through the command region like any other command and may have to wait behind a
// list already running. The response timer starts at once, so m_periods.pollRsp has to leave room
// for that wait as well.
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

// An answer shows that the connection is alive, whatever status the radar gives in it. A failed
// list raises KeepaliveFail right away instead of waiting for the response timer to end.
void RadarMgrModel::onKeepaliveRsp() {
    const RadarMgrCmdRsp rsp = currentCmdRsp();
    if (!isSuccess(rsp)) {
        m_ctrl->raise(QStringLiteral("KeepaliveFail"));
        return;
    }
    m_pollRspTimer.stop();
    logReplies("Poll cmd rsp", rsp);
}

// Reached by a failed poll as well as by one that got no response in time. Whoever asked for the
// connection is told that it was lost.
void RadarMgrModel::onKeepaliveFail() {
    logStep("KeepaliveFail");
    RadarMgrConnLostInd ind(m_connectSender);
    sendIndication(ind, m_connectSender);
}

void RadarMgrModel::enterReconnectWait() {
    logState();
    m_reconnectTimer.start(m_periods.reconnect, false, 0);
    // The old connection is given up at the start of the wait, so the next attempt does not begin
    // with it still in place.
    disconnectLibrary();
}

void RadarMgrModel::exitReconnectWait() {
    m_reconnectTimer.stop();
}

bool RadarMgrModel::isReconnectTimeoutCurrent() const {
    return Timer::isCurrent(m_reconnectTimer.getId(), scxmlEvent());
}

// Alternates between the two command ports, so a radar that listens on the other one can be
// reached by a later attempt. Two calls lead back to the first port.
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
    // Like the other exits, this releases a request that was held back while the state could not
    // serve it.
    m_connQueue.popEvent();
}

bool RadarMgrModel::isDisconnectTimeoutCurrent() const {
    return Timer::isCurrent(m_disconnectTimer.getId(), scxmlEvent());
}

// The replies serve the log only. DisconnectDone is raised whether the list succeeded or not, so a
// radar that no longer answers cannot hold up the disconnect.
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
    // Comes before the indication, so that a receiver that asks for a new connection at once does
    // not meet the old one.
    disconnectLibrary();
    RadarMgrDisconnectInd ind(m_connectSender);
    sendIndication(ind, m_connectSender);
}

} // namespace kelda
