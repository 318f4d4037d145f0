// The settings window's staging copy: field writes from the views' texts and the checks before a save.

#include "common/Log.h"
#include "config/Config.h"
#include "models/guimgr/GuiMgrModel.h"

#include <cmath>
#include <limits>

namespace kelda {

namespace {

using Id = GuiMgrModel::SettingsConfigId;

// Whole text as a decimal integer that fits [low, high]; anything else is refused rather than narrowed.
bool parseInt(const QString& text, int64_t low, int64_t high, int64_t& out) {
    // Base 10 is fixed, so "010" is ten and "0x10" is refused. Text too large for 64 bits also
    // clears ok, and out is written only on success.
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok, 10);
    if (!ok || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

// The C locale whatever the operator's: a comma decimal is refused, never read as another number.
bool parseReal(const QString& text, float& out) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // Infinity, NaN and values beyond the float range are refused before the cast, which is
    // undefined for a finite number that float cannot hold: 1e39 fails here.
    if (!ok || !std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) {
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

// Any non-zero integer means true, so "2" sets the flag, while a word such as "true" is refused.
// Reads back the "1" and "0" that readSettingsValues writes.
bool parseFlag(const QString& text, bool& out) {
    int64_t value = 0;
    if (!parseInt(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), value)) {
        return false;
    }
    out = value != 0;
    return true;
}

// The tolerance is absolute. Neighbouring floats near 45 lie about 0.0000038 apart, so any change
// there counts; for values below 16 a single float step is ignored.
bool realDiffers(float a, float b) {
    return std::fabs(static_cast<double>(a) - static_cast<double>(b)) > 1e-6;
}

// Stores a parsed value and tells whether it differs from the live one.
template <typename T> bool store(T& staged, const T& live, T value) {
    // Written even when equal to the live value, since the staging copy may hold an earlier edit
    // that this one takes back.
    staged = value;
    return staged != live;
}

// Filled by position in limitsOf. All members are int, so a changed order would still compile and
// silently swap limits. The step applies to the angles; validateSettings passes 1 for ranges.
struct Limits {
    int azMin, azMax, elMin, elMax, step, rangeMin, rangeMax;
};

// The FPGA version matters only in the default branch, where it picks the upper range limit; the
// other two modes ignore it.
Limits limitsOf(ProductModeId mode, const QString& fpga) {
    switch (mode) {
    case ProductModeId::BRENVO:
        return {GuiMgrModel::AZ_ORV_MIN,
                GuiMgrModel::AZ_ORV_MAX,
                GuiMgrModel::EL_ORV_MIN,
                GuiMgrModel::EL_ORV_MAX,
                1,
                GuiMgrModel::RANGE_ORV_MIN,
                GuiMgrModel::RANGE_ORV_MAX};
    case ProductModeId::MIRAXA:
        return {
            GuiMgrModel::AZ_MIN,       GuiMgrModel::AZ_MAX,      GuiMgrModel::EL_MIN, GuiMgrModel::EL_MAX, 2,
            GuiMgrModel::RANGE_MX_MIN, GuiMgrModel::RANGE_MX_MAX};
    default:
        // The comparison is exact and case-sensitive: every text other than "A1a", an empty one
        // included, gets the B1b limit.
        return {GuiMgrModel::AZ_MIN,
                GuiMgrModel::AZ_MAX,
                GuiMgrModel::EL_MIN,
                GuiMgrModel::EL_MAX,
                2,
                GuiMgrModel::RANGE_MIN,
                fpga == QLatin1String("A1a") ? GuiMgrModel::RANGE_A1a_MAX : GuiMgrModel::RANGE_B1b_MAX};
    }
}

} // namespace

// Throws away unsaved field edits and starts again from the live configuration. Two copies are
// made: a constant one of the starting point and, from that, the one the setters write to.
void GuiMgrModel::resetStagingConfig() {
    m_settingsModified = false;
    m_stagingBase = std::make_shared<const Config>(*Config::getInstance());
    // A fresh object: an update request still in flight keeps the copy it was given.
    m_stagingConfig = std::make_shared<Config>(*m_stagingBase);
    // Texts edited in the open additional-commands window are the operator's: they stay.
    if (!m_addCmdsModified) {
        // The reloaded texts are sent to the additional-commands window only if it is open, and
        // then only the text of its current tab.
        loadAddCmdsText();
        if (m_addCmdsOpen) {
            emit updateAddCmdsDisplay(m_addCmdsTabIdx, m_addCmdsText[static_cast<size_t>(m_addCmdsTabIdx)]);
        }
    }
    // Must follow the new staging copy, because both the texts and the table are to show the fresh
    // values and not the dropped edits.
    readSettingsValues();
    m_configTableModel->refresh();
}

// Rewrites only the entries of the open tab, plus the configuration path. Entries of other tabs
// keep their last texts until their tab is read, yet the whole list goes out with the signal.
void GuiMgrModel::readSettingsValues() {
    if (!m_stagingConfig) {
        return;
    }
    const Config& cfg = *m_stagingConfig;
    // Grows the list to one entry per id, so that put and the waypoint loop can index it directly.
    // Once it is full, the loop does nothing.
    while (m_settingsValues.size() < static_cast<int>(Id::max)) {
        m_settingsValues << QString();
    }
    auto put = [this](Id id, const QString& text) { m_settingsValues[static_cast<int>(id)] = text; };
    auto flag = [](bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); };
    put(Id::radarConfigPath, cfg.application.radarConfigPath);
    switch (m_settingsTabIdx) {
    case GLOBAL: {
        put(Id::fpgaVersion, cfg.fpgaVersion);
        const DataStreamFlags& port = cfg.dataPortEnable;
        put(Id::dataPortEnableDetection, flag(port.detection));
        put(Id::dataPortEnableMeasurement, flag(port.measurement));
        put(Id::dataPortEnableRvmap, flag(port.rvmap));
        // The int8_t is promoted to int in this call, so it comes out as digits and not as a
        // character.
        put(Id::dataPortEnableRvmapRadarNum, QString::number(cfg.dataPortEnable.rvmapRadarNum));
        put(Id::dataPortEnableStatus, flag(port.status));
        put(Id::dataPortEnableTrack, flag(port.track));
        put(Id::dataPortEnableCookies, flag(port.cookies));
        put(Id::dataPortEnableBeams, flag(port.beams));
        put(Id::dataPortEnableKinematics, flag(port.kinematics));
        const DataStreamFlags& rec = cfg.dataRecordEnable;
        put(Id::dataRecordEnableDetections, flag(rec.detection));
        put(Id::dataRecordEnableMeasurement, flag(rec.measurement));
        put(Id::dataRecordEnableRecordingFolder, cfg.dataRecordEnable.recordingFolder);
        put(Id::dataRecordEnableRvmap, flag(rec.rvmap));
        put(Id::dataRecordEnableStatus, flag(rec.status));
        put(Id::dataRecordEnableTrack, flag(rec.track));
        put(Id::dataRecordEnableCookies, flag(rec.cookies));
        put(Id::dataRecordEnableBeams, flag(rec.beams));
        put(Id::dataRecordEnableKinematics, flag(rec.kinematics));
        put(Id::radarMon, flag(cfg.application.radarMon));
        put(Id::radarSim, flag(cfg.application.radarSim));
        break;
    }
    case WAYPOINTS:
        // Stops at the shorter of the two counts; texts of waypoints that the configuration lacks
        // are left as they were.
        for (int n = 0; n < WAYPOINTMAX_COUNT && n < cfg.wayPoints.size(); ++n) {
            const WayPointConfig& wp = cfg.wayPoints[n];
            // Each waypoint takes three consecutive ids: label, latitude, longitude. For n = 2 the
            // first is waypoint1Label + 6. settingsSetValue undoes the same layout, so the enum
            // order must hold for both.
            const int first = static_cast<int>(Id::waypoint1Label) + 3 * n;
            m_settingsValues[first] = wp.label;
            // The C locale, so that the text typed back reads as the same number.
            m_settingsValues[first + 1] = QString::number(wp.latitude, 'f', 6);
            m_settingsValues[first + 2] = QString::number(wp.longitude, 'f', 6);
        }
        break;
    case TABLEVIEW:
        m_configTableModel->refresh();
        break;
    case PLAYBACK:
        break;
    }
    emit settingsReadValues(m_settingsTabIdx, m_settingsValues);
}

// For fields that belong to no radar. NUM_SLOTS stands in as the index, which setRadarField
// refuses as long as the copy holds no more than NUM_SLOTS radars.
bool GuiMgrModel::settingsSetValue(SettingsConfigId field, const QString& value) {
    return settingsSetValue(field, value, NUM_SLOTS);
}

// True means that the text was accepted, not that anything changed; a change shows in
// m_settingsModified. A refused text leaves the staged field and that flag untouched.
bool GuiMgrModel::settingsSetValue(SettingsConfigId field, const QString& value, uint32_t radarIdx) {
    if (!m_stagingConfig) {
        return false;
    }
    Config& staged = *m_stagingConfig;
    const Config& live = *Config::getInstance();
    const int id = static_cast<int>(field);
    // Relies on the radar ids being one unbroken run in the enum: an id placed between these two
    // is sent to setRadarField and needs a case there.
    if (id >= static_cast<int>(Id::radarLabel) && id <= static_cast<int>(Id::additionalCmdsEnable)) {
        return setRadarField(field, value, radarIdx);
    }
    bool differs = false;
    bool flag = false;
    int64_t number = 0;
    float real = 0.0f;
    switch (field) {
    case Id::fpgaVersion:
        differs = store(staged.fpgaVersion, live.fpgaVersion, value);
        break;
    case Id::dataPortEnableRvmapRadarNum:
        // The limits are those of int8_t, so the cast below cannot change the number: "127" is
        // stored, "128" refused.
        if (!parseInt(value, INT8_MIN, INT8_MAX, number)) {
            return false;
        }
        differs = store<int8_t>(staged.dataPortEnable.rvmapRadarNum, live.dataPortEnable.rvmapRadarNum,
                                static_cast<int8_t>(number));
        break;
    case Id::dataRecordEnableRecordingFolder:
        differs =
            store(staged.dataRecordEnable.recordingFolder, live.dataRecordEnable.recordingFolder, value);
        break;
    case Id::waypoint1Label:
    case Id::waypoint2Label:
    case Id::waypoint3Label:
    case Id::waypoint4Label:
    case Id::waypoint1Latitude:
    case Id::waypoint2Latitude:
    case Id::waypoint3Latitude:
    case Id::waypoint4Latitude:
    case Id::waypoint1Longitude:
    case Id::waypoint2Longitude:
    case Id::waypoint3Longitude:
    case Id::waypoint4Longitude: {
        // waypoint3Longitude has offset 8: 8 / 3 gives waypoint index 2, and 8 % 3 = 2 selects the
        // longitude. Remainder 0 is the label and 1 the latitude.
        const int offset = id - static_cast<int>(Id::waypoint1Label);
        const int wp = offset / 3;
        // Waypoints are not created here; an index past the staged list is refused.
        if (wp >= staged.wayPoints.size()) {
            return false;
        }
        WayPointConfig& stagedWp = staged.wayPoints[wp];
        // The live list may be shorter than the staged one. A missing waypoint is compared with a
        // default one, so filling in a new entry counts as a change.
        const WayPointConfig liveWp = wp < live.wayPoints.size() ? live.wayPoints[wp] : WayPointConfig();
        if (offset % 3 == 0) {
            differs = store(stagedWp.label, liveWp.label, value);
            break;
        }
        if (!parseReal(value, real)) {
            return false;
        }
        float& target = offset % 3 == 1 ? stagedWp.latitude : stagedWp.longitude;
        // Stored directly instead of through store, because reals are compared with a tolerance
        // and not with !=.
        target = real;
        differs = realDiffers(real, offset % 3 == 1 ? liveWp.latitude : liveWp.longitude);
        break;
    }
    default: {
        // Both pointers stay null unless a branch below recognises the id, and a null pointer
        // makes the method refuse the field.
        bool* stagedFlag = nullptr;
        const bool* liveFlag = nullptr;
        auto streams = [&](DataStreamFlags& s, const DataStreamFlags& l, int offset) {
            // Indexed by the distance from the first id of the port list, so its order must follow
            // the enum. The null keeps the later entries in place: status is at offset 4 because
            // the radar number occupies 3.
            static constexpr bool DataStreamFlags::*ORDER[] = {
                &DataStreamFlags::detection,
                &DataStreamFlags::measurement,
                &DataStreamFlags::rvmap,
                nullptr, // the radar number of the map, not a flag
                &DataStreamFlags::status,
                &DataStreamFlags::track,
                &DataStreamFlags::cookies,
                &DataStreamFlags::beams,
                &DataStreamFlags::kinematics};
            if (offset >= 0 && offset < 9 && ORDER[offset]) {
                stagedFlag = &(s.*ORDER[offset]);
                liveFlag = &(l.*ORDER[offset]);
            }
        };
        if (id >= static_cast<int>(Id::dataPortEnableDetection) &&
            id <= static_cast<int>(Id::dataPortEnableKinematics)) {
            streams(staged.dataPortEnable, live.dataPortEnable,
                    id - static_cast<int>(Id::dataPortEnableDetection));
        } else if (id >= static_cast<int>(Id::dataRecordEnableDetections) &&
                   id <= static_cast<int>(Id::dataRecordEnableKinematics)) {
            // The record list has the recording folder one place before the port list's map radar
            // number: detection, measurement, folder, rvmap.
            static constexpr int TO_PORT_ORDER[] = {0, 1, 3, 2, 4, 5, 6, 7, 8};
            // Record offset 3, the map flag, becomes 2 and finds rvmap. Offset 2, the folder,
            // becomes 3 and would meet the null entry, but the folder has its own case above.
            streams(staged.dataRecordEnable, live.dataRecordEnable,
                    TO_PORT_ORDER[id - static_cast<int>(Id::dataRecordEnableDetections)]);
        } else if (field == Id::radarMon) {
            stagedFlag = &staged.application.radarMon;
            liveFlag = &live.application.radarMon;
        } else if (field == Id::radarSim) {
            stagedFlag = &staged.application.radarSim;
            liveFlag = &live.application.radarSim;
        }
        if (!stagedFlag || !parseFlag(value, flag)) {
            return false;
        }
        differs = store(*stagedFlag, *liveFlag, flag);
        break;
    }
    }
    // Only ever switched on here: typing the live value back does not clear it, since other fields
    // may still differ. resetStagingConfig clears it.
    m_settingsModified = m_settingsModified || differs;
    return true;
}

// The small helpers below parse the text, write the staged field and set differs, in that order,
// so a refused text returns before anything is written.
bool GuiMgrModel::setRadarField(SettingsConfigId field, const QString& value, uint32_t radarIdx) {
    Config& staged = *m_stagingConfig;
    // Compared as unsigned before the cast to int, so a huge index cannot turn negative and slip
    // through.
    if (radarIdx >= static_cast<uint32_t>(staged.radars.size())) {
        return false;
    }
    RadarConfig& radar = staged.radars[static_cast<int>(radarIdx)];
    const Config& live = *Config::getInstance();
    // A radar that exists only in the staging copy is compared with a default RadarConfig, so
    // settings that depart from the defaults count as changes.
    const RadarConfig liveRadar = radarIdx < static_cast<uint32_t>(live.radars.size())
                                      ? live.radars[static_cast<int>(radarIdx)]
                                      : RadarConfig();

    bool differs = false;
    int64_t number = 0;
    float real = 0.0f;
    bool flag = false;
    // The limits apply to the typed number and add is put on afterwards, so a caller must pick
    // them so that high + add still fits int8_t.
    auto int8Field = [&](int8_t& target, int8_t liveValue, int64_t low, int64_t high, int64_t add) {
        if (!parseInt(value, low, high, number)) {
            return false;
        }
        differs = store<int8_t>(target, liveValue, static_cast<int8_t>(number + add));
        return true;
    };
    // The limits are only those of the type. Whether an angle or range makes sense is judged later
    // by validateSettings, so half-finished edits can be staged.
    auto intField = [&](int32_t& target, int32_t liveValue) {
        if (!parseInt(value, INT32_MIN, INT32_MAX, number)) {
            return false;
        }
        differs = store<int32_t>(target, liveValue, static_cast<int32_t>(number));
        return true;
    };
    auto realField = [&](float& target, float liveValue) {
        if (!parseReal(value, real)) {
            return false;
        }
        target = real;
        differs = realDiffers(real, liveValue);
        return true;
    };
    auto flagField = [&](bool& target, bool liveValue) {
        if (!parseFlag(value, flag)) {
            return false;
        }
        differs = store(target, liveValue, flag);
        return true;
    };

    bool ok = true;
    switch (field) {
    case Id::radarLabel:
        differs = store(radar.general.label, liveRadar.general.label, value);
        break;
    case Id::ipAddress:
        differs = store(radar.general.ipAddress, liveRadar.general.ipAddress, value);
        break;
    case Id::missionSet: {
        if (!parseInt(value, INT8_MIN, INT8_MAX, number)) {
            return false;
        }
        // Compared with the staged mode, not the live one: sending the same mode again must not
        // reset fields of view that the operator has edited since.
        if (number != radar.general.operationMode) {
            differs = true;
            // Written before resetFieldsOfView, which reads the new mode to choose the upper
            // search elevation.
            radar.general.operationMode = static_cast<int8_t>(number);
            resetFieldsOfView(radarIdx);
            readSettingsValues();
        }
        break;
    }
    case Id::productMode:
        if (!parseInt(value, 0, 2, number)) {
            return false;
        }
        {
            // Taken before the switch because applyProductMode also changes channel, fields of
            // view and operation mode. Comparing with it catches those side effects even when the
            // product mode itself equals the live one.
            const RadarConfig before = radar;
            differs = store(radar.general.productMode, liveRadar.general.productMode,
                            toProductModeId(static_cast<int>(number)));
            // Needs the new product mode already stored. It runs even if the mode is unchanged,
            // and so sets the upper search elevation again.
            applyProductMode(radarIdx);
            differs = differs || !(before.fov == radar.fov) || !(before.channel == radar.channel) ||
                      before.general.operationMode != radar.general.operationMode;
            break;
        }
    case Id::latitude:
        ok = realField(radar.physical.latitude, liveRadar.physical.latitude);
        break;
    case Id::longitude:
        ok = realField(radar.physical.longitude, liveRadar.physical.longitude);
        break;
    case Id::altitudeMeter:
        ok = realField(radar.physical.altitudeMeter, liveRadar.physical.altitudeMeter);
        break;
    case Id::headingDegree:
        ok = realField(radar.physical.headingDegree, liveRadar.physical.headingDegree);
        break;
    case Id::pitchDegree:
        ok = realField(radar.physical.pitchDegree, liveRadar.physical.pitchDegree);
        break;
    case Id::rollDegree:
        ok = realField(radar.physical.rollDegree, liveRadar.physical.rollDegree);
        break;
    case Id::fovAzMinSearchDegree:
        ok = intField(radar.fov.fovAzMinSearchDegree, liveRadar.fov.fovAzMinSearchDegree);
        break;
    case Id::fovAzMaxSearchDegree:
        ok = intField(radar.fov.fovAzMaxSearchDegree, liveRadar.fov.fovAzMaxSearchDegree);
        break;
    case Id::fovElMinSearchDegree:
        ok = intField(radar.fov.fovElMinSearchDegree, liveRadar.fov.fovElMinSearchDegree);
        break;
    case Id::fovElMaxSearchDegree:
        ok = intField(radar.fov.fovElMaxSearchDegree, liveRadar.fov.fovElMaxSearchDegree);
        break;
    case Id::fovAzMinTrackDegree:
        ok = intField(radar.fov.fovAzMinTrackDegree, liveRadar.fov.fovAzMinTrackDegree);
        break;
    case Id::fovAzMaxTrackDegree:
        ok = intField(radar.fov.fovAzMaxTrackDegree, liveRadar.fov.fovAzMaxTrackDegree);
        break;
    case Id::fovElMinTrackDegree:
        ok = intField(radar.fov.fovElMinTrackDegree, liveRadar.fov.fovElMinTrackDegree);
        break;
    case Id::fovElMaxTrackDegree:
        ok = intField(radar.fov.fovElMaxTrackDegree, liveRadar.fov.fovElMaxTrackDegree);
        break;
    case Id::minRangeMeter:
        ok = intField(radar.fov.minRangeMeter, liveRadar.fov.minRangeMeter);
        break;
    case Id::maxRangeMeter:
        ok = intField(radar.fov.maxRangeMeter, liveRadar.fov.maxRangeMeter);
        break;
    case Id::freqChannel:
        ok = int8Field(radar.channel.freqChannel, liveRadar.channel.freqChannel, INT8_MIN, INT8_MAX, 0);
        break;
    case Id::tcmEnable:
        ok = flagField(radar.channel.tcmEnable, liveRadar.channel.tcmEnable);
        break;
    case Id::tcmChannel:
        ok = int8Field(radar.channel.tcmChannel, liveRadar.channel.tcmChannel, INT8_MIN, INT8_MAX, 0);
        break;
    case Id::vexilEnable:
        ok = flagField(radar.channel.vexilEnable, liveRadar.channel.vexilEnable);
        break;
    case Id::vexilMaxChannels:
        // Stored as the typed number plus 2: "0" becomes 2. The upper limit is lowered by the same
        // 2, so the largest accepted text, "125", becomes 127 and still fits int8_t.
        ok = int8Field(radar.channel.vexilMaxChannels, liveRadar.channel.vexilMaxChannels, INT8_MIN,
                       INT8_MAX - 2, 2);
        break;
    case Id::vexilChannel:
        ok = int8Field(radar.channel.vexilChannel, liveRadar.channel.vexilChannel, INT8_MIN, INT8_MAX, 0);
        break;
    case Id::additionalCmdsEnable:
        ok = flagField(radar.general.additionalCmdsEnable, liveRadar.general.additionalCmdsEnable);
        break;
    default:
        return false;
    }
    // The helpers refuse before writing, so leaving here keeps both the staged radar and the
    // modified flag as they were.
    if (!ok) {
        return false;
    }
    m_settingsModified = m_settingsModified || differs;
    return true;
}

// Sets all eight angles to fixed values, dropping the operator's own; the ranges stay. The index
// must be valid, as setRadarField has checked.
void GuiMgrModel::resetFieldsOfView(uint32_t radarIdx) {
    RadarConfig& radar = m_stagingConfig->radars[static_cast<int>(radarIdx)];
    radar.fov.fovAzMinSearchDegree = -60;
    radar.fov.fovAzMaxSearchDegree = 60;
    radar.fov.fovElMinSearchDegree = -24;
    radar.fov.fovElMaxSearchDegree = 40;
    radar.fov.fovAzMinTrackDegree = -60;
    radar.fov.fovAzMaxTrackDegree = 60;
    radar.fov.fovElMinTrackDegree = -40;
    radar.fov.fovElMaxTrackDegree = 40;
    // The mode that narrows the upper search elevation has a different number per product: 3 for
    // Brenvo, 0 for the others. In that mode the 40 set above becomes 12.
    const int ground = radar.general.productMode == ProductModeId::BRENVO ? 3 : 0;
    if (radar.general.operationMode == ground) {
        radar.fov.fovElMaxSearchDegree = 12;
    }
}

// Works in a fixed order: first channel and operation mode are made valid for the product, then
// the upper search elevation follows from that mode, and last every limit is applied.
void GuiMgrModel::applyProductMode(uint32_t radarIdx) {
    RadarConfig& radar = m_stagingConfig->radars[static_cast<int>(radarIdx)];
    const bool brenvo = radar.general.productMode == ProductModeId::BRENVO;
    if (brenvo) {
        radar.channel.freqChannel = 12;
        radar.fov.minRangeMeter = RANGE_ORV_MIN;
        // Must come before the elevation is chosen: a mode of 5 becomes 0 and gives 40, not the 12
        // of mode 3.
        if (radar.general.operationMode > 3) {
            radar.general.operationMode = 0;
        }
        radar.fov.fovElMaxSearchDegree = radar.general.operationMode == 3 ? 12 : 40;
    } else {
        // Leaving Brenvo with channel 12 and mode 3 ends at channel 0 and mode 0, and the upper
        // search elevation is then 12 because mode 0 is the narrow one here.
        if (radar.channel.freqChannel > 2) {
            radar.channel.freqChannel = 0;
        }
        if (radar.general.operationMode > 2) {
            radar.general.operationMode = 0;
        }
        radar.fov.fovElMaxSearchDegree = radar.general.operationMode == 0 ? 12 : 40;
    }
    const Limits lim = limitsOf(radar.general.productMode, Config::getInstance()->fpgaVersion);
    RadarFovConfig& fov = radar.fov;
    // Values inside the limits are left alone and are not rounded to the step. After a change to a
    // mode with step 2, an odd angle therefore stays and validateSettings reports it.
    for (int32_t* az : {&fov.fovAzMinSearchDegree, &fov.fovAzMaxSearchDegree, &fov.fovAzMinTrackDegree,
                        &fov.fovAzMaxTrackDegree}) {
        *az = qBound(lim.azMin, *az, lim.azMax);
    }
    for (int32_t* el : {&fov.fovElMinSearchDegree, &fov.fovElMaxSearchDegree, &fov.fovElMinTrackDegree,
                        &fov.fovElMaxTrackDegree}) {
        *el = qBound(lim.elMin, *el, lim.elMax);
    }
    // A minimum that was not above its maximum stays so, because both are held to the same two
    // bounds.
    for (int32_t* range : {&fov.minRangeMeter, &fov.maxRangeMeter}) {
        *range = qBound(lim.rangeMin, *range, lim.rangeMax);
    }
}

// Only reads the staging copy and gathers every failing field in m_invalidFields instead of
// stopping at the first. Without a staging copy there is nothing to check and the result is true.
bool GuiMgrModel::validateSettings() {
    m_invalidFields.clear();
    if (!m_stagingConfig) {
        return true;
    }
    const Config& cfg = *m_stagingConfig;
    for (int n = 0; n < cfg.radars.size(); ++n) {
        const RadarConfig& radar = cfg.radars[n];
        // Radars and waypoints are counted from 1 in the messages, from 0 in the lists.
        const QString prefix = QStringLiteral("Radar %1").arg(n + 1);
        auto fail = [&](const char* suffix) { m_invalidFields << prefix + QString::fromUtf8(suffix); };
        // Both ends are allowed. A NaN would fail both comparisons and be reported as outside.
        auto inside = [](double v, double low, double high) { return v >= low && v <= high; };
        const bool brenvo = radar.general.productMode == ProductModeId::BRENVO;
        const RadarPhysicalConfig& p = radar.physical;
        if (!inside(p.latitude, LATITUDE_MIN, LATITUDE_MAX)) {
            fail(": Latitude");
        }
        if (!inside(p.longitude, LONGITUDE_MIN, LONGITUDE_MAX)) {
            fail(": Longitude");
        }
        // Altitude is the one physical limit that depends on the product; the others are shared.
        if (!(brenvo ? inside(p.altitudeMeter, ALTITUDE_ORV_MIN, ALTITUDE_ORV_MAX)
                     : inside(p.altitudeMeter, ALTITUDE_MIN, ALTITUDE_MAX))) {
            fail(": Altitude");
        }
        if (!inside(p.headingDegree, HEADING_MIN, HEADING_MAX)) {
            fail(": Heading");
        }
        if (!inside(p.pitchDegree, PITCH_MIN, PITCH_MAX)) {
            fail(": Pitch");
        }
        if (!inside(p.rollDegree, ROLL_MIN, ROLL_MAX)) {
            fail(": Roll");
        }
        // The staging FPGA version: the operator may be changing it in the same edit.
        const Limits lim = limitsOf(radar.general.productMode, cfg.fpgaVersion);
        const RadarFovConfig& f = radar.fov;
        auto pair = [&](int32_t min, int32_t max, int low, int high, int step, const char* minName,
                        const char* maxName) {
            // A reversed pair blames both fields, as either may be the wrong one: 20 to 10 names
            // minimum and maximum. With step 2, 10 to 11 inside the limits names only the maximum.
            // Negative odd values are caught too, since -7 % 2 is -1 and not 0.
            const bool ordered = max >= min;
            if (!ordered || min < low || min > high || min % step != 0) {
                fail(minName);
            }
            if (!ordered || max < low || max > high || max % step != 0) {
                fail(maxName);
            }
        };
        // Every azimuth before every elevation, so the message lists them in the order of the limits.
        pair(f.fovAzMinSearchDegree, f.fovAzMaxSearchDegree, lim.azMin, lim.azMax, lim.step,
             ": Search Az Min", ": Search Az Max");
        pair(f.fovAzMinTrackDegree, f.fovAzMaxTrackDegree, lim.azMin, lim.azMax, lim.step, ": Track Az Min",
             ": Track Az Max");
        pair(f.fovElMinSearchDegree, f.fovElMaxSearchDegree, lim.elMin, lim.elMax, lim.step,
             ": Search El Min", ": Search El Max");
        pair(f.fovElMinTrackDegree, f.fovElMaxTrackDegree, lim.elMin, lim.elMax, lim.step, ": Track El Min",
             ": Track El Max");
        // Step 1 lets every whole number through, so ranges are checked for order and limits only.
        pair(f.minRangeMeter, f.maxRangeMeter, lim.rangeMin, lim.rangeMax, 1, ": Range Min", ": Range Max");
        // The channel must be below the stored count: with a count of 2, channels 0 and 1 pass and
        // 2 fails. Checked whether or not vexilEnable is set.
        if (radar.channel.vexilChannel >= radar.channel.vexilMaxChannels) {
            fail(": VEXIL Ch #");
        }
    }
    for (int n = 0; n < cfg.wayPoints.size() && n < WAYPOINTMAX_COUNT; ++n) {
        const WayPointConfig& wp = cfg.wayPoints[n];
        // A waypoint without a label is treated as not in use, so its coordinates cannot block a
        // save.
        if (wp.label.isEmpty()) {
            continue;
        }
        if (wp.latitude < LATITUDE_MIN || wp.latitude > LATITUDE_MAX) {
            m_invalidFields << QStringLiteral("Waypoint %1: Latitude").arg(n + 1);
        }
        if (wp.longitude < LONGITUDE_MIN || wp.longitude > LONGITUDE_MAX) {
            m_invalidFields << QStringLiteral("Waypoint %1: Longitude").arg(n + 1);
        }
    }
    // The list stays filled after a false result, so the failing fields can still be named.
    return m_invalidFields.isEmpty();
}

} // namespace kelda
