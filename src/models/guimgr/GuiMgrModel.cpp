/*
 * Carries the GUI manager through start-up, its main state, configuration updates, reset and
 * shut-down. The chart calls the protected methods; those that need data decode the current event,
 * then answer by emitting signals to the views, raising events for the chart or sending requests
 * to other managers. Dialog requests that arrive too early are held by holdDialogReq(), raised
 * again by enterVidara() and displayed by showDialogReq(). A close that comes before the main
 * state is remembered in m_closePending and carried out on entry. A reset spans several events:
 * beginReset() may send a load request, and its response selects onResetLoadDone() or
 * onResetLoadFailed().
 */
#include "models/guimgr/GuiMgrModel.h"

#include "common/Log.h"
#include "config/Config.h"
#include "events/ConfigMgrLoadReq.h"
#include "events/ConfigMgrLoadRsp.h"
#include "events/ConfigMgrUpdateInd.h"
#include "events/GuiMgrDialogReq.h"
#include "events/GuiMgrInitReq.h"
#include "events/GuiMgrInitRsp.h"
#include "events/GuiMgrResetReq.h"
#include "events/GuiMgrResetRsp.h"
#include "events/SysMgrResetReq.h"
#include "models/radarinfo/RadarInfoSource.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace kelda {

namespace {

const char* const APP_VERSION = "5.2.2";
const char* const RADAR_DATA_FOLDER = "../RadarData";
constexpr int INIT_WAIT_MS = 100;
constexpr int RESET_WAIT_MS = 1000;
// In degrees; along a meridian this is about 1.1 m.
constexpr double MAP_CENTER_TOLERANCE = 1e-5;

// The result is a temporary at each call, so its constData() is valid only until the end of the
// calling statement. Storing that pointer for later would leave it dangling.
QByteArray local(const QString& text) {
    return text.toLocal8Bit();
}

} // namespace

// Sets up internal state only. The folders, the screen's DPI and the radar information sources
// arrive later through their setters, and setClock() can replace the wall clock chosen here.
GuiMgrModel::GuiMgrModel(Controller* ctrl)
    : LifecycleModel(
          ctrl,
          std::make_unique<
              LifecycleEventsOf<GuiMgrInitReq, GuiMgrInitRsp, GuiMgrResetReq, GuiMgrResetRsp, InitFail>>(),
          UI, INIT_WAIT_MS, RESET_WAIT_MS),
      m_dialogReqQueue(ctrl), m_timeOfDayTimer(QStringLiteral("TimeOfDayTimeout"), ctrl->getName()),
      m_storageInfoTimer(QStringLiteral("StorageInfoTimeout"), ctrl->getName()),
      m_connectBatchTimer(QStringLiteral("ConnectBatchTimeout"), ctrl->getName()),
      m_scanBatchTimer(QStringLiteral("ScanBatchTimeout"), ctrl->getName()),
      m_labelModel(std::make_unique<LabelModel>()),
      m_clock([] { return QDateTime::currentMSecsSinceEpoch(); }) {
    // Queued connections and signal spies carry the enumerations of the signals by value.
    qRegisterMetaType<IndicatorStatus>();
    qRegisterMetaType<StartBtnText>();
    qRegisterMetaType<ScanImageStatus>();
    qRegisterMetaType<AlertWindowTitle>();
    qRegisterMetaType<FileDialogMode>();
    qRegisterMetaType<SettingsTabIndex>();
    // Neither status array has an initialiser in the class, so both hold indeterminate values
    // until filled. Zeroing would not do for the scan status, because 0 is DISCONNECTED while an
    // idle slot is NOT_SCANNING, which is 3.
    m_radarConnectionStatus.fill(DISCONNECTED);
    m_radarScanStatus.fill(NOT_SCANNING);
    // The table takes a plain pointer back to this model. Since this model also owns the table,
    // the pointer does not outlive its target.
    m_configTableModel = std::make_unique<ConfigTableModel>(this);
}

GuiMgrModel::~GuiMgrModel() = default;

void GuiMgrModel::setTilesDirectory(const QString& dir) {
    Q_ASSERT(!dir.isEmpty());
    m_tilesDirPath = dir;
}

void GuiMgrModel::setAppDirectory(const QString& dir) {
    Q_ASSERT(!dir.isEmpty());
    m_appDirectory = dir;
}

void GuiMgrModel::initLogicalDpi() {
    // Without a primary screen the value stays at STANDARD_DPI, 96. The logicalDpi property is
    // CONSTANT and has no change signal, so a view that read it before this call would keep the
    // old value.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        m_logicalDpi = screen->logicalDotsPerInch();
    }
}

// A slot number of 4 or more is ignored. The pointer is stored as given and used by each later
// radarInfo() call, so the source's owner must clear the slot with null before destroying it.
void GuiMgrModel::setRadarInfoSource(uint32_t index, const RadarInfoSource* source) {
    if (index < NUM_SLOTS) {
        m_radarInfoSources[index] = source;
    }
}

// Null covers both a slot number out of range and a slot with no registered source, so callers
// must check the result before using it.
std::shared_ptr<RadarInfo> GuiMgrModel::radarInfo(uint32_t index) const {
    if (index >= NUM_SLOTS || m_radarInfoSources[index] == nullptr) {
        return nullptr;
    }
    return m_radarInfoSources[index]->getRadarInfo();
}

void GuiMgrModel::raiseEvent(Event& event) {
    m_ctrl->raise(event, true);
}

void GuiMgrModel::setDisplayMeas(bool value) {
    // The signal goes out on a real change only. A view that writes the value back from its change
    // handler therefore does not start an endless round of notifications; the setters below follow
    // the same rule.
    if (value != m_displayMeas) {
        m_displayMeas = value;
        emit dispMeasChanged(value);
    }
}

void GuiMgrModel::setDisplayDet(bool value) {
    if (value != m_displayDet) {
        m_displayDet = value;
        emit dispDetChanged(value);
    }
}

void GuiMgrModel::setMetaDataMask(int mask) {
    if (mask != m_metaDataMask) {
        m_metaDataMask = mask;
        emit metaDataMaskChanged(mask);
    }
}

void GuiMgrModel::setSelectedLabel(const QString& label) {
    if (label != m_selectedLabel) {
        m_selectedLabel = label;
        emit selectedLabelChanged(label);
    }
}

bool GuiMgrModel::getGeoTiffEnable() const {
    // Read from the live configuration on each call instead of being cached. enterVidara() emits
    // the notify signal so that bindings fetch it again.
    return Config::getInstance()->application.geoTiffEnable;
}

QString GuiMgrModel::getAppVersion() const {
    return QString::fromLatin1(APP_VERSION);
}

QString GuiMgrModel::getAppPlatform() const {
#ifdef Q_OS_WIN
    return QStringLiteral("Windows 10/11 64-bit");
#else
    return QStringLiteral("Linux 64-bit");
#endif
}

bool GuiMgrModel::getAnyRadarIsConnected() const {
    for (uint32_t i = 0; i < NUM_SLOTS; ++i) {
        if (isConnected(i)) {
            return true;
        }
    }
    return false;
}

bool GuiMgrModel::productModeIsMiraxa() const {
    const Config* config = Config::getInstance();
    // The configuration may list fewer radars than there are slots, so the index is checked before
    // it is used. With two radars and zone index 2, 2 < 2 fails and the answer is false.
    return m_zoneRadarIdx < static_cast<uint32_t>(config->radars.size()) &&
           config->radars[static_cast<int>(m_zoneRadarIdx)].general.productMode == ProductModeId::MIRAXA;
}

bool GuiMgrModel::productModeIsBrenvo() const {
    return isOrvelRadar(m_zoneRadarIdx);
}

// With no saved live path there is nothing to put back, and the reset completes at once. Otherwise
// it stays open until the load response arrives.
void GuiMgrModel::beginReset() {
    // Zero means that no load is awaited, and isResetLoadRsp() then rejects every response. A late
    // answer to an earlier reset therefore cannot be taken for one to this reset.
    m_resetLoadSeq = 0;
    if (m_liveRadarConfigPath.isEmpty()) {
        m_ctrl->raise(QStringLiteral("ResetDone"));
        return;
    }
    // Saved on entering playback: the system file must not be left naming the playback copy.
    ConfigMgrLoadReq request(m_liveRadarConfigPath, QString());
    m_ctrl->send(request, QStringLiteral("ConfigMgr"));
    // Lets isResetLoadRsp() tell the answer to this request from the answer to another load.
    m_resetLoadSeq = request.getSeq();
}

bool GuiMgrModel::isResetLoadRsp(bool succeeded) const {
    bool ok = false;
    const ConfigMgrLoadRsp rsp = Event::FromVariant<ConfigMgrLoadRsp>(scxmlEvent(), &ok);
    // One guard serves both outcomes. For the awaited number, a failed status compared with
    // succeeded = false gives false == false, so the failure path is taken. A foreign number or an
    // event of another type gives false for either argument, so neither path is taken.
    return ok && m_resetLoadSeq != 0 && rsp.getSeq() == m_resetLoadSeq &&
           (rsp.getStatus() == QLatin1String(STATUS_SUCCESS)) == succeeded;
}

void GuiMgrModel::onResetLoadDone() {
    Log::getInstance().logStatusEvent(TRACE, UI, getId(), Event::FromVariant<ConfigMgrLoadRsp>(scxmlEvent()));
    m_resetLoadSeq = 0;
    // Forgetting the path makes the next reset take the short way in beginReset() instead of
    // loading the same file again.
    m_liveRadarConfigPath.clear();
    m_ctrl->raise(QStringLiteral("ResetDone"));
}

void GuiMgrModel::onResetLoadFailed() {
    const ConfigMgrLoadRsp rsp = Event::FromVariant<ConfigMgrLoadRsp>(scxmlEvent());
    Log::getInstance().logStatusEvent(TRACE, UI, getId(), rsp);
    // Only the awaited number is dropped. m_liveRadarConfigPath is kept, so another reset tries
    // the load again. The requester gets the reason and origin from the load response, and
    // ResetDone is not raised.
    m_resetLoadSeq = 0;
    answerReset(QString::fromLatin1(STATUS_FAIL), rsp.getReason(), rsp.getOrigin());
}

void GuiMgrModel::holdDialogReq() {
    Log::getInstance().print(TRACE, UI, "--- CONFIG ERROR---");
    // A request the queue refuses is lost to the operator; only the warning in the log tells of
    // it.
    if (!m_dialogReqQueue.pushEvent<GuiMgrDialogReq>(scxmlEvent())) {
        Log::getInstance().print(WARN, UI, "%s: GuiMgrDialogReq dropped, %zu already held",
                                 local(getId()).constData(), m_dialogReqQueue.size());
    }
}

void GuiMgrModel::enterVidara() {
    logState();
    Config* config = Config::getInstance();

    // Requests held since start-up are raised again and shown by this state, oldest first.
    m_heldDialogsToShow = m_dialogReqQueue.size();
    m_abortEndsAtOnce = m_heldDialogsToShow > 0;
    // The held requests must be counted before this call releases them, because showDialogReq()
    // uses the count to tell them from later ones.
    m_dialogReqQueue.popEvent();

    emit geoTiffEnableChanged(config->application.geoTiffEnable);
    showWayPoints();
    initEngMode();
    emit updateModeName(config->application.radarMon);

    // A way point without a label is hidden on the map, so it does not set the centre either. The
    // centre then stays as it was; if there is none yet, onConfigUpdateInd() can still set one
    // when way point 1 moves.
    if (!config->wayPoints.isEmpty() && !config->wayPoints[0].label.isEmpty()) {
        m_mapCenterLat = config->wayPoints[0].latitude;
        m_mapCenterLon = config->wayPoints[0].longitude;
        m_mapCenterValid = true;
        emit mapCenterWp();
    }

    // This only warns. The configured path stays as it is until the operator chooses another file.
    if (config->application.radarConfigPath == Config::playbackRadarConfigPath()) {
        sendDialogToSelf(QStringLiteral("Radar Config Warning!"),
                         QStringLiteral("RadarConfig is currently using the playback radar config file.\n"
                                        "Please change to desired live radar config file in the "
                                        "Configuration window."),
                         GuiMgrDialogReq::BUTTONS_OK);
    }

    // Done before the test below because the configured folder may be this very one, and because
    // it is the fallback if the test fails. The path is relative to the process's working
    // directory.
    QDir().mkpath(QString::fromLatin1(RADAR_DATA_FOLDER));
    const QString folder = config->dataRecordEnable.recordingFolder;
    if (!testFolderWritable(folder)) {
        sendDialogToSelf(QStringLiteral("Radar Config Warning"),
                         QStringLiteral("Recording folder\n") + folder +
                             QStringLiteral("\nis not accessible. It is defaulted to\n") +
                             QFileInfo(QString::fromLatin1(RADAR_DATA_FOLDER)).absoluteFilePath(),
                         GuiMgrDialogReq::BUTTONS_OK);
        // The configuration receives the relative path, although the dialog shows it in absolute
        // form.
        resetRecordingFolder();
    }

    // Must be set before the pending close is handled: onAppClosed() would otherwise see the main
    // state as not yet reached and merely postpone the close again.
    m_inVidara = true;
    if (m_closePending) {
        m_closePending = false;
        onAppClosed();
    }
}

void GuiMgrModel::exitVidara() {
    // From here on a close is postponed until the main state is entered again. The dialog count
    // and the Abort rule are cleared too, so neither carries over into that entry.
    m_inVidara = false;
    m_heldDialogsToShow = 0;
    m_abortEndsAtOnce = false;
}

void GuiMgrModel::showWayPoints() {
    const Config* config = Config::getInstance();
    Log::getInstance().print(DEBUG, UI, "---- wayPointSize: %d", static_cast<int>(config->wayPoints.size()));
    // The map has four way point places, so six configured entries give min(6, 4) = 4 and the rest
    // are not drawn. The cast gives std::min two arguments of the same type.
    const int count = std::min(static_cast<int>(config->wayPoints.size()), WAYPOINTMAX_COUNT);
    for (int i = 0; i < count; ++i) {
        const WayPointConfig& wp = config->wayPoints[i];
        if (wp.label.isEmpty()) {
            emit mapHideWp(i);
        } else {
            emit mapDisplayWp(i, wp.label, wp.latitude, wp.longitude);
        }
    }
}

void GuiMgrModel::initEngMode() {
    if (Config::getInstance()->application.appMode == QLatin1String("engineering")) {
        // Set before the signal, so a view that reads engMode in its handler sees true. The
        // property is CONSTANT, so the signal is what tells the views. Any other mode leaves the
        // flag untouched.
        m_engMode = true;
        emit enableEngMode();
    }
}

bool GuiMgrModel::testFolderWritable(const QString& folder) const {
    // The empty name has to be refused here: with the suffix appended it would become a path
    // directly under the file system root, and the probe would test the wrong place.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return false;
    }
    // A unique name: a leftover or a foreign entry of a fixed name must not decide the answer.
    QTemporaryDir probe(folder + QStringLiteral("/vidara_write_test_XXXXXX"));
    // Creating a directory is the actual test, rather than reading permission flags. On success
    // the probe's destructor removes the directory again when the method returns.
    if (!probe.isValid()) {
        Log::getInstance().print(TRACE, UI, "Failed to create tmp folder %s",
                                 local(folder + QStringLiteral("/vidara_write_test_XXXXXX")).constData());
        return false;
    }
    return true;
}

void GuiMgrModel::resetRecordingFolder() {
    const QString folder = QString::fromLatin1(RADAR_DATA_FOLDER);
    // A start writes the files only to change them, and never without a copy of what the operator wrote.
    if (Config::getInstance()->dataRecordEnable.recordingFolder == folder) {
        return;
    }
    // In the one queue of this model's writes: a write sent later takes its copy only once this one is
    // stored, and does not put the old folder back.
    queueConfigWrite(
        [folder](Config& config) {
            // Checked again on the copy being written, since an earlier write in the queue may
            // already have set this folder; false reports that nothing changed. The folder is
            // captured by value because this lambda may run after the method has returned.
            if (config.dataRecordEnable.recordingFolder == folder) {
                return false;
            }
            config.dataRecordEnable.recordingFolder = folder;
            return true;
        },
        nullptr, true);
}

void GuiMgrModel::sendDialogToSelf(const QString& title, const QString& message, int buttonFlag) {
    // Sent through the controller instead of emitting displayDialog directly, so this model's own
    // warnings are logged and counted by showDialogReq() just like requests from elsewhere.
    GuiMgrDialogReq dialog(title, message, buttonFlag);
    m_ctrl->send(dialog, m_ctrl->getName(), m_ctrl->getName(), 0);
}

void GuiMgrModel::showDialogReq() {
    bool ok = false;
    const GuiMgrDialogReq request = Event::FromVariant<GuiMgrDialogReq>(scxmlEvent(), &ok);
    if (!ok) {
        return;
    }
    Log& log = Log::getInstance();
    log.print(DEBUG, UI, "%s: %s", local(getId()).constData(), "GuiMgrDialogReq");
    log.print(DEBUG, UI, "------ TITLE: %s. MESSAGE RECEIVED: %s", local(request.getTitle()).constData(),
              local(request.getMessage()).constData());
    // With two held requests the count goes 2, 1, 0 and m_abortEndsAtOnce stays true. The third
    // request finds 0 and clears it, and it remains cleared until the main state is entered again.
    if (m_heldDialogsToShow > 0) {
        --m_heldDialogsToShow;
    } else {
        // The shown dialog may now be a live one: its Abort leads to the ordered shut-down.
        m_abortEndsAtOnce = false;
    }
    emit displayDialog(request.getTitle(), request.getMessage(), request.getButtonFlag());
}

void GuiMgrModel::onConfigUpdateInd() {
    bool ok = false;
    const ConfigMgrUpdateInd indication = Event::FromVariant<ConfigMgrUpdateInd>(scxmlEvent(), &ok);
    if (!ok) {
        return;
    }
    logStep("ConfigMgrUpdateInd");
    showWayPoints();

    const Config* config = Config::getInstance();
    // Holding the shared pointer keeps the old configuration alive for the reference taken from it
    // below.
    const std::shared_ptr<Config> previous = indication.getOldConfig();
    if (!config->wayPoints.isEmpty()) {
        const WayPointConfig& wp1 = config->wayPoints[0];
        // Without a centre yet, the map follows way point 1 once it moves.
        bool haveReference = m_mapCenterValid;
        double refLat = m_mapCenterLat;
        double refLon = m_mapCenterLon;
        if (!haveReference && previous && !previous->wayPoints.isEmpty()) {
            haveReference = true;
            refLat = previous->wayPoints[0].latitude;
            refLon = previous->wayPoints[0].longitude;
        }
        // Each axis is compared on its own: a centre at latitude 10.0 and a way point at 10.00002
        // differ by 2e-5, so the map moves, while 10.000005 leaves it alone. Once a centre exists
        // it is the reference, so small shifts add up until they pass the tolerance.
        if (haveReference && (std::fabs(refLat - wp1.latitude) > MAP_CENTER_TOLERANCE ||
                              std::fabs(refLon - wp1.longitude) > MAP_CENTER_TOLERANCE)) {
            m_mapCenterLat = wp1.latitude;
            m_mapCenterLon = wp1.longitude;
            m_mapCenterValid = true;
            emit mapCenterWp();
        }
    }

    // With no old configuration there is nothing to compare, so the refreshes below and
    // SettingsUpdateComplete are both skipped. The way points and the map centre have been handled
    // by then.
    if (!previous) {
        return;
    }
    const Config& prev = *previous;

    if (prev.fpgaVersion != config->fpgaVersion) {
        m_ctrl->raise(QStringLiteral("SettingsFpgaUpdated"));
    }
    const int zoneIdx = static_cast<int>(m_zoneRadarIdx);
    // The slot must exist in both configurations. A radar that was added or removed has no
    // counterpart to compare with and raises nothing here.
    if (zoneIdx < prev.radars.size() && zoneIdx < config->radars.size() &&
        prev.radars[zoneIdx].general.productMode != config->radars[zoneIdx].general.productMode) {
        m_ctrl->raise(QStringLiteral("SettingsProductModeUpdated"));
    }
    if (!(prev.dataPortEnable == config->dataPortEnable)) {
        emit guiEnableShowMeasurements(config->dataPortEnable.measurement, true);
        emit guiEnableShowDetections(config->dataPortEnable.detection, true);
    }
    if (!(prev.dataRecordEnable == config->dataRecordEnable)) {
        refreshMasterRecordSwitch();
    }
    if (prev.dataRecordEnable.recordingFolder != config->dataRecordEnable.recordingFolder) {
        m_ctrl->raise(QStringLiteral("RecordingFolderUpdated"));
    }
    const int headingIdx = static_cast<int>(m_headingRadarIdx);
    if (headingIdx < prev.radars.size() && headingIdx < config->radars.size() &&
        prev.radars[headingIdx].physical.headingDegree != config->radars[headingIdx].physical.headingDegree) {
        emit guiInitHeading(config->radars[headingIdx].physical.headingDegree);
    }
    if (!(prev.globalMasks == config->globalMasks)) {
        const GlobalMasksConfig& masks = config->globalMasks;
        emit guiInitClutterMaskWidth(masks.clutterMaskWidth);
        emit guiInitGlobalRcsMasks(masks.rcsMin, masks.rcsMax);
        emit guiInitGlobalAglMasks(masks.aglMaskEnable, masks.aglMin, masks.aglMax);
    }
    if (prev.display.map != config->display.map) {
        initMapType();
    }
    if (prev.display.metaDataMask != config->display.metaDataMask) {
        // Assigned directly rather than through setMetaDataMask(), so metaDataMaskChanged is not
        // emitted; the views learn the new mask from guiInitMetaDataMask.
        m_metaDataMask = static_cast<int>(config->display.metaDataMask);
        emit guiInitMetaDataMask(m_metaDataMask);
    }
    if (prev.display.trackTailSec != config->display.trackTailSec) {
        emit guiInitTrackTailDuration(config->display.trackTailSec);
    }
    if (!(prev.display.classifier == config->display.classifier)) {
        emit guiInitClassifier();
    }
    if (!(prev.display.trackFiltering == config->display.trackFiltering)) {
        // One changed filter value is enough to send the whole group again, so the views need not
        // know which one it was.
        const TrackFilterConfig& f = config->display.trackFiltering;
        emit guiInitTrackFilterConf(f.trackFilterConf);
        emit guiInitTrackFilterConfEnable(f.trackFilterConfCheck);
        emit guiInitTrackFilterAglEnable(f.trackFilterAglCheck);
        emit guiInitTrackFilterAglMin(f.trackFilterAglMin);
        emit guiInitTrackFilterAglMax(f.trackFilterAglMax);
        emit guiInitTrackFilterVelEnable(f.trackFilterVelCheck);
        emit guiInitTrackFilterVelMin(f.trackFilterVelMin);
        emit guiInitTrackFilterVelMax(f.trackFilterVelMax);
        emit guiInitTrackFilterRcsEnable(f.trackFilterRcsCheck);
        emit guiInitTrackFilterRcsMin(f.trackFilterRcsMin);
        emit guiInitTrackFilterRcsMax(f.trackFilterRcsMax);
        emit guiInitTrackFilterState(f.trackFilterStateCheck);
        m_trackFilterRadarMask = f.trackFilterRadarMask;
        emit guiInitTrackFilterRadar(f.trackFilterRadarMask);
        // Comes after the individual values, so a directly connected handler runs when those have
        // already been delivered.
        emit guiInitTrackFilters();
    }
    if (prev.application.radarMon != config->application.radarMon) {
        emit updateModeName(config->application.radarMon);
    }
    // Raised last, after the more specific events above.
    m_ctrl->raise(QStringLiteral("SettingsUpdateComplete"));
}

void GuiMgrModel::onAppClosed() {
    logStep("AppClosed");
    if (!m_inVidara) {
        // The supervisor shuts down only once every manager is initialised; a close (or a termination
        // signal) that comes earlier waits for the main state instead of being lost.
        m_closePending = true;
        // Repeated early closes set the same flag, so entering the main state leads to a single
        // reset request.
        return;
    }
    // The program is not ended here; the shut-down is requested from the system manager.
    SysMgrResetReq request;
    m_ctrl->send(request, QStringLiteral("SysMgr"), quint32(0));
}

} // namespace kelda
