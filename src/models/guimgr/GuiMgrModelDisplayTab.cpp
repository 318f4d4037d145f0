// The display tab: loading its controls from the configuration, the map types, the heading of the aim
// assist, track tails, track filters and metadata fields. Every stored value goes through
// applyDisplaySetting, so a value that did not change is never sent to the configuration manager.
#include "models/guimgr/GuiMgrModel.h"

#include "common/Log.h"
#include "config/Config.h"
#include "events/FilterRadarSelectChangedInd.h"
#include "events/GuiHeadingRadarSelInd.h"
#include "events/GuiHeadingUpdateInd.h"
#include "events/GuiMgrTrackTailUpdateInd.h"
#include "events/GuiTrackFilterAglEnableUpdateInd.h"
#include "events/GuiTrackFilterAglMaxUpdateInd.h"
#include "events/GuiTrackFilterAglMinUpdateInd.h"
#include "events/GuiTrackFilterConfEnableUpdateInd.h"
#include "events/GuiTrackFilterConfUpdateInd.h"
#include "events/GuiTrackFilterRadarUpdateInd.h"
#include "events/GuiTrackFilterRcsEnableUpdateInd.h"
#include "events/GuiTrackFilterRcsMaxUpdateInd.h"
#include "events/GuiTrackFilterRcsMinUpdateInd.h"
#include "events/GuiTrackFilterStateUpdateInd.h"
#include "events/GuiTrackFilterVelEnableUpdateInd.h"
#include "events/GuiTrackFilterVelMaxUpdateInd.h"
#include "events/GuiTrackFilterVelMinUpdateInd.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace kelda {

namespace {

// Carries display settings both ways between the tab's controls and the configuration. On entry
// the stored values go out as init signals. In the other direction the sendGui and select methods
// wrap a control's value in an event and raise it in the state chart, and the on... handlers
// decode the current chart event and pass the value on to be queued as a configuration write. The
// handlers read scxmlEvent(), so they must run while that event is being processed. The selected
// heading radar and the radar filter mask are kept in members between events.
QByteArray local(const QString& text) {
    return text.toLocal8Bit();
}

// Ties together the chart event that selects a map, the signal that switches the map to it and the
// name kept in the configuration.
struct MapChoice {
    const char* event;
    void (GuiMgrModel::*signal)();
    const char* stored;
};

// The "None" row must stay, since initMapType falls back on it and uses the result without a null
// check. The "GeoTIFFImport" name is also compared literally there, so the two must change
// together.
const MapChoice MAP_CHOICES[] = {
    {"EsriSatelliteMapSelected", &GuiMgrModel::esriSatelliteMapType, "EsriSatellite"},
    {"EsriStreetMapSelected", &GuiMgrModel::esriStreetMapType, "EsriStreet"},
    {"MapboxSatelliteMapSelected", &GuiMgrModel::mapboxSatelliteMapType, "MapboxSatellite"},
    {"MapboxStreetMapSelected", &GuiMgrModel::mapboxStreetMapType, "MapboxStreet"},
    {"GeoTIFFImportSelected", &GuiMgrModel::geoTIFFImportMapType, "GeoTIFFImport"},
    {"NoneMapSelected", &GuiMgrModel::noneMapType, "None"},
};

// Exact, case-sensitive match; null for a name not in the table. The pointer refers to the static
// table and stays valid.
const MapChoice* storedChoice(const QString& stored) {
    for (const MapChoice& choice : MAP_CHOICES) {
        if (stored == QLatin1String(choice.stored)) {
            return &choice;
        }
    }
    return nullptr;
}

// The filter value of event T, decoded from the chart event, for `applyDisplaySetting`.
template <typename T> bool decodeValue(const QScxmlEvent& scxml, QVariant& out) {
    // A failed decode leaves `out` untouched and returns false, on which onTrackFilterUpdate
    // stores nothing.
    bool ok = false;
    const T event = Event::FromVariant<T>(scxml, &ok);
    if (ok) {
        out = QVariant::fromValue(event.getValue());
    }
    return ok;
}

} // namespace

// Fills the controls from the configuration as it is now; writes still waiting in the queue do not
// show yet.
void GuiMgrModel::enterDisplayTab() {
    logState();
    const Config* config = Config::getInstance();
    initMapType();
    emit guiInitTrackTailDuration(config->display.trackTailSec);
    emit guiInitClassifier();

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
    // sendGuiTrackFilterRadarUpdated changes single bits of this member, so it has to start from
    // the stored mask; otherwise the first tick would write back stale bits for the other radars.
    m_trackFilterRadarMask = f.trackFilterRadarMask;
    emit guiInitTrackFilterRadar(m_trackFilterRadarMask);
    // Comes after the single filter values, so a receiver has them all by then.
    emit guiInitTrackFilters();

    // Set quietly: the tab's boxes follow the init signal and write the property back themselves.
    m_metaDataMask = static_cast<int>(config->display.metaDataMask);
    emit guiInitMetaDataMask(m_metaDataMask);

    // The index outlives a change of the configuration, which may now hold fewer radars; the
    // heading control is then left as it was.
    if (m_headingRadarIdx < static_cast<uint32_t>(config->radars.size())) {
        emit guiInitHeading(config->radars[static_cast<int>(m_headingRadarIdx)].physical.headingDegree);
    }
    // These two follow the data port switches, not a display setting.
    emit guiEnableShowMeasurements(config->dataPortEnable.measurement, true);
    emit guiEnableShowDetections(config->dataPortEnable.detection, true);
}

// Shows the stored map, with one replacement: "GeoTIFFImport" while geoTiffEnable is off becomes
// "EsriSatellite", on screen at once and in the configuration through a queued write. An unknown
// name such as "Foo" is passed to the tab as it is, switches the map to None and stays stored.
void GuiMgrModel::initMapType() {
    const Config* config = Config::getInstance();
    QString name = config->display.map;
    if (!config->application.geoTiffEnable && name == QLatin1String("GeoTIFFImport")) {
        name = QStringLiteral("EsriSatellite");
        // A map this console cannot show is replaced in the files too: a write the operator did not make,
        // so only once the files are copied.
        queueConfigWrite(
            [name](Config& c) {
                // Checked again on the copy taken at sending: a write queued earlier may have
                // stored another map by then, and that choice must not be overwritten. Returning
                // false sends nothing and ends in a failed answer.
                if (c.application.geoTiffEnable || c.display.map != QLatin1String("GeoTIFFImport")) {
                    return false;
                }
                c.display.map = name;
                return true;
            },
            nullptr, true);
    }
    emit guiInitMapType(name);
    // The map follows what the tab shows, a name it does not know showing as None; any other name is
    // shown only, never written back.
    const MapChoice* shown = storedChoice(name);
    if (shown == nullptr) {
        shown = storedChoice(QStringLiteral("None"));
    }
    // Calls the signal through its member pointer; `shown` is set here because the table has a
    // "None" row.
    emit(this->*shown->signal)();
}

// Finds the table row by event name; a name without a row does nothing. The map switches at once,
// without waiting for the write to be answered.
void GuiMgrModel::onMapSelected() {
    const QString name = scxmlEvent().name();
    for (const MapChoice& choice : MAP_CHOICES) {
        if (name == QLatin1String(choice.event)) {
            logEventName(choice.event);
            emit(this->*choice.signal)();
            applyDisplaySetting(DisplayTabConfigId::MAP, QString::fromLatin1(choice.stored), 0);
            return;
        }
    }
}

void GuiMgrModel::onHeadingRadarSel() {
    bool ok = false;
    const GuiHeadingRadarSelInd event = Event::FromVariant<GuiHeadingRadarSelInd>(scxmlEvent(), &ok);
    logEventName("GuiHeadingRadarSelInd");
    // Read before the check so that the warning can name the index; it is used only once the
    // decode and the range have passed.
    const int radar = event.getRadarIdx();
    const Config* config = Config::getInstance();
    // A slot the configuration does not hold would leave the heading controls pointing nowhere.
    if (!ok || radar < 0 || radar >= config->radars.size()) {
        Log::getInstance().print(WARN, UI, "%s: heading radar %d ignored", local(getId()).constData(), radar);
        return;
    }
    // Remembered for onHeadingUpdate, whose event carries a heading but no radar. The selection
    // itself is not written to the configuration.
    m_headingRadarIdx = static_cast<uint32_t>(radar);
    emit guiInitHeading(config->radars[radar].physical.headingDegree);
}

// Applies to the radar selected last: after radar 2 was selected, a heading of 90 goes to
// radars[2]. A difference of no more than 0.05 degrees counts as already stored and is not sent.
void GuiMgrModel::onHeadingUpdate() {
    bool ok = false;
    const GuiHeadingUpdateInd event = Event::FromVariant<GuiHeadingUpdateInd>(scxmlEvent(), &ok);
    logEventName("GuiHeadingUpdateInd");
    if (ok) {
        applyDisplaySetting(DisplayTabConfigId::HEADING, event.getHeading(), m_headingRadarIdx);
    }
}

void GuiMgrModel::onTrackTailUpdate() {
    bool ok = false;
    const GuiMgrTrackTailUpdateInd event = Event::FromVariant<GuiMgrTrackTailUpdateInd>(scxmlEvent(), &ok);
    logEventName("GuiMgrTrackTailUpdateInd");
    if (ok) {
        // The slot matters only to per-radar settings, so 0 is just a filler here and in the other
        // calls that pass it.
        applyDisplaySetting(DisplayTabConfigId::TRACK_TAIL_DURATION, event.getValue(), 0);
    }
}

void GuiMgrModel::onMetaDataMaskChanged() {
    logEventName("MetaDataMaskChanged");
    // The value comes from the member the tab's boxes write, not from the event. The cast keeps
    // the bit pattern as the unsigned mask the configuration holds.
    applyDisplaySetting(DisplayTabConfigId::META_DATA_MASK, static_cast<uint>(m_metaDataMask), 0);
}

// Each branch pairs an event name with its setting and the type to decode it as; all three must
// agree. A new filter needs a branch here as well as a case in writeDisplaySetting.
void GuiMgrModel::onTrackFilterUpdate() {
    const QScxmlEvent& scxml = scxmlEvent();
    const QString name = scxml.name();
    QVariant value;
    // Has no value until a branch sets it; the final else returns, so it is never read unset.
    DisplayTabConfigId id;
    bool ok = false;
    if (name == QLatin1String("GuiTrackFilterConfUpdateInd")) {
        id = DisplayTabConfigId::TRACK_FILTER_CONF;
        ok = decodeValue<GuiTrackFilterConfUpdateInd>(scxml, value);
    } else if (name == QLatin1String("GuiTrackFilterConfEnableUpdateInd")) {
        id = DisplayTabConfigId::TRACK_FILTER_CONF_CHECK;
        ok = decodeValue<GuiTrackFilterConfEnableUpdateInd>(scxml, value);
    } else if (name == QLatin1String("GuiTrackFilterAglEnableUpdateInd")) {
        id = DisplayTabConfigId::TRACK_FILTER_AGL_CHECK;
        ok = decodeValue<GuiTrackFilterAglEnableUpdateInd>(scxml, value);
    } else if (name == QLatin1String("GuiTrackFilterAglMinUpdateInd")) {
        id = DisplayTabConfigId::TRACK_FILTER_AGL_MIN;
        ok = decodeValue<GuiTrackFilterAglMinUpdateInd>(scxml, value);
    } else if (name == QLatin1String("GuiTrackFilterAglMaxUpdateInd")) {
        id = DisplayTabConfigId::TRACK_FILTER_AGL_MAX;
        ok = decodeValue<GuiTrackFilterAglMaxUpdateInd>(scxml, value);
    } else if (name == QLatin1String("GuiTrackFilterVelEnableUpdateInd")) {
        id = DisplayTabConfigId::TRACK_FILTER_VEL_CHECK;
        ok = decodeValue<GuiTrackFilterVelEnableUpdateInd>(scxml, value);
    } else if (name == QLatin1String("GuiTrackFilterVelMinUpdateInd")) {
        id = DisplayTabConfigId::TRACK_FILTER_VEL_MIN;
        ok = decodeValue<GuiTrackFilterVelMinUpdateInd>(scxml, value);
    } else if (name == QLatin1String("GuiTrackFilterVelMaxUpdateInd")) {
        id = DisplayTabConfigId::TRACK_FILTER_VEL_MAX;
        ok = decodeValue<GuiTrackFilterVelMaxUpdateInd>(scxml, value);
    } else if (name == QLatin1String("GuiTrackFilterRcsEnableUpdateInd")) {
        id = DisplayTabConfigId::TRACK_FILTER_RCS_CHECK;
        ok = decodeValue<GuiTrackFilterRcsEnableUpdateInd>(scxml, value);
    } else if (name == QLatin1String("GuiTrackFilterRcsMinUpdateInd")) {
        id = DisplayTabConfigId::TRACK_FILTER_RCS_MIN;
        ok = decodeValue<GuiTrackFilterRcsMinUpdateInd>(scxml, value);
    } else if (name == QLatin1String("GuiTrackFilterRcsMaxUpdateInd")) {
        id = DisplayTabConfigId::TRACK_FILTER_RCS_MAX;
        ok = decodeValue<GuiTrackFilterRcsMaxUpdateInd>(scxml, value);
    } else if (name == QLatin1String("GuiTrackFilterStateUpdateInd")) {
        id = DisplayTabConfigId::TRACK_FILTER_STATE_CHECK;
        ok = decodeValue<GuiTrackFilterStateUpdateInd>(scxml, value);
    } else if (name == QLatin1String("GuiTrackFilterRadarUpdateInd")) {
        // This event offers getRadarMask() in place of getValue(), so decodeValue does not fit.
        // The value is the mask of all radars, not the one box that changed.
        bool decoded = false;
        const auto event = Event::FromVariant<GuiTrackFilterRadarUpdateInd>(scxml, &decoded);
        id = DisplayTabConfigId::TRACK_FILTER_RADAR_CHECK;
        value = event.getRadarMask();
        ok = decoded;
    } else {
        return;
    }
    Log::getInstance().print(TRACE, UI, "%s: %s", local(getId()).constData(), local(name).constData());
    // An event that could not be decoded leaves its name in the log but stores nothing.
    if (ok) {
        applyDisplaySetting(id, value, 0);
    }
}

// Receives what sendGuiDisplaySettingUpdated raised, the type travelling as an integer. The slot
// is fixed at 0, so this way suits settings of the whole display; headings go through
// onHeadingUpdate, which supplies the radar.
void GuiMgrModel::onDisplayTabSetting() {
    bool ok = false;
    const auto event = Event::FromVariant<GuiDisplayTabSettingsUpdatedInd>(scxmlEvent(), &ok);
    logEventName("GuiDisplayTabSettingsUpdatedInd");
    if (ok) {
        applyDisplaySetting(static_cast<DisplayTabConfigId>(event.getType()), event.getValue(), 0);
    }
}

void GuiMgrModel::onClearCache() {
    Log::getInstance().print(DEBUG, UI, "%s: %s", local(getId()).constData(), "ClearCacheBtnClicked");
    // An empty path must stop here: QDir takes it as the current working directory, and the loop
    // below would delete the files there.
    if (m_tilesDirPath.isEmpty()) {
        return;
    }
    // Every cached tile goes, whatever its name; folders (the local tile set among them) stay.
    QDir dir(m_tilesDirPath);
    // Hidden and system entries are left out of a listing unless asked for. The list is complete
    // before the first removal and does not descend into folders.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // A file that cannot be removed is logged and the rest are still tried.
        if (!QFile::remove(dir.filePath(name))) {
            Log::getInstance().print(WARN, UI, "%s: could not remove \"%s\" from the tile cache",
                                     local(getId()).constData(), local(name).constData());
        }
    }
}

QString GuiMgrModel::getGeoTiffTileSetUrl() const {
    return QUrl::fromLocalFile(m_tilesDirPath + QStringLiteral("/geo_tiff_tile_set/")).toString();
}

// Stores nothing itself; the value reaches the configuration when onDisplayTabSetting handles the
// event.
void GuiMgrModel::sendGuiDisplaySettingUpdated(DisplayTabConfigId type, QVariant value) {
    GuiDisplayTabSettingsUpdatedInd event(static_cast<int32_t>(type), value);
    m_ctrl->raise(event, true);
}

// Serves the two classifier settings only. Another type is logged as an error and yields 0, which
// the caller cannot tell from a stored 0.
QVariant GuiMgrModel::getDisplayConfigValue(DisplayTabConfigId type) const {
    const ClassifierConfig& classifier = Config::getInstance()->display.classifier;
    switch (type) {
    case DisplayTabConfigId::CLASS_DECLARATION_THRESHOLD:
        return QVariant(static_cast<uint>(classifier.classDeclarationThreshold));
    case DisplayTabConfigId::CLASS_SELECTED_MASK:
        return QVariant(static_cast<uint>(classifier.classSelectionMask));
    default:
        Log::getInstance().print(ERROR, UI, "Tried to get unsupported DisplayTabConfig value!");
        return QVariant(0);
    }
}

void GuiMgrModel::sendGuiTrackTailUpdated(QVariant value) {
    // QVariant gives 0 for a value it cannot convert, so such input travels on as a tail of 0.
    GuiMgrTrackTailUpdateInd event(value.toUInt());
    m_ctrl->raise(event, true);
}

void GuiMgrModel::sendGuiHeadingUpdated(QVariant value) {
    // As with the track tail, a value that does not convert becomes 0.
    GuiHeadingUpdateInd event(value.toFloat());
    m_ctrl->raise(event, true);
}

// Passes the index on unchecked; onHeadingRadarSel compares it with the radars the configuration
// holds.
void GuiMgrModel::headingRadarSelect(int radarIndex) {
    Log::getInstance().print(DEBUG, UI, "---RadarSelected %d: ", radarIndex);
    GuiHeadingRadarSelInd event(radarIndex);
    m_ctrl->raise(event, true);
}

// Like the filter methods below, only raises an event, which onTrackFilterUpdate recognises by
// name and turns into a write.
void GuiMgrModel::sendGuiTrackFilterConfUpdated(uint value) {
    GuiTrackFilterConfUpdateInd event(value);
    m_ctrl->raise(event, true);
}

void GuiMgrModel::sendGuiTrackFilterConfEnableUpdated(bool check) {
    GuiTrackFilterConfEnableUpdateInd event(check);
    m_ctrl->raise(event, true);
}

void GuiMgrModel::sendGuiTrackFilterAglEnableUpdated(bool check) {
    GuiTrackFilterAglEnableUpdateInd event(check);
    m_ctrl->raise(event, true);
}

// The two AGL limits travel as double, as they are stored; the velocity and RCS limits are float
// throughout.
void GuiMgrModel::sendGuiTrackFilterAglMinUpdated(double min_value) {
    GuiTrackFilterAglMinUpdateInd event(min_value);
    m_ctrl->raise(event, true);
}

void GuiMgrModel::sendGuiTrackFilterAglMaxUpdated(double max_value) {
    GuiTrackFilterAglMaxUpdateInd event(max_value);
    m_ctrl->raise(event, true);
}

void GuiMgrModel::sendGuiTrackFilterVelEnableUpdated(bool check) {
    GuiTrackFilterVelEnableUpdateInd event(check);
    m_ctrl->raise(event, true);
}

void GuiMgrModel::sendGuiTrackFilterVelMinUpdated(float min_value) {
    GuiTrackFilterVelMinUpdateInd event(min_value);
    m_ctrl->raise(event, true);
}

void GuiMgrModel::sendGuiTrackFilterVelMaxUpdated(float max_value) {
    GuiTrackFilterVelMaxUpdateInd event(max_value);
    m_ctrl->raise(event, true);
}

void GuiMgrModel::sendGuiTrackFilterRcsEnableUpdated(bool check) {
    GuiTrackFilterRcsEnableUpdateInd event(check);
    m_ctrl->raise(event, true);
}

void GuiMgrModel::sendGuiTrackFilterRcsMinUpdated(float min_value) {
    GuiTrackFilterRcsMinUpdateInd event(min_value);
    m_ctrl->raise(event, true);
}

void GuiMgrModel::sendGuiTrackFilterRcsMaxUpdated(float max_value) {
    GuiTrackFilterRcsMaxUpdateInd event(max_value);
    m_ctrl->raise(event, true);
}

void GuiMgrModel::sendGuiTrackFilterStateUpdated(bool check) {
    GuiTrackFilterStateUpdateInd event(check);
    m_ctrl->raise(event, true);
}

// Turns one radar's box into the whole mask, since the configuration stores a single value for all
// radars.
void GuiMgrModel::sendGuiTrackFilterRadarUpdated(int radarIdx, bool check) {
    // Also protects the shift below, which is undefined for a negative count or one as wide as the
    // type.
    if (radarIdx < 0 || radarIdx >= NUM_SLOTS) {
        Log::getInstance().print(WARN, UI, "%s: track filter radar %d ignored", local(getId()).constData(),
                                 radarIdx);
        return;
    }
    const uint32_t bit = 1u << static_cast<uint32_t>(radarIdx);
    // Updated at once rather than when the write is answered, so quick ticks add up: from mask 5,
    // ticking radar 1 gives 7, and then unticking radar 0 gives 6, even while the first write
    // still waits.
    m_trackFilterRadarMask = check ? (m_trackFilterRadarMask | bit) : (m_trackFilterRadarMask & ~bit);
    GuiTrackFilterRadarUpdateInd event(m_trackFilterRadarMask);
    m_ctrl->raise(event, true);
}

// Announces the radar by index only; neither the filter mask nor the configuration is changed
// here.
void GuiMgrModel::sendFilterRadarSelectChanged(int radarIndex) {
    if (radarIndex < 0 || radarIndex >= NUM_SLOTS) {
        Log::getInstance().print(WARN, UI, "%s: radar filter %d ignored", local(getId()).constData(),
                                 radarIndex);
        return;
    }
    FilterRadarSelectChangedInd event(radarIndex);
    m_ctrl->raise(event, true);
}

} // namespace kelda
