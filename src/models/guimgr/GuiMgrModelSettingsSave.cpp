// The settings window's regions: save, save as, open and cancel of the staging copy, the programming of
// the connected radars after a configuration change, the pages and the radar states shown to the views,
// and the window's visibility.

#include "common/Log.h"
#include "common/Timer.h"
#include "config/Config.h"
#include "events/ConfigMgrLoadReq.h"
#include "events/ConfigMgrLoadRsp.h"
#include "events/ConfigMgrUpdateReq.h"
#include "events/ConfigMgrUpdateRsp.h"
#include "events/GuiConnectError.h"
#include "events/GuiMgrDialogReq.h"
#include "events/GuiMgrFileSelectedInd.h"
#include "events/GuiRadarConnectedInd.h"
#include "events/GuiRadarDisconnectedInd.h"
#include "events/GuiScanStartedInd.h"
#include "events/GuiScanStoppedInd.h"
#include "events/GuiWpCopyClickedInd.h"
#include "events/PlatformMgrCoordInd.h"
#include "events/RadarMgrProgramReq.h"
#include "events/RadarMgrProgramRsp.h"
#include "models/guimgr/GuiMgrModel.h"

#include <QDir>
#include <QFileInfo>

namespace kelda {

namespace {

const char* const CONFIG_MGR = "ConfigMgr";
// Program types: the platform's orientation and height for the Talvex and Miraxa family, position and
// orientation (kinematics) for the Brenvo radars.
constexpr int32_t PROGRAM_PLATFORM = 9;
constexpr int32_t PROGRAM_KINEMATICS = 14;

QByteArray local(const QString& text) {
    return text.toLocal8Bit();
}

// The radar slot of a radar manager by its name, or -1.
int slotOfManager(const QString& name) {
    static const QString orvel = QStringLiteral("RadarOrvMgr");
    static const QString arlink = QStringLiteral("RadarMgr");
    QString number;
    if (name.startsWith(orvel) && name.size() > orvel.size()) {
        number = name.mid(orvel.size());
    } else if (name.startsWith(arlink)) {
        number = name.mid(arlink.size());
    } else {
        return -1;
    }
    bool ok = false;
    const int slot = number.toInt(&ok);
    return ok && slot >= 0 && slot < GuiMgrModel::NUM_SLOTS ? slot : -1;
}

template <typename T> int slotOfEvent(const QScxmlEvent& scxml) {
    bool ok = false;
    const T event = Event::FromVariant<T>(scxml, &ok);
    return ok && event.getIndex() >= 0 && event.getIndex() < GuiMgrModel::NUM_SLOTS ? event.getIndex() : -1;
}

// Copies into `merged` (the new live configuration) every field the settings window edits whose staged
// value differs from the value the staging copy was taken from; true when any was copied.
template <typename T> bool keepEdit(T& merged, const T& staged, const T& base) {
    if (staged == base) {
        return false;
    }
    merged = staged;
    return true;
}

bool keepStreamEdits(DataStreamFlags& merged, const DataStreamFlags& staged, const DataStreamFlags& base) {
    bool kept = false;
    for (bool DataStreamFlags::*flag :
         {&DataStreamFlags::detection, &DataStreamFlags::measurement, &DataStreamFlags::status,
          &DataStreamFlags::track, &DataStreamFlags::cookies, &DataStreamFlags::beams,
          &DataStreamFlags::kinematics, &DataStreamFlags::rvmap}) {
        kept |= keepEdit(merged.*flag, staged.*flag, base.*flag);
    }
    return kept;
}

bool keepRadarEdits(RadarConfig& merged, const RadarConfig& staged, const RadarConfig& base) {
    bool kept = false;
    kept |= keepEdit(merged.general.label, staged.general.label, base.general.label);
    kept |= keepEdit(merged.general.ipAddress, staged.general.ipAddress, base.general.ipAddress);
    kept |= keepEdit(merged.general.operationMode, staged.general.operationMode, base.general.operationMode);
    kept |= keepEdit(merged.general.productMode, staged.general.productMode, base.general.productMode);
    kept |= keepEdit(merged.general.additionalCmdsEnable, staged.general.additionalCmdsEnable,
                     base.general.additionalCmdsEnable);
    kept |= keepEdit(merged.additionalCmds, staged.additionalCmds, base.additionalCmds);
    for (float RadarPhysicalConfig::*field :
         {&RadarPhysicalConfig::latitude, &RadarPhysicalConfig::longitude,
          &RadarPhysicalConfig::altitudeMeter, &RadarPhysicalConfig::headingDegree,
          &RadarPhysicalConfig::pitchDegree, &RadarPhysicalConfig::rollDegree}) {
        kept |= keepEdit(merged.physical.*field, staged.physical.*field, base.physical.*field);
    }
    for (int32_t RadarFovConfig::*field :
         {&RadarFovConfig::fovAzMinSearchDegree, &RadarFovConfig::fovAzMaxSearchDegree,
          &RadarFovConfig::fovElMinSearchDegree, &RadarFovConfig::fovElMaxSearchDegree,
          &RadarFovConfig::fovAzMinTrackDegree, &RadarFovConfig::fovAzMaxTrackDegree,
          &RadarFovConfig::fovElMinTrackDegree, &RadarFovConfig::fovElMaxTrackDegree,
          &RadarFovConfig::minRangeMeter, &RadarFovConfig::maxRangeMeter}) {
        kept |= keepEdit(merged.fov.*field, staged.fov.*field, base.fov.*field);
    }
    for (int8_t RadarChannelConfig::*field :
         {&RadarChannelConfig::freqChannel, &RadarChannelConfig::tcmChannel,
          &RadarChannelConfig::vexilMaxChannels, &RadarChannelConfig::vexilChannel}) {
        kept |= keepEdit(merged.channel.*field, staged.channel.*field, base.channel.*field);
    }
    kept |= keepEdit(merged.channel.tcmEnable, staged.channel.tcmEnable, base.channel.tcmEnable);
    kept |= keepEdit(merged.channel.vexilEnable, staged.channel.vexilEnable, base.channel.vexilEnable);
    return kept;
}

} // namespace

void GuiMgrModel::logSettingsEvent(const char* eventName) {
    Log::getInstance().print(DEBUG, UI, "%s: %s", local(getId()).constData(), eventName);
}

void GuiMgrModel::logSettingsButton(const char* eventName) {
    Log::getInstance().print(DEBUG, UI, "%s, %s", local(getId()).constData(), eventName);
}

bool GuiMgrModel::slotIsBrenvo(uint32_t radarIdx) const {
    const Config* config = Config::getInstance();
    return radarIdx < static_cast<uint32_t>(config->radars.size()) &&
           config->radars[static_cast<int>(radarIdx)].general.productMode == ProductModeId::BRENVO;
}

QString GuiMgrModel::getFpgaVersion() const {
    return Config::getInstance()->fpgaVersion;
}

void GuiMgrModel::fileSelected(QString filePath) {
    Log::getInstance().print(INFO, CONFIG, "File selected: %s", Config::logText(filePath).constData());
    QString refusal;
    std::optional<GuiMgrFileSelectedInd> event = GuiMgrFileSelectedInd::fromDialogUrl(filePath, &refusal);
    if (event) {
        m_ctrl->raise(*event, true);
        return;
    }
    // Every answer ends the wait for it; the message's OK only confirms.
    Log::getInstance().print(WARN, UI, "%s: file selection refused: %s", local(getId()).constData(),
                             local(refusal).constData());
    m_ctrl->raise(QStringLiteral("SettingsReturnToIdle"));
    emit settingsDialog(QStringLiteral("File Not Used"), refusal + QStringLiteral("\n") + elidePath(filePath),
                        GuiMgrDialogReq::BUTTONS_OK);
}

void GuiMgrModel::wpCopyClicked(int index) {
    Log::getInstance().print(DEBUG, UI, "---waypoint selected %d: ", index);
    GuiWpCopyClickedInd event(index);
    m_ctrl->raise(event, true);
}

QString GuiMgrModel::elidePath(const QString& path) {
    constexpr int KEEP = 50;
    return path.size() <= KEEP ? path : QStringLiteral("...") + path.right(KEEP);
}

QUrl GuiMgrModel::dialogFolderUrl(const QString& path) {
    QString folder = path.isEmpty() ? QDir::currentPath() + QStringLiteral("/..") : path;
    const QFileInfo info(folder);
    if (info.isFile() || (!info.exists() && !info.suffix().isEmpty())) {
        // A file, or a file that is gone: its folder, never a folder named like the file.
        folder = info.absolutePath();
    }
    QDir().mkpath(folder);
    return QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath());
}

QString GuiMgrModel::invalidInputMessage() const {
    QString message = QStringLiteral("The following input fields are invalid:");
    for (const QString& name : m_invalidFields) {
        message += QStringLiteral("\n     ") + name;
    }
    return message;
}

// ---- control region ----------------------------------------------------------------------------

void GuiMgrModel::enterSettingsControl() {
    logState();
    // Entered with the main state: nothing of a run before a reset is still awaited.
    m_settingsTabIdx = GLOBAL;
    m_ownUpdateExpected = false;
    m_savesPending.clear();
    m_saveAwaited.reset();
    m_playbackSelectLoads.clear();
    m_playbackSelectAwaited.reset();
    m_loadPending = false;
    m_programTargets.clear();
    m_programPending.clear();
    m_addCmdsOpen = false;
    m_addCmdsModified = false;
    m_genScriptPending.clear();
    m_genScriptAwaited.reset();
    resetStagingConfig();
}

void GuiMgrModel::enterSettingsIdle() {
    logState();
    // Radars whose platform changed elsewhere while an action ran are programmed now.
    if (!m_programTargets.empty()) {
        m_ctrl->raise(QStringLiteral("SettingsProgramRadars"));
    }
}

void GuiMgrModel::onWpCopyClicked() {
    logSettingsEvent("GuiWpCopyClickedInd");
    bool ok = false;
    const GuiWpCopyClickedInd event = Event::FromVariant<GuiWpCopyClickedInd>(scxmlEvent(), &ok);
    const int index = event.getWpIdx();
    if (!ok || index < 0 || index >= NUM_SLOTS || !m_stagingConfig ||
        index >= m_stagingConfig->radars.size()) {
        return;
    }
    const RadarPhysicalConfig& p = m_stagingConfig->radars[index].physical;
    emit setWpLatLong(index, p.latitude, p.longitude);
}

void GuiMgrModel::enterSettingsOpen() {
    logState();
    emit openFileDialog(OPEN, dialogFolderUrl(Config::getInstance()->application.radarConfigPath));
}

void GuiMgrModel::onOpenFileSelected() {
    logSettingsEvent("GuiMgrFileSelectedInd");
    bool ok = false;
    const GuiMgrFileSelectedInd selected = Event::FromVariant<GuiMgrFileSelectedInd>(scxmlEvent(), &ok);
    if (!ok) {
        return;
    }
    ConfigMgrLoadReq request(selected.getFilePath(), QString());
    m_loadSeq = m_ctrl->getSequenceMap().nextSeq();
    m_loadPending = true;
    m_ctrl->send(request, QString::fromLatin1(CONFIG_MGR), m_ctrl->getName(), m_loadSeq);
}

bool GuiMgrModel::isLoadRsp() const {
    bool ok = false;
    const ConfigMgrLoadRsp response = Event::FromVariant<ConfigMgrLoadRsp>(scxmlEvent(), &ok);
    return ok && m_loadPending && response.getSeq() == m_loadSeq &&
           response.getSender() == QLatin1String(CONFIG_MGR);
}

void GuiMgrModel::onLoadRsp() {
    const ConfigMgrLoadRsp response = Event::FromVariant<ConfigMgrLoadRsp>(scxmlEvent());
    m_loadPending = false;
    Log::getInstance().logStatusEvent(TRACE, UI, getId(), response);
    // The configuration manager tells the update right after its answer; that update is this open's.
    m_ownUpdateExpected = response.getStatus() == QLatin1String(STATUS_SUCCESS);
}

void GuiMgrModel::sendSettingsUpdate() {
    ConfigMgrUpdateReq request(m_stagingConfig);
    const uint32_t seq = m_ctrl->getSequenceMap().nextSeq();
    m_savesPending.insert(seq);
    m_saveAwaited = seq;
    m_ctrl->send(request, QString::fromLatin1(CONFIG_MGR), m_ctrl->getName(), seq);
}

void GuiMgrModel::enterSettingsSave() {
    logState();
    m_saveAwaited.reset();
    if (validateSettings()) {
        sendSettingsUpdate();
    } else {
        emit settingsDialog(QStringLiteral("Incorrect Inputs"), invalidInputMessage(),
                            GuiMgrDialogReq::BUTTONS_OK);
    }
}

void GuiMgrModel::enterSettingsSaveAs() {
    logState();
    m_saveAwaited.reset();
    if (validateSettings()) {
        emit openFileDialog(SAVE_AS, dialogFolderUrl(Config::getInstance()->application.radarConfigPath));
    } else {
        emit settingsDialog(QStringLiteral("Incorrect Inputs"), invalidInputMessage(),
                            GuiMgrDialogReq::BUTTONS_OK);
    }
}

void GuiMgrModel::onSaveAsFileSelected() {
    logSettingsEvent("GuiMgrFileSelectedInd");
    bool ok = false;
    const GuiMgrFileSelectedInd selected = Event::FromVariant<GuiMgrFileSelectedInd>(scxmlEvent(), &ok);
    if (!ok) {
        return;
    }
    const QString path = selected.getFilePath();
    if (!Config::isRadarConfigPath(path)) {
        // The system file would name a file that no later start or open accepts.
        emit settingsDialog(QStringLiteral("Save As"),
                            QStringLiteral("A radar configuration file must end in .json:\n") +
                                elidePath(path),
                            GuiMgrDialogReq::BUTTONS_OK);
        return;
    }
    m_stagingConfig->application.radarConfigPath = path;
    if (path != Config::getInstance()->application.radarConfigPath) {
        m_settingsModified = true;
    }
    sendSettingsUpdate();
}

bool GuiMgrModel::isSaveRsp() const {
    bool ok = false;
    const ConfigMgrUpdateRsp response = Event::FromVariant<ConfigMgrUpdateRsp>(scxmlEvent(), &ok);
    return ok && m_savesPending.count(response.getSeq()) > 0 &&
           response.getSender() == QLatin1String(CONFIG_MGR);
}

void GuiMgrModel::onSaveRsp() {
    const ConfigMgrUpdateRsp response = Event::FromVariant<ConfigMgrUpdateRsp>(scxmlEvent());
    m_savesPending.erase(response.getSeq());
    Log::getInstance().logStatusEvent(TRACE, UI, getId(), response);
    const bool saved = response.getStatus() == QLatin1String(STATUS_SUCCESS);
    // Only the save the window still waits for answers inside it; one left by Close is told as after Close,
    // and leaves a save or Save As started since alone.
    const QScxmlStateMachine* chart = stateMachine();
    const bool saveAwaited =
        m_saveAwaited == response.getSeq() && (chart->isActive(QStringLiteral("settingsSave")) ||
                                               chart->isActive(QStringLiteral("settingsSaveAs")));
    // A save that could not be written to the files is live all the same (the configuration manager has
    // said so); anything else left the configuration as it was.
    if (!saved && response.getReason() != QLatin1String(REASON_FILE)) {
        const QString message =
            QStringLiteral("The configuration was not saved.\nReason: ") + response.getReason();
        if (saveAwaited) {
            emit settingsDialog(QStringLiteral("Save Failed"), message, GuiMgrDialogReq::BUTTONS_OK);
        } else {
            // The window that asked is closed or busy with something else: the main window tells it.
            sendDialogToSelf(QStringLiteral("Save Failed"), message, GuiMgrDialogReq::BUTTONS_OK);
        }
        return;
    }
    if (!saveAwaited) {
        // After Close (or with the window on to something else) the save's own update, told ahead of this
        // answer, has refreshed the staging copy keeping the edits made since, and has programmed the
        // radars, or will when the action under way ends: a second run would only ask them twice. The
        // window counts as modified only while an edit of its own remains.
        if (saved && m_settingsModified && m_stagingConfig && m_stagingBase) {
            m_settingsModified = mergeStagingWithLive();
        }
        return;
    }
    // Its own answer, not the first update to land: writes queued ahead of the save (display tab, masks)
    // are answered before it, so the configuration now holds what was saved, and the radars get that.
    resetStagingConfig();
    // Not in the files: the window keeps counting it as unsaved.
    m_settingsModified = !saved;
    for (uint32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        if (isConnected(slot)) {
            m_programTargets.insert(slot);
        }
    }
    // Save and Save As end in the programming even without a radar to program.
    m_ctrl->raise(QStringLiteral("SettingsProgramRadars"));
}

void GuiMgrModel::onSettingsUpdateComplete() {
    Log::getInstance().print(TRACE, UI, "%s: SettingsUpdateComplete", local(getId()).constData());
    // Radars of a programming run that is cut short are asked again, under the new run's number.
    m_programTargets.insert(m_programPending.begin(), m_programPending.end());
    m_programPending.clear();
    m_cmdResponseTimer.stop();

    if (m_ownUpdateExpected) {
        m_ownUpdateExpected = false;
        resetStagingConfig();
        for (uint32_t slot = 0; slot < NUM_SLOTS; ++slot) {
            if (isConnected(slot)) {
                m_programTargets.insert(slot);
            }
        }
    } else {
        refreshStagingFromElsewhere();
    }
    // Save and Save As leave their states for the programming themselves; an open has ended by now.
    if (!m_programTargets.empty() && stateMachine()->isActive(QStringLiteral("settingsIdle"))) {
        m_ctrl->raise(QStringLiteral("SettingsProgramRadars"));
    }
}

void GuiMgrModel::refreshStagingFromElsewhere() {
    // From elsewhere (display tab, masks, zones): every connected radar gets the platform settings again,
    // and the operator's unsaved edits stay.
    for (uint32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        if (isConnected(slot)) {
            m_programTargets.insert(slot);
        }
    }
    if (m_settingsModified && m_stagingConfig && m_stagingBase) {
        mergeStagingWithLive();
    } else {
        resetStagingConfig();
    }
}

bool GuiMgrModel::mergeStagingWithLive() {
    const Config& base = *m_stagingBase;
    const Config& staged = *m_stagingConfig;
    auto merged = std::make_shared<Config>(*Config::getInstance());
    bool kept = keepEdit(merged->fpgaVersion, staged.fpgaVersion, base.fpgaVersion);
    kept |= keepEdit(merged->application.radarConfigPath, staged.application.radarConfigPath,
                     base.application.radarConfigPath);
    kept |= keepEdit(merged->application.radarMon, staged.application.radarMon, base.application.radarMon);
    kept |= keepEdit(merged->application.radarSim, staged.application.radarSim, base.application.radarSim);
    kept |= keepStreamEdits(merged->dataPortEnable, staged.dataPortEnable, base.dataPortEnable);
    kept |= keepEdit(merged->dataPortEnable.rvmapRadarNum, staged.dataPortEnable.rvmapRadarNum,
                     base.dataPortEnable.rvmapRadarNum);
    kept |= keepStreamEdits(merged->dataRecordEnable, staged.dataRecordEnable, base.dataRecordEnable);
    kept |= keepEdit(merged->dataRecordEnable.recordingFolder, staged.dataRecordEnable.recordingFolder,
                     base.dataRecordEnable.recordingFolder);
    for (int i = 0; i < merged->radars.size() && i < staged.radars.size() && i < base.radars.size(); ++i) {
        kept |= keepRadarEdits(merged->radars[i], staged.radars[i], base.radars[i]);
    }
    for (int n = 0; n < merged->wayPoints.size() && n < staged.wayPoints.size() && n < base.wayPoints.size();
         ++n) {
        kept |= keepEdit(merged->wayPoints[n].label, staged.wayPoints[n].label, base.wayPoints[n].label);
        kept |=
            keepEdit(merged->wayPoints[n].latitude, staged.wayPoints[n].latitude, base.wayPoints[n].latitude);
        kept |= keepEdit(merged->wayPoints[n].longitude, staged.wayPoints[n].longitude,
                         base.wayPoints[n].longitude);
    }
    m_stagingBase = std::make_shared<const Config>(*Config::getInstance());
    m_stagingConfig = merged;
    readSettingsValues();
    m_configTableModel->refresh();
    return kept;
}

void GuiMgrModel::enterSettingsRadarSave() {
    logState();
    // A new run: the radars of one still awaited are asked again under the new number.
    m_cmdResponseTimer.stop();
    m_programPending.clear();
    m_programSeq = m_ctrl->getSequenceMap().nextSeq();
    for (uint32_t slot : m_programTargets) {
        if (!isConnected(slot)) {
            continue;
        }
        const bool brenvo = slotIsBrenvo(slot);
        m_cmdResponseTimer.start(m_programTimeoutMs, false, 0);
        RadarMgrProgramReq request(brenvo ? PROGRAM_KINEMATICS : PROGRAM_PLATFORM);
        const QString receiver =
            QString::fromLatin1(brenvo ? "RadarOrvMgr" : "RadarMgr") + QString::number(slot);
        // One number for every request of the run: the answers are told by it and by their sender.
        m_ctrl->send(request, receiver, m_ctrl->getName(), m_programSeq);
        m_programPending.insert(slot);
    }
    m_programTargets.clear();
    if (m_programPending.empty()) {
        m_ctrl->raise(QStringLiteral("SettingsReturnToIdle"));
    }
}

bool GuiMgrModel::isProgramRsp() const {
    bool ok = false;
    const RadarMgrProgramRsp response = Event::FromVariant<RadarMgrProgramRsp>(scxmlEvent(), &ok);
    if (!ok || response.getSeq() != m_programSeq) {
        return false;
    }
    const int slot = slotOfManager(response.getSender());
    return slot >= 0 && m_programPending.count(static_cast<uint32_t>(slot)) > 0;
}

// The answers of a run are taken wherever the control region is: leaving the waiting state (the window's
// Close, or a failure that ends the wait) never leaves a radar unreported. Only the waiting state goes
// back to idle on them.
void GuiMgrModel::endProgramWait() {
    if (stateMachine()->isActive(QStringLiteral("settingsRadarSave"))) {
        m_ctrl->raise(QStringLiteral("SettingsReturnToIdle"));
    }
}

void GuiMgrModel::onProgramRsp() {
    const RadarMgrProgramRsp response = Event::FromVariant<RadarMgrProgramRsp>(scxmlEvent());
    Log::getInstance().logStatusEvent(TRACE, UI, getId(), response);
    const uint32_t slot = static_cast<uint32_t>(slotOfManager(response.getSender()));
    m_programPending.erase(slot);
    if (m_programPending.empty()) {
        m_cmdResponseTimer.stop();
    }
    if (response.getStatus() == QLatin1String(STATUS_SUCCESS)) {
        if (m_programPending.empty()) {
            endProgramWait();
        }
        return;
    }
    // The first failure ends the wait; the radars still silent are named when the time-out comes.
    sendDialogToSelf(QStringLiteral("Radar Error"),
                     QStringLiteral("Failed to send platform settings to radar %1.").arg(slot + 1),
                     GuiMgrDialogReq::BUTTONS_OK_ABORT);
    endProgramWait();
}

bool GuiMgrModel::isCmdResponseTimeoutCurrent() const {
    return Timer::isCurrent(m_cmdResponseTimer.getId(), scxmlEvent());
}

void GuiMgrModel::onCmdResponseTimeout() {
    Log::getInstance().print(TRACE, UI, "%s: CmdResponseTimeout", local(getId()).constData());
    if (m_programPending.empty()) {
        return;
    }
    QStringList radars;
    for (uint32_t slot : m_programPending) {
        radars << QString::number(slot + 1);
    }
    m_programPending.clear();
    sendDialogToSelf(QStringLiteral("Radar Error"),
                     QStringLiteral("Failed to send platform settings to radar(s) ") +
                         radars.join(QStringLiteral(", ")) + QStringLiteral("."),
                     GuiMgrDialogReq::BUTTONS_OK_ABORT);
    endProgramWait();
}

void GuiMgrModel::enterSettingsCancel() {
    logState();
    if (m_settingsModified) {
        emit settingsDialog(QStringLiteral("Changes"),
                            QStringLiteral("Config changes have been made, are you sure you want to cancel?"),
                            0x14000);
    } else {
        m_ctrl->raise(QStringLiteral("SettingsCancelYes"));
    }
}

void GuiMgrModel::onSettingsCancelYes() {
    logSettingsEvent("SettingsCancelYes");
    resetStagingConfig();
    emit closeSettingsDialog();
    m_ctrl->raise(QStringLiteral("SettingsDialogClosed"));
}

// ---- display region ----------------------------------------------------------------------------

void GuiMgrModel::enterSettingsDisplay() {
    logState();
    for (int slot = 0; slot < NUM_SLOTS; ++slot) {
        emit setSettingsDisconnectedState(slot);
    }
}

void GuiMgrModel::onSettingsRadarState() {
    const QScxmlEvent& event = scxmlEvent();
    const QString name = event.name();
    if (name == QLatin1String("GuiRadarDisconnectedInd")) {
        const int slot = slotOfEvent<GuiRadarDisconnectedInd>(event);
        if (slot >= 0) {
            emit setSettingsDisconnectedState(slot);
        }
    } else if (name == QLatin1String("GuiConnectError")) {
        const int slot = slotOfEvent<GuiConnectError>(event);
        if (slot >= 0) {
            emit setSettingsErrorState(slot);
        }
    } else if (name == QLatin1String("GuiRadarConnectedInd")) {
        const int slot = slotOfEvent<GuiRadarConnectedInd>(event);
        if (slot >= 0) {
            emit setSettingsConnectedState(slot, slotIsBrenvo(static_cast<uint32_t>(slot)));
        }
    } else if (name == QLatin1String("GuiScanStartedInd")) {
        const int slot = slotOfEvent<GuiScanStartedInd>(event);
        if (slot >= 0) {
            emit setSettingsScanningState(slot, slotIsBrenvo(static_cast<uint32_t>(slot)));
        }
    } else if (name == QLatin1String("GuiScanStoppedInd")) {
        const int slot = slotOfEvent<GuiScanStoppedInd>(event);
        if (slot >= 0) {
            emit setSettingsConnectedState(slot, slotIsBrenvo(static_cast<uint32_t>(slot)));
        }
    }
}

void GuiMgrModel::onSettingsCoordInd() {
    logSettingsEvent("PlatformMgrCoordInd");
    bool ok = false;
    const PlatformMgrCoordInd ind = Event::FromVariant<PlatformMgrCoordInd>(scxmlEvent(), &ok);
    if (!ok) {
        return;
    }
    if (ind.getValid() != 0) {
        emit setGpsBtnAvailToughbook();
    } else {
        emit setGpsBtnWaitingToughbook();
    }
}

void GuiMgrModel::onSettingsPage(SettingsTabIndex page) {
    static const char* const EVENTS[] = {"GlobalTabClicked", "WaypointsTabClicked", "RadarTableTabClicked",
                                         "PlaybackTabClicked"};
    logSettingsEvent(EVENTS[page]);
    m_settingsTabIdx = page;
    if (page != PLAYBACK) {
        readSettingsValues();
    }
}

void GuiMgrModel::onLiveRadarConfigLoaded() {
    Log::getInstance().print(TRACE, UI, "%s: LiveRadarConfigLoaded", local(getId()).constData());
    m_settingsTabIdx = GLOBAL;
    emit replaceWithGlobalSettings();
    for (int slot = 0; slot < NUM_SLOTS; ++slot) {
        emit setSettingsDisconnectedState(slot);
    }
    readSettingsValues();
}

void GuiMgrModel::onPlaybackControlClicked() {
    logSettingsEvent("PlaybackControlClicked");
    m_settingsTabIdx = PLAYBACK;
    emit replaceWithPlaybackSettings();
    for (int slot = 0; slot < NUM_SLOTS; ++slot) {
        emit setSettingsPlaybackState(slot);
    }
    if (m_playbackConfig.isEmpty()) {
        emit setSettingsPlaybackInitialize();
    }
}

// ---- visibility region -------------------------------------------------------------------------

void GuiMgrModel::enterSettingsDialogOpened() {
    logState();
    emit displaySettingsDialog(getAnyRadarIsConnected());
}

} // namespace kelda
