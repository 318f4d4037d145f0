// Activation and deactivation of a Brenvo radar: the programming steps, leaving and entering service
// mode, the recording folder with the library log, and starting and stopping the scan.

#include "config/Config.h"
#include "events/RadarMgrActivateInd.h"
#include "events/RadarMgrActivateReq.h"
#include "events/RadarMgrActivateRsp.h"
#include "events/RadarMgrDeactivateInd.h"
#include "events/RadarMgrDeactivateReq.h"
#include "events/RadarMgrDeactivateRsp.h"
#include "events/RadarMgrErrorInd.h"
#include "models/orvmgr/RadarOrvMgrModel.h"
#include "models/radarinfo/RadarInfo.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace kelda {

namespace {

const char* const STAMP_FORMAT = "yyyyMMddThhmmssZ";
// Stamps carry whole seconds, so folders 9 s apart (9000 ms) are shared and those 10 s apart are
// not.
constexpr int64_t SHARED_STAMP_MS = 9999;

// The slot of the library log file, shared by the four managers (all on the GUI thread); -1: none.
int s_libraryLogSlot = -1;
// Managers whose recording uses the open library log; the last one to stop closes it.
int s_libraryLogUsers = 0;

// The master switch is not enough: without at least one kind of data switched on, no folder is
// made.
bool recordingConfigured() {
    const DataRecordConfig& record = Config::getInstance()->dataRecordEnable;
    return record.masterRecord && (record.detection || record.measurement || record.rvmap || record.status ||
                                   record.track || record.cookies || record.beams || record.kinematics);
}

// A sub-folder name that reads back as a time stamp written with STAMP_FORMAT, and nothing else.
QDateTime readStamp(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^\\d{8}T\\d{6}Z$"));
    if (!pattern.match(name).hasMatch()) {
        return {};
    }
    QDateTime time = QDateTime::fromString(name, QString::fromLatin1(STAMP_FORMAT));
    // The pattern checks only the digits, so a name with month 13 gets past it and is dropped
    // here.
    return time.isValid() && time.toString(QString::fromLatin1(STAMP_FORMAT)) == name ? time : QDateTime();
}

// A radar serial as a folder name: only [A-Za-z0-9_-], never empty.
QString serialFolderName(const QString& serial, uint32_t radarIdx) {
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]+$"));
    // An empty serial fails the pattern too, as it needs at least one character. The substitute
    // comes from the radar index: 2 gives 0002.
    if (serial.compare(QLatin1String("unknown"), Qt::CaseInsensitive) == 0 ||
        !safe.match(serial).hasMatch()) {
        return QStringLiteral("000%1").arg(radarIdx);
    }
    return serial;
}

} // namespace

// m_activateClient is left alone, so later indications still go to the client whose request was
// accepted.
void RadarOrvMgrModel::refuseActivate() {
    RadarMgrActivateReq req = decodeAndLog<RadarMgrActivateReq>();
    RadarMgrActivateRsp rsp(STATUS_FAIL, REASON_STATE, getId());
    m_ctrl->send(rsp, req);
}

void RadarOrvMgrModel::answerDeactivateSuccess() {
    RadarMgrDeactivateReq req = decodeAndLog<RadarMgrDeactivateReq>();
    RadarMgrDeactivateRsp rsp(STATUS_SUCCESS, REASON_NONE, UNSPECIFIED);
    m_ctrl->send(rsp, req);
}

void RadarOrvMgrModel::answerDeactivateProgress() {
    RadarMgrDeactivateReq req = decodeAndLog<RadarMgrDeactivateReq>();
    RadarMgrDeactivateRsp rsp(STATUS_PROGRESS, REASON_NONE, UNSPECIFIED);
    m_ctrl->send(rsp, req);
}

void RadarOrvMgrModel::acceptActivate() {
    RadarMgrActivateReq req = decodeAndLog<RadarMgrActivateReq>();
    // The outcome is sent long after this request has been answered, so its sender is kept as the
    // addressee of the later activate, deactivate and error indications.
    m_activateClient = req.getSender();
    RadarMgrActivateRsp rsp(STATUS_PROGRESS, REASON_NONE, UNSPECIFIED);
    m_ctrl->send(rsp, req);
}

void RadarOrvMgrModel::startDeactivate() {
    // Read by enterServiceWait, which then asks for service mode before the deactivation counts as
    // done.
    m_enterService = true;
    answerDeactivateProgress();
}

void RadarOrvMgrModel::deactivateBeforeDisconnect() {
    // With the flag cleared, enterServiceWait reports the deactivation as done without asking for
    // service mode. The event deferred here is matched by the popEvent in exitDeactivating.
    m_enterService = false;
    deferTo(m_ctrlQueue);
}

void RadarOrvMgrModel::exitServiceBeforeDisconnect() {
    CmdRegExitServiceReq req;
    selfRequest(req, m_cmdSeqMap);
    m_keepaliveTimer.stop();
    deferTo(m_ctrlQueue);
}

void RadarOrvMgrModel::onExitServiceBeforeDisconnectRsp() {
    const CmdRegExitServiceRsp rsp = decodeStatus<CmdRegExitServiceRsp>();
    // A failure is reported to the client but does not hold up the disconnect, which is raised
    // either way.
    if (rsp.getStatus() != QLatin1String(STATUS_SUCCESS)) {
        RadarMgrErrorInd ind(m_activateClient, rsp.getReason(), getId());
        m_ctrl->send(ind);
    }
    raiseNamed("Disconnect");
}

void RadarOrvMgrModel::enterActivating() {
    logState();
    // The activate timer runs for the whole activation, not for a single step. exitActivating
    // stops it and starts the keepalive timer again, which rests in the meantime.
    m_activateTimer.start(m_periods.activate, false, 0);
    m_keepaliveTimer.stop();
    m_pollRspTimer.stop();
}

void RadarOrvMgrModel::exitActivating() {
    m_activateTimer.stop();
    m_keepaliveTimer.start(m_periods.keepalive, true, 0);
}

void RadarOrvMgrModel::onActivateDone() {
    logStep("ActivateDone");
    RadarMgrActivateInd ind(m_activateClient, REASON_NONE, UNSPECIFIED);
    m_ctrl->send(ind);
}

void RadarOrvMgrModel::onActivateTimeout() {
    logStep("ActivateTimeout");
    RadarMgrErrorInd ind(m_activateClient, REASON_TIMEOUT, getId());
    m_ctrl->send(ind);
    // Set after a failed activation as well, so that a deactivation that follows takes the radar
    // back to service mode.
    m_enterService = true;
}

void RadarOrvMgrModel::onActivateFail() {
    // The failing step put its reason and origin into the event through raiseFail; both are passed
    // on, whereas a timeout names this manager as the origin.
    const Fail failure = Event::FromVariant<Fail>(scxmlEvent());
    logStep("ActivateFail");
    RadarMgrErrorInd ind(m_activateClient, failure.getReason(), failure.getOrigin());
    m_ctrl->send(ind);
    m_enterService = true;
}

void RadarOrvMgrModel::selfProgram(int32_t group) {
    RadarMgrProgramReq req(group);
    selfRequest(req, m_cmdSeqMap);
}

void RadarOrvMgrModel::selfCommand(Event& req) {
    selfRequest(req, m_cmdSeqMap);
}

void RadarOrvMgrModel::selfExitService() {
    CmdRegExitServiceReq req;
    selfCommand(req);
}

void RadarOrvMgrModel::selfStartRadar() {
    CmdRegStartRadarReq req;
    selfCommand(req);
}

void RadarOrvMgrModel::selfStopRadar() {
    CmdRegStopRadarReq req;
    selfCommand(req);
}

// Turns the answer into an event for the state machine: ExitServiceDone lets the activation go on,
// and ActivateFail carries the radar's reason to onActivateFail.
void RadarOrvMgrModel::onActivateExitServiceRsp() {
    const CmdRegExitServiceRsp rsp = decodeStatus<CmdRegExitServiceRsp>();
    if (rsp.getStatus() == QLatin1String(STATUS_SUCCESS)) {
        raiseNamed("ExitServiceDone");
    } else {
        raiseFail("ActivateFail", rsp.getReason());
    }
}

void RadarOrvMgrModel::enterCreateRecordingFolder() {
    logState();
    // Each activation records into a folder of its own; one left by an earlier activation is not reused.
    m_recordingFolderCurrent = false;
    // With nothing to record the step counts as done at once; the flag stays false and the library
    // log is not opened.
    if (!recordingConfigured()) {
        raiseNamed("CreateFolderDone");
        return;
    }
    if (makeRecordingFolder()) {
        // The flag, not the path, tells whether the folder can be used: makeRecordingFolder may
        // have set m_recordingFolder and still fail on the library log.
        m_recordingFolderCurrent = true;
        raiseNamed("CreateFolderDone");
    } else {
        raiseFail("ActivateFail", QString::fromLatin1(REASON_FILE));
    }
}

void RadarOrvMgrModel::onStartRadarRsp() {
    const CmdRegStartRadarRsp rsp = decodeStatus<CmdRegStartRadarRsp>();
    if (rsp.getStatus() == QLatin1String(STATUS_SUCCESS)) {
        raiseNamed("ActivateDone");
    } else {
        raiseFail("ActivateFail", QString::fromLatin1(REASON_NETWORK));
    }
}

void RadarOrvMgrModel::enterDeactivating() {
    logState();
    m_deactivateTimer.start(m_periods.deactivate, false, 0);
}

void RadarOrvMgrModel::exitDeactivating() {
    m_deactivateTimer.stop();
    m_recordingFolderCurrent = false;
    // Clearing the flag first means this manager gives up its share of the log once; leaving the
    // state again without a new openLibraryLog does not lower the user count.
    if (m_usesLibraryLog) {
        m_usesLibraryLog = false;
        closeLibraryLog();
    }
    m_ctrlQueue.popEvent();
}

void RadarOrvMgrModel::onDeactivateDone() {
    logStep("DeactivateDone");
    RadarMgrDeactivateInd ind(m_activateClient, REASON_NONE, UNSPECIFIED);
    m_ctrl->send(ind);
}

void RadarOrvMgrModel::onDeactivateTimeout() {
    Log::getInstance().print(ERROR, RADAR, "%s: %s", nameBytes().constData(), "DeactivateTimeout");
    RadarMgrErrorInd ind(m_activateClient, REASON_TIMEOUT, getId());
    m_ctrl->send(ind);
    // A radar that does not finish in time is given up: the client gets the error first, then the
    // disconnect is raised. onDeactivateFail does the same with the reason of the failed step.
    raiseNamed("Disconnect");
}

void RadarOrvMgrModel::onDeactivateFail() {
    const Fail failure = Event::FromVariant<Fail>(scxmlEvent());
    logStep("DeactivateFail");
    RadarMgrErrorInd ind(m_activateClient, failure.getReason(), failure.getOrigin());
    m_ctrl->send(ind);
    raiseNamed("Disconnect");
}

void RadarOrvMgrModel::onStopRadarRsp() {
    const CmdRegStopRadarRsp rsp = decodeStatus<CmdRegStopRadarRsp>();
    if (rsp.getStatus() == QLatin1String(STATUS_SUCCESS)) {
        // Raised whatever m_enterService says; the choice is made in enterServiceWait.
        raiseNamed("EnterService");
    } else {
        raiseFail("DeactivateFail", QString::fromLatin1(REASON_NETWORK));
    }
}

void RadarOrvMgrModel::enterServiceWait() {
    logState();
    // When service mode is wanted, DeactivateDone has to wait for the answer in
    // onDeactivateEnterServiceRsp; otherwise it is raised right away.
    if (m_enterService) {
        CmdRegEnterServiceReq req;
        selfCommand(req);
    } else {
        raiseNamed("DeactivateDone");
    }
}

void RadarOrvMgrModel::onDeactivateEnterServiceRsp() {
    const CmdRegEnterServiceRsp rsp = decodeStatus<CmdRegEnterServiceRsp>();
    if (rsp.getStatus() == QLatin1String(STATUS_SUCCESS)) {
        raiseNamed("DeactivateDone");
    } else {
        raiseFail("DeactivateFail", QString::fromLatin1(REASON_NETWORK));
    }
}

// Makes <root>/<stamp>/Brenvo-<serial>/ and opens logs.txt beside it in the stamp folder, so
// radars started within a few seconds of each other record side by side under one stamp.
bool RadarOrvMgrModel::makeRecordingFolder() {
    const QString root = Config::getInstance()->dataRecordEnable.recordingFolder;
    const QDateTime now = QDateTime::currentDateTime();
    QString shared = now.toString(QString::fromLatin1(STAMP_FORMAT));
    // shared goes in as the present stamp and comes back as the name of the folder found; without
    // a match it stays unchanged and is not used as a candidate.
    const bool found = findTimestampFolder(root, shared);
    if (found) {
        Log::getInstance().print(TRACE, RADAR, "Using found folder with timestamp %s.",
                                 shared.toLatin1().constData());
    }
    const QString serial =
        serialFolderName(m_radarInfo ? m_radarInfo->m_serialNumber : QString(), m_radarIdx);
    auto folderOf = [&](const QString& stamp) {
        return root + QLatin1Char('/') + stamp + QStringLiteral("/Brenvo-") + serial + QLatin1Char('/');
    };
    // A recording never goes into a folder that exists already (this radar's earlier activation within
    // the sharing window, or within the same second): the next free time stamp is taken instead.
    QStringList candidates;
    if (found) {
        candidates << shared;
    }
    // Tries the present second and the nine after it. If this radar has a folder under each of
    // them, stamp stays empty and the method fails below.
    for (int s = 0; s < 10; ++s) {
        candidates << now.addSecs(s).toString(QString::fromLatin1(STAMP_FORMAT));
    }
    QString stamp;
    for (const QString& candidate : candidates) {
        if (!QFileInfo::exists(folderOf(candidate))) {
            stamp = candidate;
            break;
        }
    }
    const QString folder = folderOf(stamp);
    // The serial came from the radar: the folder must still lie under the recording root.
    const QString rootPath = QDir::cleanPath(QDir(root).absolutePath());
    const QString folderPath = QDir::cleanPath(QDir(folder).absolutePath());
    // The slash after the root matters: without it, a sibling such as rec2 would pass as lying
    // under rec. mkpath comes last so that nothing is created before both tests have passed, and
    // it makes the stamp folder along with the radar's own.
    if (stamp.isEmpty() || !folderPath.startsWith(rootPath + QLatin1Char('/')) || !QDir().mkpath(folder)) {
        m_recordingFolder.clear();
        return false;
    }
    m_recordingFolder = folder;
    const int rc = openLibraryLog(root + QLatin1Char('/') + stamp + QStringLiteral("/logs.txt"));
    if (rc != 0) {
        Log::getInstance().print(ERROR, RADAR, "%s: Could not create libtavik command log file (error: %d).",
                                 nameBytes().constData(), rc);
        return false;
    }
    return true;
}

// stamp is both the time looked for and the result. The names are sorted, so the earliest folder
// within the window wins, not the nearest: for second 10, folders at 04 and 08 give 04.
bool RadarOrvMgrModel::findTimestampFolder(const QString& recordingFolder, QString& stamp) const {
    const QDateTime wanted = readStamp(stamp);
    const QStringList names =
        QDir(recordingFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        if (name == QLatin1String("vidara_data") || name.contains(QLatin1String("KELDA-"))) {
            continue;
        }
        const QDateTime found = readStamp(name);
        if (!found.isValid() || !wanted.isValid()) {
            continue;
        }
        // The distance counts in both directions, because makeRecordingFolder may have taken a
        // stamp some seconds ahead of the clock.
        if (std::llabs(found.msecsTo(wanted)) <= SHARED_STAMP_MS) {
            stamp = name;
            Log::getInstance().print(TRACE, RADAR, "Found matching radar timestamp folder: %s",
                                     (recordingFolder + QLatin1Char('/') + name).toLocal8Bit().constData());
            return true;
        }
    }
    return false;
}

int RadarOrvMgrModel::openLibraryLog(const QString& path) {
    // A manager counts as one user, so a repeated call must not raise the count.
    if (m_usesLibraryLog) {
        return 0;
    }
    // The first manager opens the file. Those that join while it is open share it and their path
    // is ignored, so the log stays in the first one's stamp folder.
    if (s_libraryLogSlot < 0) {
        int level;
        // Folds the configured levels 0 to 5 onto 1 to 4 for the library; any other value is
        // treated like 3.
        switch (Config::getInstance()->application.logLevel) {
        case 0:
            level = 1;
            break;
        case 1:
        case 2:
            level = 2;
            break;
        case 3:
            level = 3;
            break;
        case 4:
        case 5:
            level = 4;
            break;
        default:
            level = 3;
            break;
        }
        const int slot = tavik_add_log_file(path.toLatin1().constData(), level);
        // Leaving before the count and the flag are set means a failed open owes no close, and the
        // next manager tries again.
        if (slot < 0) {
            return slot;
        }
        s_libraryLogSlot = slot;
    }
    // The file stays open while any manager records into its time-stamp folders.
    ++s_libraryLogUsers;
    m_usesLibraryLog = true;
    return 0;
}

void RadarOrvMgrModel::closeLibraryLog() {
    if (s_libraryLogUsers > 0) {
        --s_libraryLogUsers;
    }
    // With two users the first close lowers the count to 1 and the file stays open; the second
    // removes it. Resetting the slot to -1 lets the next openLibraryLog add a new file.
    if (s_libraryLogUsers == 0 && s_libraryLogSlot >= 0) {
        tavik_remove_log_file(s_libraryLogSlot);
        s_libraryLogSlot = -1;
    }
}

} // namespace kelda
