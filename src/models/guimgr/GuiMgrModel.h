#pragma once

#include "common/Component.h"
#include "common/EventQueue.h"
#include "common/Timer.h"
#include "common/Timestamp.h"
#include "models/guimgr/ConfigTableModel.h"
#include "models/lifecycle/LifecycleModel.h"
#include "models/mapmodels/LabelModel.h"
#include "models/mapmodels/PolygonZoneData.h"
#include "models/mapmodels/PolygonZoneMaskModel.h"
#include "models/mapmodels/ZoneData.h"

#include <QGeoCoordinate>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace kelda {

class Config;
class ConfigMgrLoadRsp;
class GuiStatusEvents;
namespace test {
class PlaybackAccess;
}
class RadarInfo;
class RadarInfoSource;
class ZoneMaskSource;
struct PolygonCoordConfig;
struct ZoneMaskConfig;

// The back end of the main window: the data model of the GUI manager's own chart. The views reach it as
// the context property `guiMgrModel` (signals, invokables, properties); its enumerations through the
// QML type "GuiMgrModel". Its code is split by chart region: GuiMgrModel.cpp (lifecycle, main state,
// dialogs, configuration updates), GuiMgrModelLiveScan.cpp (connect/start/stop, side panel, recording
// backup, storage), GuiMgrModelToolbar.cpp (clock and alerts), GuiMgrModelDisplay.cpp (writing display
// settings back into the configuration), GuiMgrModelDisplayTab.cpp (the display tab and the map types),
// GuiMgrModelMapToken.cpp (the map service's access token), GuiMgrModelSettings.cpp (the settings window's
// staging copy and its checks), GuiMgrModelSettingsSave.cpp (the settings window's regions: save, open,
// cancel, radar programming, pages), GuiMgrModelSettingsActions.cpp (additional commands, script
// generation, GPS and sensor synchronisation, recording folder), GuiMgrModelEngineering.cpp (the engineering
// panel: label artifacts and monitor-mode serial numbers), GuiMgrModelMasksGlobal.cpp,
// GuiMgrModelMasksZone.cpp and GuiMgrModelMasksPolygon.cpp (the masks tab's three sections),
// GuiMgrModelConfigWrites.cpp (the one queue of this model's configuration writes). GUI thread only.
class GuiMgrModel : public LifecycleModel {
    Q_OBJECT
    // Enumerator names repeat across the enum classes (HEADING, max, TRACK_FILTER_AGL_MAX): QML reaches
    // those only in scoped form, so the plain enums keep their unscoped names unambiguous.
    Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")
    Q_SCXML_DATAMODEL
    Q_PROPERTY(bool engMode READ getEngMode CONSTANT)
    Q_PROPERTY(bool displayMeas READ getDisplayMeas WRITE setDisplayMeas NOTIFY dispMeasChanged)
    Q_PROPERTY(bool displayDet READ getDisplayDet WRITE setDisplayDet NOTIFY dispDetChanged)
    Q_PROPERTY(int metaDataMask READ getMetaDataMask WRITE setMetaDataMask NOTIFY metaDataMaskChanged)
    Q_PROPERTY(double logicalDpi READ getLogicalDpi CONSTANT)
    Q_PROPERTY(QString selectedLabel READ getSelectedLabel WRITE setSelectedLabel NOTIFY selectedLabelChanged)
    Q_PROPERTY(kelda::LabelModel* labelModel READ getLabelModel CONSTANT)
    Q_PROPERTY(QString appPath READ getAppDirectory CONSTANT)
    Q_PROPERTY(bool geoTiffEnable READ getGeoTiffEnable NOTIFY geoTiffEnableChanged)
    Q_PROPERTY(kelda::ConfigTableModel* configTableModel READ getConfigTableModel CONSTANT)
    Q_PROPERTY(kelda::PolygonZoneMaskModel* polygonZoneMaskModel READ getPolygonZoneMaskModel CONSTANT)
    // Written without a notification: nothing binds to it, the map reads it on each click.
    Q_PROPERTY(
        bool drawingPolygon READ getDrawingPolygon WRITE setDrawingPolygon NOTIFY drawingPolygonChanged)
    Q_PROPERTY(
        bool editingPolygon READ getEditingPolygon WRITE setEditingPolygon NOTIFY editingPolygonChanged)

public:
    static constexpr int NUM_SLOTS = 4;
    static constexpr int WAYPOINTMAX_COUNT = 4;
    static constexpr double STANDARD_DPI = 96.0;
    // How long a connect, start, stop or disconnect batch waits for its radars before it gives up on
    // those that did not answer.
    static constexpr int BATCH_TIMEOUT_MS = 30000;

    enum IndicatorStatus {
        DISCONNECTED = 0,
        CONNECTED_NORMAL = 1,
        CONNECTED_DATA_LOST = 2,
        NOT_SCANNING = 3,
        SCANNING = 4,
        FAIL = 5
    };
    Q_ENUM(IndicatorStatus)
    enum StartBtnText { START = 0, STOP = 1 };
    Q_ENUM(StartBtnText)
    enum ScanImageStatus { OFF = 0, CONNECTED = 1, ACTIVE = 2 };
    Q_ENUM(ScanImageStatus)
    enum FileDialogMode {
        OPEN = 0,
        IMPORT = 1,
        PLAYBACK_SELECT = 2,
        SAVE_AS = 3,
        GENERATE = 4,
        SCRIPT_SELECT = 5,
        RECORD_SELECT = 6
    };
    Q_ENUM(FileDialogMode)
    enum SettingsTabIndex { GLOBAL = 0, WAYPOINTS = 1, TABLEVIEW = 2, PLAYBACK = 3 };
    Q_ENUM(SettingsTabIndex)
    enum MapType { SATELLITE = 0, STREET = 1, NONE = 2 };
    Q_ENUM(MapType)
    // Scoped: several of their names recur in other enumerations of this class.
    enum class ZoneFields {
        zoneName = 0,
        type = 1,
        azMin = 2,
        azMax = 3,
        elMin = 4,
        elMax = 5,
        rangeMin = 6,
        rangeMax = 7,
        velocityMinFloat = 8,
        velocityMaxFloat = 9,
        rcsMin = 10,
        rcsMax = 11,
        max = 12
    };
    Q_ENUM(ZoneFields)
    enum ClassificationType {
        UAV = 0,
        UAV_MULTIROTOR = 1,
        UAV_FIXEDWING = 2,
        WALKER = 3,
        PLANE = 4,
        BIRD = 5,
        VEHICLE = 6,
        CLUTTER = 7,
        NUM_TRACK_CLASSES = 8
    };
    Q_ENUM(ClassificationType)
    enum AlertWindowTitle { NO_ALERT = 0, SYS_WARN = 1, SYS_ERR = 2, SYS_FAULT = 3 };
    Q_ENUM(AlertWindowTitle)
    enum MetaDataFields {
        TRACK_ID = 0,
        CONFIDENCE = 1,
        ALTITUDE = 2,
        RANGE = 3,
        RCS = 4,
        VELOCITY = 5,
        HEADING = 6,
        BEARING = 7,
        AZ = 8,
        EL = 9,
        LATITUDE = 10,
        LONGITUDE = 11,
        TOCA = 12,
        DOCA = 13,
        AGE = 14,
        PCLASS = 15,
        AGL = 16,
        NUM_FIELDS = 17
    };
    Q_ENUM(MetaDataFields)
    enum class DisplayTabConfigId {
        TRACK_TAIL_DURATION = 0,
        MAP = 1,
        RADAR_SELECT = 2,
        META_DATA_MASK = 3,
        HEADING = 4,
        MASTER_RECORD = 5,
        CLASS_DECLARATION_THRESHOLD = 6,
        CLASS_SELECTED_MASK = 7,
        TRACK_FILTER_CONF_CHECK = 8,
        TRACK_FILTER_CONF = 9,
        TRACK_FILTER_AGL_CHECK = 10,
        TRACK_FILTER_AGL_MIN = 11,
        TRACK_FILTER_AGL_MAX = 12,
        TRACK_FILTER_VEL_CHECK = 13,
        TRACK_FILTER_VEL_MIN = 14,
        TRACK_FILTER_VEL_MAX = 15,
        TRACK_FILTER_STATE_CHECK = 16,
        TRACK_FILTER_RADAR_CHECK = 17,
        TRACK_FILTER_RCS_CHECK = 18,
        TRACK_FILTER_RCS_MIN = 19,
        TRACK_FILTER_RCS_MAX = 20
    };
    Q_ENUM(DisplayTabConfigId)
    enum class SettingsConfigId {
        radarConfigPath = 0,
        fpgaVersion,
        dataPortEnableDetection,
        dataPortEnableMeasurement,
        dataPortEnableRvmap,
        dataPortEnableRvmapRadarNum,
        dataPortEnableStatus,
        dataPortEnableTrack,
        dataPortEnableCookies,
        dataPortEnableBeams,
        dataPortEnableKinematics,
        dataRecordEnableDetections,
        dataRecordEnableMeasurement,
        dataRecordEnableRecordingFolder,
        dataRecordEnableRvmap,
        dataRecordEnableStatus,
        dataRecordEnableTrack,
        dataRecordEnableCookies,
        dataRecordEnableBeams,
        dataRecordEnableKinematics,
        radarMon,
        radarSim,
        radarLabel,
        ipAddress,
        missionSet,
        productMode,
        latitude,
        longitude,
        altitudeMeter,
        headingDegree,
        pitchDegree,
        rollDegree,
        fovAzMinSearchDegree,
        fovAzMaxSearchDegree,
        fovElMinSearchDegree,
        fovElMaxSearchDegree,
        fovAzMinTrackDegree,
        fovAzMaxTrackDegree,
        fovElMinTrackDegree,
        fovElMaxTrackDegree,
        minRangeMeter,
        maxRangeMeter,
        freqChannel,
        tcmEnable,
        tcmChannel,
        vexilEnable,
        vexilMaxChannels,
        vexilChannel,
        additionalCmdsEnable,
        additionalCmds,
        waypoint1Label,
        waypoint1Latitude,
        waypoint1Longitude,
        waypoint2Label,
        waypoint2Latitude,
        waypoint2Longitude,
        waypoint3Label,
        waypoint3Latitude,
        waypoint3Longitude,
        waypoint4Label,
        waypoint4Latitude,
        waypoint4Longitude,
        max
    };
    Q_ENUM(SettingsConfigId)
    enum ConfigLimits {
        LATITUDE_MIN = -90,
        LATITUDE_MAX = 90,
        LONGITUDE_MIN = -180,
        LONGITUDE_MAX = 180,
        ALTITUDE_MIN = 0,
        ALTITUDE_ORV_MIN = -1000,
        ALTITUDE_MAX = 5000,
        ALTITUDE_ORV_MAX = 1000000,
        HEADING_MIN = 0,
        HEADING_MAX = 360,
        PITCH_MIN = -90,
        PITCH_MAX = 90,
        ROLL_MIN = -90,
        ROLL_MAX = 90,
        AZ_MIN = -60,
        AZ_MAX = 60,
        EL_MIN = -40,
        EL_MAX = 40,
        AZ_ORV_MIN = -65,
        AZ_ORV_MAX = 65,
        EL_ORV_MIN = -40,
        EL_ORV_MAX = 50,
        RANGE_MIN = 21,
        RANGE_MX_MIN = 10,
        RANGE_ORV_MIN = 100,
        RANGE_A1a_MAX = 5987,
        RANGE_B1b_MAX = 2997,
        RANGE_MX_MAX = 1200,
        RANGE_ORV_MAX = 25000,
        VELOCITY_A1a_MIN = -15,
        VELOCITY_A1a_MAX = 15,
        VELOCITY_B1b_MIN = -28,
        VELOCITY_B1b_MAX = 28,
        VELOCITY_ORV_MIN = 0,
        VELOCITY_ORV_MAX = 1000,
        RCS_MIN = -50,
        RCS_MAX = 100,
        AGL_MIN = -10000,
        GLOBAL_MASK_AGL_MAX = 10000,
        TRACK_FILTER_AGL_MAX = 100000
    };
    Q_ENUM(ConfigLimits)

    // Ends an initialisation that cannot complete, with its reason and origin.
    class InitFail : public StatusEvent {
        KELDA_NESTED_EVENT_CLASS(GuiMgrModel, InitFail)
        explicit InitFail(const QString& reason = REASON_NONE, const QString& origin = UNSPECIFIED)
            : StatusEvent(QStringLiteral("InitFail"), STATUS_FAIL, reason, origin) {}
    };

    // One display setting from the display tab, applied for radar slot 0.
    class GuiDisplayTabSettingsUpdatedInd : public Event {
        KELDA_NESTED_EVENT_CLASS(GuiMgrModel, GuiDisplayTabSettingsUpdatedInd)
        explicit GuiDisplayTabSettingsUpdatedInd(int32_t type = 0, const QVariant& value = QVariant())
            : Event(QStringLiteral("GuiDisplayTabSettingsUpdatedInd")), m_type(type), m_value(value) {}
        int32_t getType() const { return m_type; }
        const QVariant& getValue() const { return m_value; }

    private:
        int32_t m_type;
        QVariant m_value;
    };

    explicit GuiMgrModel(Controller* ctrl);
    ~GuiMgrModel() override;

    // Start-up set-up by the program's main function, before the views load. Empty folders are refused.
    void setTilesDirectory(const QString& dir);
    void setAppDirectory(const QString& dir);
    void initLogicalDpi();

    // Where the checks on a connected radar and the recording backup find a slot's radar information;
    // the radar views of the slots register here. Not owned; null removes the source.
    void setRadarInfoSource(uint32_t index, const RadarInfoSource* source);
    std::shared_ptr<RadarInfo> radarInfo(uint32_t index) const;

    // Whether the operator's Abort ends the program at once: only while every dialog shown since the
    // main state was entered came from a request held back during start-up.
    bool abortEndsAtOnce() const { return m_abortEndsAtOnce; }

    // Raises `event` on the controller's own charts; the radar settings table's buttons use it.
    void raiseEvent(Event& event);

    // Tests shorten the batch time-out and replace the wall clock (milliseconds since the epoch).
    void setBatchTimeoutMs(int ms) { m_batchTimeoutMs = ms; }
    void setClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }

    // The alert window's merge of one slot's complete alert texts, and the removal of a slot's texts.
    void mergeRadarAlerts(uint32_t radarIdx, bool fault, const QString& errors, const QString& warnings);
    void clearRadarAlerts(uint32_t radarIdx);

    bool getEngMode() const { return m_engMode; }
    bool getDisplayMeas() const { return m_displayMeas; }
    void setDisplayMeas(bool value);
    bool getDisplayDet() const { return m_displayDet; }
    void setDisplayDet(bool value);
    int getMetaDataMask() const { return m_metaDataMask; }
    void setMetaDataMask(int mask);
    double getLogicalDpi() const { return m_logicalDpi; }
    QString getSelectedLabel() const { return m_selectedLabel; }
    void setSelectedLabel(const QString& label);
    LabelModel* getLabelModel() const { return m_labelModel.get(); }
    bool getGeoTiffEnable() const;

    // The name of a label artifact: a 31-multiplier hash over the UTF-16 code units of its text.
    static uint32_t labelArtifactHash(const QString& text);

    Q_INVOKABLE QString getTilesDirectory() const { return m_tilesDirPath; }
    Q_INVOKABLE QString getAppDirectory() const { return m_appDirectory; }
    // The local tile set of the GeoTIFF map type, as a file URL.
    Q_INVOKABLE QString getGeoTiffTileSetUrl() const;
    Q_INVOKABLE QString getAppVersion() const;
    Q_INVOKABLE QString getAppPlatform() const;
    Q_INVOKABLE bool getAnyRadarIsConnected() const;
    Q_INVOKABLE bool productModeIsMiraxa() const;
    Q_INVOKABLE bool productModeIsBrenvo() const;
    Q_INVOKABLE void sendGuiRadarClicked(int index, bool state);
    Q_INVOKABLE void sendGuiMasterRecClicked(bool state);

    // Display tab (GuiMgrModelDisplayTab.cpp).
    Q_INVOKABLE void sendGuiDisplaySettingUpdated(kelda::GuiMgrModel::DisplayTabConfigId type,
                                                  QVariant value);
    Q_INVOKABLE QVariant getDisplayConfigValue(kelda::GuiMgrModel::DisplayTabConfigId type) const;
    Q_INVOKABLE void sendGuiTrackTailUpdated(QVariant value);
    Q_INVOKABLE void sendGuiHeadingUpdated(QVariant value);
    Q_INVOKABLE void headingRadarSelect(int radarIndex);
    Q_INVOKABLE void sendGuiTrackFilterConfUpdated(uint value);
    Q_INVOKABLE void sendGuiTrackFilterConfEnableUpdated(bool check);
    Q_INVOKABLE void sendGuiTrackFilterAglEnableUpdated(bool check);
    Q_INVOKABLE void sendGuiTrackFilterAglMinUpdated(double min_value);
    Q_INVOKABLE void sendGuiTrackFilterAglMaxUpdated(double max_value);
    Q_INVOKABLE void sendGuiTrackFilterVelEnableUpdated(bool check);
    Q_INVOKABLE void sendGuiTrackFilterVelMinUpdated(float min_value);
    Q_INVOKABLE void sendGuiTrackFilterVelMaxUpdated(float max_value);
    Q_INVOKABLE void sendGuiTrackFilterRcsEnableUpdated(bool check);
    Q_INVOKABLE void sendGuiTrackFilterRcsMinUpdated(float min_value);
    Q_INVOKABLE void sendGuiTrackFilterRcsMaxUpdated(float max_value);
    Q_INVOKABLE void sendGuiTrackFilterStateUpdated(bool check);
    Q_INVOKABLE void sendGuiTrackFilterRadarUpdated(int radarIdx, bool check);
    Q_INVOKABLE void sendFilterRadarSelectChanged(int radarIndex);

    // ---- Settings window (GuiMgrModelSettings.cpp, GuiMgrModelSettingsSave.cpp,
    // GuiMgrModelSettingsActions.cpp). The staging copy is what the window edits; it is empty until the
    // settings region is first entered.
    std::shared_ptr<Config> getStagingConfig() const { return m_stagingConfig; }
    bool settingsModified() const { return m_settingsModified; }
    ConfigTableModel* getConfigTableModel() const { return m_configTableModel.get(); }
    // Replaces the staging copy with a fresh copy of the live configuration, nothing unsaved, and sends
    // the views the field texts of the shown page.
    void resetStagingConfig();
    const std::array<QString, NUM_SLOTS>& addCmdsText() const { return m_addCmdsText; }
    // Tests shorten the waits for the radars' programming answers and for the sensor and GPS answers.
    void setSettingsTimeoutsMs(int programMs, int imuCollectMs, int imuResponseMs) {
        m_programTimeoutMs = programMs;
        m_imuCollectMs = imuCollectMs;
        m_imuResponseMs = imuResponseMs;
    }
    // "..." and the last 50 characters of a path longer than 50.
    static QString elidePath(const QString& path);
    // The folder a file dialog opens in for a configured path (a file's folder, or the folder itself,
    // created when missing), as a local file URL.
    static QUrl dialogFolderUrl(const QString& path);

    Q_INVOKABLE void fileSelected(QString filePath);
    Q_INVOKABLE void wpCopyClicked(int index);
    Q_INVOKABLE QString getFpgaVersion() const;
    Q_INVOKABLE void sendGuiAddCmdsTabClicked(QString prevText, int radarIndex);
    Q_INVOKABLE void sendAddCmdsSaveText(QString text);
    Q_INVOKABLE void sendAddCmdsCloneText(QString text);
    Q_INVOKABLE void sendGuiAddCmdsCloseClicked(QString text);
    // Writes one field of the staging copy from its text; a text that does not parse, or lies outside
    // what the field can hold, is refused and answers false. `radarIdx` selects the radar of the radar
    // fields; the way points carry their own number.
    Q_INVOKABLE bool settingsSetValue(kelda::GuiMgrModel::SettingsConfigId field, const QString& value,
                                      uint32_t radarIdx);
    Q_INVOKABLE bool settingsSetValue(kelda::GuiMgrModel::SettingsConfigId field, const QString& value);
    // Checks the staging copy; the names of the invalid fields are kept for the dialog text.
    Q_INVOKABLE bool validateSettings();
    const QStringList& invalidFields() const { return m_invalidFields; }
    // ---- end of the settings window

    // The decrypted access token of the Mapbox tile service, or an empty text (GuiMgrModelMapToken.cpp).
    Q_INVOKABLE QString getMapboxAccessToken() const;

    // Engineering panel (GuiMgrModelEngineering.cpp). time: the track time in ms since the epoch.
    Q_INVOKABLE void generateLabel(QVariant time, int trackID, int radarIdx, QString version);
    Q_INVOKABLE bool isLabelCandidate(const QModelIndex& index) const;
    Q_INVOKABLE bool isMonitorMode() const;
    Q_INVOKABLE QString getMonitorSerialNumber(int radarIdx) const;
    Q_INVOKABLE void setMonitorSerialNumber(int radarIdx, QString serialNumber);
    Q_INVOKABLE QString getMonitorSerialNumberTooltip(int radarIdx) const;

    // ==== Playback controls (GuiMgrModelPlayback.cpp, GuiMgrModelPlaybackBatch.cpp) ====
    static constexpr int PLAYBACK_RSP_TIMEOUT_MS = 30000;
    static constexpr int PLAYBACK_SEEK_DELAY_MS = 10;
    // Status, track, measurement, detection and kinematics; never the range-velocity map.
    static constexpr uint32_t PLAYBACK_DATA_KINDS = 31;
    // Intervals and positions come from the view as numbers of any size; out-of-range ones are refused.
    Q_INVOKABLE void sendGuiPlaybackJumpClicked(float intervalMs);
    Q_INVOKABLE void sendGuiPlaybackSliderMoved(float offsetPermil);
    Q_INVOKABLE void sendGuiPlaybackSliderDragged(float offsetPermil);
    Q_INVOKABLE void sendGuiPlaybackRadarClicked(int index, bool state);
    Q_INVOKABLE void selectPlaybackRadarFolder(int radarIndex);
    // Whether the playback tab's box of a slot is ticked; the radar views show only ticked slots.
    bool isPlaybackRadarSelected(uint32_t index) const;
    // Tests shorten the batch time-out and the seek delay.
    void setPlaybackTimes(int rspTimeoutMs, int seekDelayMs) {
        m_playbackRspTimeoutMs = rspTimeoutMs;
        m_playbackSeekDelayMs = seekDelayMs;
    }
    int64_t playbackOffset() const { return m_playbackOffset; }
    int64_t playbackDuration() const { return m_playbackDuration; }
    uint32_t playbackSpeed() const { return m_playbackSpeed; }
    const QStringList& playbackRadarFolders() const { return m_playbackRadarFolders; }
    const QString& playbackConfig() const { return m_playbackConfig; }
    // The slider's per-mille of a position; 0 for a recording without duration.
    static double playbackSliderPermil(int64_t offsetMs, int64_t durationMs);
    // The next speed factor after a fast-forward click: 1, 2, 4, 8, 16, then 1 again.
    static uint32_t nextPlaybackSpeed(uint32_t speed);
    // ==== End of playback controls ====

    // ==== Masks tab (GuiMgrModelMasksGlobal.cpp, GuiMgrModelMasksZone.cpp, GuiMgrModelMasksPolygon.cpp) ====
    // The program type that names no change.
    static constexpr int32_t PROGRAM_TYPE_NONE = 19;
    // What a polygon zone's radar programming follows.
    enum class PolygonStep { Save, Delete, Enable };
    static constexpr int32_t ZONEMASK_MAX = 32;
    static constexpr int32_t MASK_CONFIG_TIMEOUT_MS = 1000;
    // How long a radar may take to answer a mask program request.
    static constexpr int32_t MASK_RADAR_TIMEOUT_MS = 3000;
    static constexpr int32_t ZONE_REDRAW_DELAY_MS = 10;
    static constexpr int32_t POLYGON_DRAW_DELAY_MS = 200;
    // How long the configuration manager may take to answer one queued write.
    static constexpr int32_t CONFIG_WRITE_TIMEOUT_MS = 5000;

    // Where the masks tab finds a slot's zone-mask list (the slot's view). Not owned; null removes it.
    void setZoneMaskSource(uint32_t index, ZoneMaskSource* source);
    // Tests shorten the waits of the masks tab and of the configuration write queue.
    void setMaskTimeoutsMs(int configMs, int radarMs, int configWriteMs) {
        m_maskConfigTimeoutMs = configMs;
        m_maskRadarTimeoutMs = radarMs;
        m_configWriteTimeoutMs = configWriteMs;
    }

    // The names of the zone-mask fields that break the limits of a product mode and FPGA version, in the
    // order of the editor's fields; empty when all hold.
    static QStringList zoneMaskLimitErrors(ProductModeId mode, const QString& fpgaVersion,
                                           const ZoneData& zone);
    // "R" + slot number + ".M" + mask index, or an empty text for an index of 32 or more.
    static QString zoneMaskLabel(uint32_t slot, int32_t maskIndex);
    // Polygon geometry, latitude as x and longitude as y, in single precision as the corners are stored.
    static void unwrapLongitudes(QVector<PolygonCoordConfig>& pairs);
    static bool segmentsIntersect(const PolygonCoordConfig& p1, const PolygonCoordConfig& q1,
                                  const PolygonCoordConfig& p2, const PolygonCoordConfig& q2);
    static bool polygonIntersects(QVector<PolygonCoordConfig> pairs);

    PolygonZoneMaskModel* getPolygonZoneMaskModel() const { return m_polygonZoneMaskModel.get(); }
    bool getDrawingPolygon() const { return m_drawingPolygon; }
    void setDrawingPolygon(bool drawing) { m_drawingPolygon = drawing; }
    bool getEditingPolygon() const { return m_editingPolygon; }
    void setEditingPolygon(bool editing);
    uint32_t zoneRadarIdx() const { return m_zoneRadarIdx; }
    bool zoneMaskCheckBoxOn() const { return m_zoneMaskCheckBoxOn; }

    Q_INVOKABLE void sendGuiClutterMaskWidthUpdated(QVariant value);
    Q_INVOKABLE void sendGuiGlobalRcsMinUpdated(QVariant value);
    Q_INVOKABLE void sendGuiGlobalRcsMaxUpdated(QVariant value);
    Q_INVOKABLE void sendGuiGlobalAglMinUpdated(QVariant value);
    Q_INVOKABLE void sendGuiGlobalAglMaxUpdated(QVariant value);
    Q_INVOKABLE void sendGuiGlobalAglEnableUpdated(QVariant value);

    Q_INVOKABLE void zoneRadarSelect(int radarIndex);
    Q_INVOKABLE void zoneMaskSelect(int listIndex);
    Q_INVOKABLE void zoneMaskDelete(int listIndex);
    Q_INVOKABLE void zoneMaskEnable(int listIndex, bool enabled);
    Q_INVOKABLE void zoneMaskTypeChange(int listIndex, int maskType);
    Q_INVOKABLE void zoneSendData(QString name, int maskType, QString azMin, QString azMax, QString elMin,
                                  QString elMax, QString rangeMin, QString rangeMax, QString velocityMinFloat,
                                  QString velocityMaxFloat, QString rcsMin, QString rcsMax);
    Q_INVOKABLE void zoneSaveData(QString name, int maskType, QString azMin, QString azMax, QString elMin,
                                  QString elMax, QString rangeMin, QString rangeMax, QString velocityMinFloat,
                                  QString velocityMaxFloat, QString rcsMin, QString rcsMax);

    Q_INVOKABLE void polygonZoneSelect(int listIndex);
    Q_INVOKABLE void polygonZoneDelete(int listIndex);
    Q_INVOKABLE void polygonZoneEnable(int listIndex, bool enabled);
    Q_INVOKABLE void polygonZoneSave(bool saving, QString name, QString agl_m);
    Q_INVOKABLE void removeLastPolygonMarker();
    Q_INVOKABLE void doneAddingMarkers();
    Q_INVOKABLE QGeoCoordinate polygonZoneLabelPos(int listIndex) const;
    // ==== End of the masks tab ====

signals:
    // Main state, way points, dialogs.
    void updateModeName(bool mon);
    void mapCenterWp();
    void mapDisplayWp(int wpIdx, QString wpLabel, float wpLatitude, float wpLongitude);
    void mapHideWp(int wpIdx);
    void displayDialog(QString title, QString message, int buttonFlag);
    void enableEngMode();
    void geoTiffEnableChanged(bool enable);

    // Property notifications.
    void dispMeasChanged(bool newbool);
    void dispDetChanged(bool newbool);
    void metaDataMaskChanged(int mask);
    void selectedLabelChanged(QString label);

    // Live scan control and the side panel.
    void openSidebar();
    void closeSidebar();
    void displayDisconnectedMode();
    void displayConnectBtnClickedMode(bool isConnecting);
    void displayConnectErrorMode(int index);
    void radarBtnIndicator(int index, kelda::GuiMgrModel::IndicatorStatus status);
    void enableConnectBtn();
    void enableStartBtn(bool enable, kelda::GuiMgrModel::StartBtnText text);
    void resetStatusTab(QString resetString);
    void scanIndicatorOn(int index, kelda::GuiMgrModel::IndicatorStatus status);
    void scanImage(kelda::GuiMgrModel::ScanImageStatus status);
    void toolbarRadarStatusTextOn(int index, bool on);
    void openEngPanel();
    void closeEngPanel();
    void newLabelArtifact(QString label);
    void guiInitRadarButtons(QVariantList idxList);
    void guiSetMasterRecord();
    void guiEnableMasterRecord(bool enable, bool autoClear);
    void displayRecTimestamp(QString timestamp);
    void disableRecTimestamp();
    void updateStorageInfo(QString storageInfo);
    void enablePlaybackTab();
    void disablePlaybackTab();

    // Toolbar, clock and alerts.
    void updateClock(QString timeStr);
    void displayAppInfo();
    void displayAlertInfo();
    void updateAlertInfoDialog(bool openWindow, kelda::GuiMgrModel::AlertWindowTitle title, QString errors,
                               QString warnings);
    void toggleMuteAlertAudio();
    void toggleEnableAlertVisual();

    // Controls refreshed after a configuration change.
    void guiEnableShowMeasurements(bool enable, bool autoClear = true);
    void guiEnableShowDetections(bool enable, bool autoClear = true);
    void guiInitHeading(float value);
    void guiInitClutterMaskWidth(uint value);
    void guiInitGlobalRcsMasks(int minValue, int maxValue);
    void guiInitGlobalAglMasks(bool checked, int minValue, int maxValue);
    void guiInitMapType(QString value);
    void guiInitMetaDataMask(int mask);
    void guiInitTrackTailDuration(double value);
    void guiInitClassifier();
    void guiInitTrackFilterConf(uint value);
    void guiInitTrackFilterConfEnable(bool check);
    void guiInitTrackFilterAglEnable(bool check);
    void guiInitTrackFilterAglMin(double min_value);
    void guiInitTrackFilterAglMax(double max_value);
    void guiInitTrackFilterVelEnable(bool check);
    void guiInitTrackFilterVelMin(float min_value);
    void guiInitTrackFilterVelMax(float max_value);
    void guiInitTrackFilterRcsEnable(bool check);
    void guiInitTrackFilterRcsMin(float min_value);
    void guiInitTrackFilterRcsMax(float max_value);
    void guiInitTrackFilterState(bool check);
    void guiInitTrackFilterRadar(uint selected);
    void guiInitTrackFilters();

    // Display tab and map types.
    void esriSatelliteMapType();
    void esriStreetMapType();
    void mapboxSatelliteMapType();
    void mapboxStreetMapType();
    void noneMapType();
    void geoTIFFImportMapType();
    void disableAimAssist();
    void enableAimAssist();
    void headingSelectRadarIdx(int radarIdx);

    // ---- Settings window.
    void settingsDialog(QString title, QString message, int buttonFlag);
    void displaySettingsDialog(bool connected);
    void closeSettingsDialog();
    void openFileDialog(kelda::GuiMgrModel::FileDialogMode mode, QUrl folder = QUrl());
    void openFolderDialog(QUrl root = QUrl());
    void settingsReadValues(kelda::GuiMgrModel::SettingsTabIndex settingsTabIdx, QStringList newValuesList);
    void setSettingsDisconnectedState(int radarIdx);
    void setSettingsConnectedState(int radarIdx, bool isOrvel);
    void setSettingsScanningState(int radarIdx, bool isOrvel);
    void setSettingsErrorState(int radarIdx);
    void setSettingsPlaybackState(int radarIdx);
    void setSettingsPlaybackInitialize();
    void replaceWithPlaybackSettings();
    void replaceWithGlobalSettings();
    void setWpLatLong(int wpIdx, float latitude, float longitude);
    void enableIpField(bool enable);
    void enableSettingsFields(bool enable);
    void setSettingsDefaultState();
    void scriptSelected(QString filePath);
    void displayAddCmdsDialog();
    void closeAddCmdsDialog();
    void updateAddCmdsDisplay(int radarIdx, QString text);
    void updateAddCmdsToolTip(QString text);
    void settingsAddCmdsEnable();
    void settingsAddCmdsDisable();
    void settingsAddCmdsConnected();
    void setImuBtnAvail(int radarIdx);
    void setImuBtnWaiting(int radarIdx);
    void setGpsBtnAvailToughbook();
    void setGpsBtnWaitingToughbook();
    void setGpsBtnNotAvailToughbook();
    void folderSelected(QString filePath);
    // ---- end of the settings window
    // ==== Playback controls and their configuration ====
    void disablePlaybackControls();
    void clearPlaybackFields();
    void enablePlaybackControls(QStringList radarFolders, QList<bool> checkboxState, bool playbackRepeat);
    void setPlaybackSpeed(int speed);
    void setPlaybackEndTime(QString str);
    void setPlaybackCurrentTime(QString str);
    void setPlaybackSliderPos(double posPermil);
    void setPlaybackDraggedTime(QString str);
    void playbackShowPlay();
    void playbackShowPause();
    void disablePlaybackSlider();
    void enablePlaybackSlider();
    void setRepeatBtn(bool playbackRepeat);
    void playbackConfigImported(QString playbackConfig);
    void playbackConfigUseCurrent(QString playbackConfig);
    void playbackDataFolderAvailable(QString dataFolder, QStringList radarFolders);
    void playbackRadarFolderSelect(int radarIdx, QString radarFolder);
    // ==== Masks tab ====
    void globalMasksEnable();
    void globalMasksDisable();
    void zoneEditDisable(bool enableAdd);
    void zoneEditEnable();
    void zoneClearFields();
    void zoneDisable(bool allowRows, bool allowTrash);
    void zoneRadarSelDisable();
    void zoneDynamicGetData();
    void zoneSelectRadarIdx(int radarIdx);
    void zoneRadarConnection(int radarIdx, bool connected);
    void loadMaskFields(QStringList maskFields);
    void updateMaskIndex(QString mask);
    void updateMaskValues(int maxRangeMeter, int minRangeMeter);
    void addLoadMaskFields();
    void drawZoneMaskLayer(bool showLayer);
    void polygonZoneEditDisable(bool enableAdd);
    void polygonZoneEditEnable();
    void polygonZoneSaveEnable();
    void polygonZoneClearFields();
    void polygonZoneDisable();
    void updatePolygonEditFlag(bool editing);
    void polygonZoneItemsSelected(int listIndex);
    void enableMaskCreateToolTip(bool enable);
    void showPolygonMarkers(bool showMarker);
    void removeLastMarker(int markerIndex);
    void redrawPolygon();
    void editingPolygonChanged(bool newState);
    void drawingPolygonChanged(bool newState);
    // ==== End of the masks tab ====
    // ==== End of playback signals ====

protected:
    // Lifecycle and main state (GuiMgrModel.cpp).
    // A reset during playback puts the live radar configuration back before it is answered.
    void beginReset() override;
    bool isResetLoadRsp(bool succeeded) const;
    void onResetLoadDone();
    void onResetLoadFailed();
    void holdDialogReq();
    void enterVidara();
    void exitVidara();
    void showDialogReq();
    void onConfigUpdateInd();
    void onAppClosed();

    // Live scan control (GuiMgrModelLiveScan.cpp).
    void enterLiveTab();
    void exitLiveTab();
    void onStorageInfoTimeout();
    bool isStorageInfoTimeoutCurrent() const;
    bool isConnectBatchTimeoutCurrent() const;
    bool isScanBatchTimeoutCurrent() const;
    void onRecordingFolderUpdated();
    void onRadarClicked();
    void onMasterRecClicked();
    void onConnectError();
    bool anyRadarSelected() const;
    void enterBtnDisconnected();
    void exitBtnDisconnected();
    void enterBtnDisconnecting();
    void enterBtnConnected();
    void enterBtnStarted();
    void exitBtnStarted();
    void sendConnectRequests();
    void sendDisconnectRequests();
    void sendStartRequests();
    void sendStopRequests();
    void onDisconnectedWhileDisconnecting();
    void onDisconnectedWhileConnected();
    void onRadarConnected();
    void onConnRecovered();
    void onScanErrorWhileConnected();
    void onDataLost();
    void onScanStarted();
    void onScanErrorWhileStarting();
    void onScanStopped();
    void onLateScanStarted();
    void onLateScanStopped();
    void onAllStopped();
    void onBackupRsp();
    void onConnectTimeout();
    void onDisconnectTimeout();
    void onStartTimeout();
    void onStopTimeout();
    void logEventName(const char* eventName);
    void enterSidebarOpened();
    void enterSidebarClosed();
    void enterEngPanelOpened();
    void enterEngPanelClosed();

    // Toolbar (GuiMgrModelToolbar.cpp).
    void enterToolbar();
    void exitToolbar();
    bool isTimeOfDayTimeoutCurrent() const;
    void onClockTick();
    void onCurrTimeEnable();
    void onCurrTimeDisable();
    void onShowTimeReq();
    void onAlertUpdateInd();

    // Display tab (GuiMgrModelDisplayTab.cpp).
    void enterDisplayTab();
    void onMapSelected();
    void onHeadingRadarSel();
    void onHeadingUpdate();
    void onTrackTailUpdate();
    void onMetaDataMaskChanged();
    void onTrackFilterUpdate();
    void onDisplayTabSetting();
    void onClearCache();

private:
    enum class Batch { Connect, Disconnect, Start, Stop };

    // GuiMgrModel.cpp
    void showWayPoints();
    void initEngMode();
    bool testFolderWritable(const QString& folder) const;
    void resetRecordingFolder();
    void initMapType();
    void sendDialogToSelf(const QString& title, const QString& message, int buttonFlag);

    // GuiMgrModelLiveScan.cpp
    template <typename T> bool decodeSlot(T& event);
    void refreshStorageInfo();
    void refreshMasterRecordSwitch();
    void setConnectionStatus(uint32_t index, IndicatorStatus status);
    void setScanStatus(uint32_t index, IndicatorStatus status, bool connected);
    int countScanning() const;
    bool isConnected(uint32_t index) const;
    std::set<uint32_t>& pendingSet(Batch batch);
    void sendRequests(Batch batch);
    void answered(Batch batch, uint32_t index);
    void giveUpBatch(Batch batch);
    void raiseBatchDone(Batch batch);
    void checkConnectedRadar(uint32_t index);
    void checkFrequencyChannels();
    bool recordingEnabled() const;
    void backupRecording();

    // GuiMgrModelToolbar.cpp
    void emitAlerts(bool openWindow);

    // GuiMgrModelDisplay.cpp: the one writer of display settings into the configuration.
    void applyDisplaySetting(DisplayTabConfigId type, const QVariant& value, uint32_t slot);

    // GuiMgrModelMapToken.cpp: both credential files are read anew on every call.
    bool readMapAccessTokenFile(unsigned char* buffer, size_t capacity, size_t& count) const;
    bool decryptMapAccessToken(QString& token) const;

    // GuiMgrModelEngineering.cpp
    QString labelSourceSystemId(uint32_t radarIdx) const;
    QString labelArtifactText(qint64 trackTime, int trackID, uint32_t radarIdx, const QString& version) const;
    bool writeLabelArtifact(const QString& name, const QByteArray& bytes) const;

    EventQueue m_dialogReqQueue;
    Timer m_timeOfDayTimer;
    Timer m_storageInfoTimer;
    Timer m_connectBatchTimer;
    Timer m_scanBatchTimer;

    QString m_tilesDirPath;
    QString m_appDirectory;
    double m_logicalDpi = STANDARD_DPI;
    bool m_engMode = false;
    bool m_displayMeas = false;
    bool m_displayDet = false;
    int m_metaDataMask = 0;
    QString m_selectedLabel;
    std::unique_ptr<LabelModel> m_labelModel;
    // Typed in monitor mode; they live only here and name the radar in label artifacts.
    std::array<QString, NUM_SLOTS> m_monitorSerialNumbers;
    double m_mapCenterLat = 0.0;
    double m_mapCenterLon = 0.0;
    bool m_mapCenterValid = false;
    uint32_t m_zoneRadarIdx = 0;
    uint32_t m_headingRadarIdx = 0;
    uint32_t m_trackFilterRadarMask = 0;

    // Dialogs: how many held start-up requests are still to be shown, and whether Abort ends at once.
    size_t m_heldDialogsToShow = 0;
    bool m_abortEndsAtOnce = false;
    bool m_inVidara = false;
    bool m_closePending = false;

    std::array<bool, NUM_SLOTS> m_radarChkBoxState{};
    std::array<IndicatorStatus, NUM_SLOTS> m_radarConnectionStatus;
    std::array<IndicatorStatus, NUM_SLOTS> m_radarScanStatus;
    std::set<uint32_t> m_pendingConnect;
    std::set<uint32_t> m_pendingDisconnect;
    std::set<uint32_t> m_pendingStart;
    std::set<uint32_t> m_pendingStop;
    std::vector<int> m_freqChannels;
    std::array<const RadarInfoSource*, NUM_SLOTS> m_radarInfoSources{};
    int m_batchTimeoutMs = BATCH_TIMEOUT_MS;

    std::array<QString, NUM_SLOTS> m_radarErrors;
    std::array<QString, NUM_SLOTS> m_radarWarnings;
    std::array<bool, NUM_SLOTS> m_radarFaults{};
    uint32_t m_backupSeq = 0;
    bool m_backupPending = false;
    bool m_alertActive = true;
    Timestamp m_lastClockTime;
    std::function<int64_t()> m_clock;

    std::unique_ptr<ConfigTableModel> m_configTableModel;

    // The settings window's, playback's and masks tab's own callbacks, helpers and state, a file each,
    // in the order of their members. moc needs nothing from them.
#ifndef Q_MOC_RUN
#include "models/guimgr/GuiMgrModelSettings.inc"

#include "models/guimgr/GuiMgrModelPlayback.inc"

#include "models/guimgr/GuiMgrModelMasks.inc"
#endif
};

} // namespace kelda
