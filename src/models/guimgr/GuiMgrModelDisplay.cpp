// Display settings written back into the configuration: always through a copy that the configuration
// manager applies, so every manager learns of the change from its update indication.
#include "models/guimgr/GuiMgrModel.h"

#include "common/Log.h"
#include "config/Config.h"

#include <cmath>

namespace kelda {

namespace {

// Single-precision 0.05, for the double-valued limits widened as it is rather than written as 0.05.
constexpr float FLOAT_TOLERANCE = 0.05f;

// A NaN or a difference within the tolerance counts as unchanged.
bool floatChanged(float current, float value) {
    return std::fabs(current - value) > FLOAT_TOLERANCE;
}

bool doubleChanged(double current, double value) {
    return std::fabs(current - value) > static_cast<double>(FLOAT_TOLERANCE);
}

template <typename T> bool store(T& field, const T& value) {
    if (field == value) {
        return false;
    }
    field = value;
    return true;
}

bool storeFloat(float& field, float value) {
    if (!floatChanged(field, value)) {
        return false;
    }
    field = value;
    return true;
}

bool storeDouble(double& field, double value) {
    if (!doubleChanged(field, value)) {
        return false;
    }
    field = value;
    return true;
}

using DisplayTabConfigId = GuiMgrModel::DisplayTabConfigId;

bool isPerRadar(DisplayTabConfigId type) {
    return type == DisplayTabConfigId::RADAR_SELECT || type == DisplayTabConfigId::HEADING;
}

// Stores the setting in `config`; false when it already holds it. A per-radar setting needs a valid slot.
bool writeDisplaySetting(Config& config, DisplayTabConfigId type, const QVariant& value, uint32_t slot) {
    DisplayConfig& display = config.display;
    TrackFilterConfig& filter = display.trackFiltering;
    RadarConfig* radar = isPerRadar(type) ? &config.radars[static_cast<int>(slot)] : nullptr;

    bool changed = false;
    switch (type) {
    case DisplayTabConfigId::TRACK_TAIL_DURATION:
        changed = store(display.trackTailSec, value.toUInt());
        break;
    case DisplayTabConfigId::MAP:
        changed = store(display.map, value.toString());
        break;
    case DisplayTabConfigId::RADAR_SELECT:
        changed = store(radar->general.selected, value.toBool());
        break;
    case DisplayTabConfigId::META_DATA_MASK:
        changed = store(display.metaDataMask, value.toUInt());
        break;
    case DisplayTabConfigId::HEADING:
        changed = storeFloat(radar->physical.headingDegree, value.toFloat());
        break;
    case DisplayTabConfigId::MASTER_RECORD:
        changed = store(config.dataRecordEnable.masterRecord, value.toBool());
        break;
    case DisplayTabConfigId::CLASS_DECLARATION_THRESHOLD:
        changed = store(display.classifier.classDeclarationThreshold, value.toUInt());
        break;
    case DisplayTabConfigId::CLASS_SELECTED_MASK:
        changed = store(display.classifier.classSelectionMask, value.toUInt());
        break;
    case DisplayTabConfigId::TRACK_FILTER_CONF_CHECK:
        changed = store(filter.trackFilterConfCheck, value.toBool());
        break;
    case DisplayTabConfigId::TRACK_FILTER_CONF:
        changed = store(filter.trackFilterConf, value.toUInt());
        break;
    case DisplayTabConfigId::TRACK_FILTER_AGL_CHECK:
        changed = store(filter.trackFilterAglCheck, value.toBool());
        break;
    case DisplayTabConfigId::TRACK_FILTER_AGL_MIN:
        changed = storeDouble(filter.trackFilterAglMin, value.toDouble());
        break;
    case DisplayTabConfigId::TRACK_FILTER_AGL_MAX:
        changed = storeDouble(filter.trackFilterAglMax, value.toDouble());
        break;
    case DisplayTabConfigId::TRACK_FILTER_VEL_CHECK:
        changed = store(filter.trackFilterVelCheck, value.toBool());
        break;
    case DisplayTabConfigId::TRACK_FILTER_VEL_MIN:
        changed = storeFloat(filter.trackFilterVelMin, value.toFloat());
        break;
    case DisplayTabConfigId::TRACK_FILTER_VEL_MAX:
        changed = storeFloat(filter.trackFilterVelMax, value.toFloat());
        break;
    case DisplayTabConfigId::TRACK_FILTER_STATE_CHECK:
        changed = store(filter.trackFilterStateCheck, value.toBool());
        break;
    case DisplayTabConfigId::TRACK_FILTER_RADAR_CHECK:
        changed = store(filter.trackFilterRadarMask, value.toUInt());
        break;
    case DisplayTabConfigId::TRACK_FILTER_RCS_CHECK:
        changed = store(filter.trackFilterRcsCheck, value.toBool());
        break;
    case DisplayTabConfigId::TRACK_FILTER_RCS_MIN:
        changed = storeFloat(filter.trackFilterRcsMin, value.toFloat());
        break;
    case DisplayTabConfigId::TRACK_FILTER_RCS_MAX:
        changed = storeFloat(filter.trackFilterRcsMax, value.toFloat());
        break;
    }
    return changed;
}

} // namespace

void GuiMgrModel::applyDisplaySetting(DisplayTabConfigId type, const QVariant& value, uint32_t slot) {
    if (isPerRadar(type) && slot >= static_cast<uint32_t>(Config::getInstance()->radars.size())) {
        Log::getInstance().print(WARN, UI, "%s: display setting %d for radar %u ignored",
                                 getId().toLocal8Bit().constData(), static_cast<int>(type), slot);
        return;
    }
    // The master record is cleared by the console itself once no stream is left to record (its box is
    // then disabled, so the operator cannot untick it): a write the operator did not make, so only once
    // the files are copied, and never over values read as 0.
    const bool automatic = type == DisplayTabConfigId::MASTER_RECORD && !value.toBool() &&
                           !Config::getInstance()->dataRecordEnable.any();
    // Queued with the masks' writes: each copy is taken when it is sent, so it holds every write
    // answered before it and none undoes another. A setting that copy already holds is not sent: while
    // writes wait, the configuration does not show yet what they will store, so the side panel's ticks at
    // start change nothing, while a setting that undoes a waiting write does.
    queueConfigWrite(
        [type, value, slot](Config& config) {
            if (isPerRadar(type) && slot >= static_cast<uint32_t>(config.radars.size())) {
                return ConfigChange::NotPossible;
            }
            return writeDisplaySetting(config, type, value, slot) ? ConfigChange::Made
                                                                  : ConfigChange::AlreadyStored;
        },
        nullptr, automatic);
}

} // namespace kelda
