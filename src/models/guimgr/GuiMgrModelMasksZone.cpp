// The masks tab's zone section: the zone masks of one radar slot at a time, checked against the limits of
// the slot's product, stored in the configuration and then programmed into a connected Talvex or Miraxa
// radar. The slot's list lives in its radar view; its rows keep the order of the configured masks.

#include "common/Log.h"
#include "common/Timer.h"
#include "config/Config.h"
#include "events/GuiDrawZoneMaskInd.h"
#include "events/GuiMgrDialogReq.h"
#include "events/GuiZoneMaskDeleteInd.h"
#include "events/GuiZoneMaskDynamicInd.h"
#include "events/GuiZoneMaskEnableInd.h"
#include "events/GuiZoneMaskSaveInd.h"
#include "events/GuiZoneMaskSelectInd.h"
#include "events/GuiZoneMaskTypeInd.h"
#include "events/GuiZoneRadarSelInd.h"
#include "events/RadarMgrProgramReq.h"
#include "events/RadarMgrProgramRsp.h"
#include "models/guimgr/GuiMgrModel.h"
#include "models/mapmodels/ZoneMaskModel.h"
#include "models/mapmodels/ZoneMaskSource.h"
#include "models/radarinfo/RadarInfo.h"

#include <cmath>

namespace kelda {

namespace {

// Handed to RadarMgrProgramReq in enterMasksRadarStep, the one place in this section that programs
// a radar.
constexpr int32_t PROGRAM_ZONE_MASKS = 2;
// A min and a max for each of five quantities. zoneRecordFromTexts reads texts[0] to texts[9] by
// position, so its callers must pass exactly this many texts, in the order of ZONE_FIELD_NAMES.
constexpr int NUM_ZONE_TEXTS = 10;
// The section's reload: of a configuration load it deferred, or of one of its writes answered after it
// was given up.
const char* const ZONE_RELOAD = "ZoneMaskDeferredLoad";

// In the order of the editor's fields and of the names in the error texts.
const char* const ZONE_FIELD_NAMES[NUM_ZONE_TEXTS] = {
    "Azimuth Min", "Azimuth Max",  "Elevation Min", "Elevation Max", "Range Min",
    "Range Max",   "Velocity Min", "Velocity Max",  "RCS Min",       "RCS Max"};

// Returns a temporary. Callers use constData() within the same expression; a pointer kept beyond
// it would dangle.
QByteArray local(const QString& text) {
    return text.toLocal8Bit();
}

// Reads a whole decimal number. "12.5", "abc", a blank or a value beyond 32 bits gives 0, so the
// caller can't tell a bad text from a typed zero.
int32_t toInt(const QString& text) {
    bool ok = false;
    const int32_t value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

// Parsed in the C locale; a text that is no finite number gives 0.
float toFloat(const QString& text) {
    bool ok = false;
    const float value = text.trimmed().toFloat(&ok);
    return ok && std::isfinite(value) ? value : 0.0f;
}

// A slot beyond the configured radars counts as Talvex, so callers get a product without checking
// the index first.
ProductModeId slotProductMode(uint32_t slot) {
    const Config* config = Config::getInstance();
    return slot < static_cast<uint32_t>(config->radars.size())
               ? config->radars[static_cast<int>(slot)].general.productMode
               : ProductModeId::TALVEX;
}

// Builds the view's row of a configured mask. The slot becomes the radar index, and the selection
// and alert flags start cleared because they are not read from the configuration.
ZoneData zoneFromConfig(const ZoneMaskConfig& mask, uint32_t slot) {
    ZoneData zone;
    zone.name = mask.name;
    zone.azMin = mask.azMin;
    zone.azMax = mask.azMax;
    zone.elMin = mask.elMin;
    zone.elMax = mask.elMax;
    zone.rangeMin = mask.rangeMin;
    zone.rangeMax = mask.rangeMax;
    zone.velocityMinFloat = mask.velocityMinFloat;
    zone.velocityMaxFloat = mask.velocityMaxFloat;
    zone.rcsMin = mask.rcsMin;
    zone.rcsMax = mask.rcsMax;
    zone.maskIndex = mask.maskIndex;
    zone.radarIndex = static_cast<int32_t>(slot);
    zone.currentlySelected = false;
    zone.enabled = mask.enabled;
    zone.maskType = mask.maskType;
    zone.alerted = false;
    return zone;
}

// Writes the edited values into a configured mask; the integer velocities are left as they are.
void zoneIntoConfig(const ZoneData& zone, ZoneMaskConfig& mask) {
    mask.name = zone.name;
    mask.azMin = zone.azMin;
    mask.azMax = zone.azMax;
    mask.elMin = zone.elMin;
    mask.elMax = zone.elMax;
    mask.rangeMin = zone.rangeMin;
    mask.rangeMax = zone.rangeMax;
    mask.velocityMinFloat = zone.velocityMinFloat;
    mask.velocityMaxFloat = zone.velocityMaxFloat;
    mask.rcsMin = zone.rcsMin;
    mask.rcsMax = zone.rcsMax;
    mask.maskIndex = zone.maskIndex;
    mask.enabled = zone.enabled;
    mask.maskType = zone.maskType;
}

// Gives the first mask with this index, or null. The pointer leads into the vector, so adding or
// removing masks makes it invalid.
ZoneMaskConfig* findMask(QVector<ZoneMaskConfig>& masks, int32_t maskIndex) {
    for (ZoneMaskConfig& mask : masks) {
        if (mask.maskIndex == maskIndex) {
            return &mask;
        }
    }
    return nullptr;
}

// Reverses the receiver name built in enterMasksRadarStep: "RadarMgr2" gives 2. Another prefix, a
// missing or unreadable number, or a slot out of range gives -1, which never equals a slot being
// waited for.
int slotOfArlinkSender(const QString& sender) {
    static const QString arlink = QStringLiteral("RadarMgr");
    if (!sender.startsWith(arlink)) {
        return -1;
    }
    bool ok = false;
    const int slot = sender.mid(arlink.size()).toInt(&ok);
    return ok && slot >= 0 && slot < GuiMgrModel::NUM_SLOTS ? slot : -1;
}

} // namespace

// Keeps the pointer as given and ignores an index out of range. A slot may be left without a
// source: adding masks and row events are then refused for it.
void GuiMgrModel::setZoneMaskSource(uint32_t index, ZoneMaskSource* source) {
    if (index < NUM_SLOTS) {
        m_zoneMaskSources[index] = source;
    }
}

// Follows m_zoneRadarIdx, so changing that field redirects the section's list operations to
// another radar view. Null stands both for an index out of range and for a slot without a source.
ZoneMaskSource* GuiMgrModel::zoneSource() const {
    return m_zoneRadarIdx < NUM_SLOTS ? m_zoneMaskSources[m_zoneRadarIdx] : nullptr;
}

// Returns the names of the fields outside the limits, in editor order, or an empty list for a
// valid mask. Brenvo has limits of its own; Talvex and Miraxa share the azimuth and elevation
// limits, and their velocity limits depend on the FPGA version. An unknown version leaves 0 to 0
// there, so just a velocity of zero passes.
QStringList GuiMgrModel::zoneMaskLimitErrors(ProductModeId mode, const QString& fpgaVersion,
                                             const ZoneData& zone) {
    const bool a1a = fpgaVersion == QLatin1String("A1a");
    const bool b1b = fpgaVersion == QLatin1String("B1b");
    double azLow = AZ_MIN, azHigh = AZ_MAX, elLow = EL_MIN, elHigh = EL_MAX;
    double rangeLow = 0, rangeHigh = 0, velocityLow = 0, velocityHigh = 0;
    if (mode == ProductModeId::BRENVO) {
        azLow = AZ_ORV_MIN;
        azHigh = AZ_ORV_MAX;
        elLow = EL_ORV_MIN;
        elHigh = EL_ORV_MAX;
        rangeLow = RANGE_ORV_MIN;
        rangeHigh = RANGE_ORV_MAX;
        velocityLow = VELOCITY_ORV_MIN;
        velocityHigh = VELOCITY_ORV_MAX;
    } else {
        if (mode == ProductModeId::MIRAXA) {
            rangeLow = RANGE_MX_MIN;
            rangeHigh = RANGE_MX_MAX;
        } else {
            // An unknown FPGA version leaves no range at all: every Talvex range is refused.
            rangeLow = RANGE_MIN;
            rangeHigh = a1a ? RANGE_A1a_MAX : b1b ? RANGE_B1b_MAX : 0;
        }
        velocityLow = a1a ? VELOCITY_A1a_MIN : b1b ? VELOCITY_B1b_MIN : 0;
        velocityHigh = a1a ? VELOCITY_A1a_MAX : b1b ? VELOCITY_B1b_MAX : 0;
    }

    QStringList invalid;
    // nameIdx is the position of the min name and the max name follows it, hence the even numbers
    // in the calls below. A swapped pair marks both fields, since either may be the mistake:
    // azimuth 30 to 10 lists "Azimuth Min" and "Azimuth Max" even if both values are within the
    // limits.
    auto check = [&invalid](double low, double high, double min, double max, int nameIdx) {
        const bool swapped = min > max;
        // The limits themselves are allowed. The finite test is needed because NaN compares false
        // with both limits and would otherwise count as inside.
        auto outside = [low, high](double v) { return !std::isfinite(v) || v < low || v > high; };
        if (outside(min) || swapped) {
            invalid << QString::fromLatin1(ZONE_FIELD_NAMES[nameIdx]);
        }
        if (outside(max) || swapped) {
            invalid << QString::fromLatin1(ZONE_FIELD_NAMES[nameIdx + 1]);
        }
    };
    check(azLow, azHigh, zone.azMin, zone.azMax, 0);
    check(elLow, elHigh, zone.elMin, zone.elMax, 2);
    check(rangeLow, rangeHigh, zone.rangeMin, zone.rangeMax, 4);
    check(velocityLow, velocityHigh, zone.velocityMinFloat, zone.velocityMaxFloat, 6);
    check(RCS_MIN, RCS_MAX, zone.rcsMin, zone.rcsMax, 8);
    return invalid;
}

// The radar is numbered from 1 but the mask keeps its index from 0: slot 0 with mask 3 gives
// "R1.M3". An index outside 0 to ZONEMASK_MAX - 1 gives an empty label.
QString GuiMgrModel::zoneMaskLabel(uint32_t slot, int32_t maskIndex) {
    if (maskIndex < 0 || maskIndex >= ZONEMASK_MAX) {
        return QString();
    }
    return QStringLiteral("R%1.M%2").arg(slot + 1).arg(maskIndex);
}

// Builds its text from m_zoneInvalidFields, so it must run before another check replaces that
// list.
QString GuiMgrModel::zoneInvalidFieldsText() const {
    QString text = QStringLiteral("The following input fields are invalid:");
    for (const QString& field : m_zoneInvalidFields) {
        text += QStringLiteral("\n     ") + field;
    }
    return text;
}

// Looks at the configuration and not at the views' rows, so a new mask still being edited doesn't
// count. Polygon zones count as well, even when no radar has a zone mask.
bool GuiMgrModel::anyMasksConfigured() const {
    const Config* config = Config::getInstance();
    const int radars = std::min(static_cast<int>(config->radars.size()), static_cast<int>(NUM_SLOTS));
    for (int i = 0; i < radars; ++i) {
        if (!config->radars[i].zoneMasks.isEmpty()) {
            return true;
        }
    }
    return !config->polygonZones.isEmpty();
}

// With withConfigured set, the layer shows only if the checkbox is on and something is configured.
// Editing passes false, because the first mask ever added is not in the configuration yet and
// would otherwise stay hidden.
void GuiMgrModel::drawZoneLayer(bool withConfigured) {
    emit drawZoneMaskLayer(m_zoneMaskCheckBoxOn && (!withConfigured || anyMasksConfigured()));
}

// Rebuilds the lists of all slots from the configuration. zoneSource() reads m_zoneRadarIdx, so
// the loop uses that field as its counter and restores it from m_zoneRadarIdxSaved at the end. A
// caller that wants to keep the current selection must save it there first, as onZoneReload and
// onMasksDisabledReload do.
void GuiMgrModel::checkConfigZoneMasks() {
    const Config* config = Config::getInstance();
    m_zoneMaskLoadErrors.clear();
    for (uint32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        m_zoneRadarIdx = slot;
        ZoneMaskSource* source = zoneSource();
        if (source) {
            source->clearZoneMasks();
        }
        // Tested after the clearing above, so a slot whose radar has left the configuration loses
        // its old rows too.
        if (slot >= static_cast<uint32_t>(config->radars.size())) {
            continue;
        }
        const ProductModeId mode = slotProductMode(slot);
        for (const ZoneMaskConfig& mask : config->radars[static_cast<int>(slot)].zoneMasks) {
            const ZoneData zone = zoneFromConfig(mask, slot);
            // Overwrites the field list for each mask, so the text for the dialog has to be
            // collected inside the loop.
            m_zoneInvalidFields = zoneMaskLimitErrors(mode, config->fpgaVersion, zone);
            if (!m_zoneInvalidFields.isEmpty()) {
                m_zoneMaskLoadErrors << zoneMaskLabel(slot, mask.maskIndex) + QLatin1Char('\n') +
                                            zoneInvalidFieldsText() + QStringLiteral("\n\n");
            }
            // Listed and drawn even when invalid: the operator sees what the file holds.
            if (source) {
                source->addZoneMask(zone);
            }
        }
    }
    // One dialog gathers the errors of all slots, instead of one for each invalid mask.
    if (!m_zoneMaskLoadErrors.isEmpty()) {
        sendDialogToSelf(QStringLiteral("Zone Mask Load Config Error"),
                         QStringLiteral("RadarConfig contains invalid Zone Masks.\n\n") +
                             m_zoneMaskLoadErrors.join(QString()),
                         GuiMgrDialogReq::BUTTONS_OK_ABORT);
    }
    m_zoneRadarIdx = m_zoneRadarIdxSaved;
}

// ---- Calls of the view.

void GuiMgrModel::zoneRadarSelect(int radarIndex) {
    Log::getInstance().print(DEBUG, UI, "---RadarSelected %d: ", radarIndex);
    if (radarIndex < 0 || radarIndex >= NUM_SLOTS) {
        return;
    }
    GuiZoneRadarSelInd event(radarIndex);
    m_ctrl->raise(event, true);
}

// Passes the row on unchecked. isZoneRowEvent compares it with the list when the event is handled,
// as the list may have changed by then.
void GuiMgrModel::zoneMaskSelect(int listIndex) {
    GuiZoneMaskSelectInd event(listIndex);
    m_ctrl->raise(event, true);
}

void GuiMgrModel::zoneMaskDelete(int listIndex) {
    Log::getInstance().print(DEBUG, UI, "---deleteMask: %d", listIndex);
    GuiZoneMaskDeleteInd event(listIndex);
    m_ctrl->raise(event, true);
}

void GuiMgrModel::zoneMaskEnable(int listIndex, bool enabled) {
    Log::getInstance().print(DEBUG, UI, "---enableMask: %d", listIndex);
    GuiZoneMaskEnableInd event(listIndex, enabled);
    m_ctrl->raise(event, true);
}

void GuiMgrModel::zoneMaskTypeChange(int listIndex, int maskType) {
    Log::getInstance().print(DEBUG, UI, "---type changed: %d", maskType);
    // The cast to eight bits turns a negative number into a positive one, -1 into 255 for example,
    // so the sign needs a test of its own.
    if (!ZoneMaskModel::isValidMaskType(static_cast<uint8_t>(maskType)) || maskType < 0) {
        return;
    }
    GuiZoneMaskTypeInd event(listIndex, maskType);
    m_ctrl->raise(event, true);
}

// Turns the editor's texts into a mask record. Without check it serves the live preview: blanks
// become 0 and no limits apply. With check it serves saving, and blank or out-of-range fields are
// named in m_zoneInvalidFields. When it returns false the record may be partly filled and must be
// dropped.
bool GuiMgrModel::zoneRecordFromTexts(ZoneData& zone, bool check, const QString& name, int maskType,
                                      const QStringList& texts) {
    if (maskType < 0 || !ZoneMaskModel::isValidMaskType(static_cast<uint8_t>(maskType))) {
        Log::getInstance().print(WARN, UI, "%s: zone mask type %d refused", local(getId()).constData(),
                                 maskType);
        return false;
    }
    // Blanks are looked for before the conversion, because toInt and toFloat make them 0, which
    // may lie within the limits and would then be stored unnoticed. If there are blanks, the
    // limits are not checked in this round.
    if (check) {
        m_zoneInvalidFields.clear();
        for (int i = 0; i < NUM_ZONE_TEXTS; ++i) {
            if (texts[i].trimmed().isEmpty()) {
                m_zoneInvalidFields << QString::fromLatin1(ZONE_FIELD_NAMES[i]);
            }
        }
        if (!m_zoneInvalidFields.isEmpty()) {
            return false;
        }
    }
    zone.name = name;
    zone.azMin = toInt(texts[0]);
    zone.azMax = toInt(texts[1]);
    zone.elMin = toInt(texts[2]);
    zone.elMax = toInt(texts[3]);
    zone.rangeMin = toInt(texts[4]);
    zone.rangeMax = toInt(texts[5]);
    zone.velocityMinFloat = toFloat(texts[6]);
    zone.velocityMaxFloat = toFloat(texts[7]);
    zone.rcsMin = toInt(texts[8]);
    zone.rcsMax = toInt(texts[9]);
    if (check) {
        m_zoneInvalidFields =
            zoneMaskLimitErrors(slotProductMode(m_zoneRadarIdx), Config::getInstance()->fpgaVersion, zone);
        if (!m_zoneInvalidFields.isEmpty()) {
            return false;
        }
    }
    // The index and the enabled flag have no editor text. They come from m_zoneMaskEdit, which
    // onZoneMaskAdd or onZoneMaskSelect must have filled before the view sends its fields.
    zone.maskIndex = m_zoneMaskEdit.maskIndex;
    zone.radarIndex = static_cast<int32_t>(m_zoneRadarIdx);
    // A preview record is marked as selected, a record to be saved is not, so the mark goes once
    // the mask is saved.
    zone.currentlySelected = !check;
    zone.enabled = m_zoneMaskEdit.enabled;
    zone.maskType = static_cast<uint8_t>(maskType);
    zone.alerted = false;
    // The alert state belongs to the existing row and not to the editor. Without this copy each
    // field update would carry a cleared alert into the list.
    if (m_zoneMaskEditing && zoneSource()) {
        if (const ZoneData* row = zoneSource()->zoneMaskAt(m_zoneMaskEditIdx)) {
            zone.alerted = row->alerted;
        }
    }
    return true;
}

void GuiMgrModel::zoneSendData(QString name, int maskType, QString azMin, QString azMax, QString elMin,
                               QString elMax, QString rangeMin, QString rangeMax, QString velocityMinFloat,
                               QString velocityMaxFloat, QString rcsMin, QString rcsMax) {
    // The preview path: the record travels as an event to onZoneDynamic, which puts it into the
    // slot's list and has it drawn. The configuration is not touched.
    ZoneData zone;
    if (!zoneRecordFromTexts(zone, false, name, maskType,
                             {azMin, azMax, elMin, elMax, rangeMin, rangeMax, velocityMinFloat,
                              velocityMaxFloat, rcsMin, rcsMax})) {
        return;
    }
    Log::getInstance().print(
        DEBUG, UI, "zoneSendData: maskIndex(%d) rangeMax(%d) rangeMin(%d) azMax(%d) azMin(%d) maskType(%d)",
        zone.maskIndex, zone.rangeMax, zone.rangeMin, zone.azMax, zone.azMin, zone.maskType);
    GuiZoneMaskDynamicInd event(zone);
    m_ctrl->raise(event, true);
}

void GuiMgrModel::zoneSaveData(QString name, int maskType, QString azMin, QString azMax, QString elMin,
                               QString elMax, QString rangeMin, QString rangeMax, QString velocityMinFloat,
                               QString velocityMaxFloat, QString rcsMin, QString rcsMax) {
    ZoneData zone;
    if (!zoneRecordFromTexts(zone, true, name, maskType,
                             {azMin, azMax, elMin, elMax, rangeMin, rangeMax, velocityMinFloat,
                              velocityMaxFloat, rcsMin, rcsMax})) {
        if (!m_zoneInvalidFields.isEmpty()) {
            m_ctrl->raise(QStringLiteral("ZoneInputErrors"));
        }
        return;
    }
    // A valid record goes to onZoneMaskSaveInd, and enterMasksConfigSave then stores it. Invalid
    // fields take the other way, through onZoneInputErrors, which shows them and cancels the edit.
    GuiZoneMaskSaveInd event(zone);
    m_ctrl->raise(event, true);
}

// ---- The region masksTabZone.

void GuiMgrModel::enterMasksZoneRoot() {
    logState();
    checkConfigZoneMasks();
}

void GuiMgrModel::onZoneOverlapWarning() {
    logEventName("AlertIgnoreZonesOverlapWarning");
    sendDialogToSelf(QStringLiteral("Zone Mask Spatial Overlap"),
                     QStringLiteral("Alert/Ignore Zone Masks overlap."), GuiMgrDialogReq::BUTTONS_OK);
}

void GuiMgrModel::onZoneRadarConnected() {
    const int slot = indicatedRadarSlot();
    if (slot >= 0) {
        emit zoneRadarConnection(slot, true);
    }
}

void GuiMgrModel::onZoneRadarDisconnected() {
    const int slot = indicatedRadarSlot();
    if (slot < 0) {
        return;
    }
    emit zoneRadarConnection(slot, false);
    // Matters only while a programming step waits for this very radar. Clearing the slot makes
    // isZoneProgramRsp refuse a late answer, stopping the timer avoids a false failure dialog, and
    // the done event lets the step end.
    if (m_zoneProgramSlot == slot) {
        // Nothing will answer; the radar takes its masks from the configuration when it connects again.
        m_zoneProgramSlot = -1;
        m_zoneRadarTimer.stop();
        m_ctrl->raise(m_zoneProgramDone);
    }
}

void GuiMgrModel::onZoneMaskSelectChanged(bool editing) {
    logEventName("ZoneMaskSelectChanged");
    // The event brings no value, so the flag is flipped. Handling one click twice would leave it
    // opposite to the view's checkbox.
    m_zoneMaskCheckBoxOn = !m_zoneMaskCheckBoxOn;
    drawZoneLayer(!editing);
}

// Only remembers the selected radar. checkConfigZoneMasks, run by enterMasksZoneRoot, rebuilds the
// lists and then selects that radar again.
void GuiMgrModel::onZoneReload(const char* eventName) {
    logEventName(eventName);
    m_zoneRadarIdxSaved = m_zoneRadarIdx;
}

void GuiMgrModel::enterMasksDisabled() {
    logState();
    emit zoneDisable(false, false);
}

// With the section disabled there is no edit to protect, so the lists are rebuilt at once and the
// selection is saved just before.
void GuiMgrModel::onMasksDisabledReload(const char* eventName, bool draw) {
    Log::getInstance().print(TRACE, UI, "%s: %s ignored", local(getId()).constData(), eventName);
    m_zoneRadarIdxSaved = m_zoneRadarIdx;
    checkConfigZoneMasks();
    if (draw) {
        drawZoneLayer(true);
    }
}

// One radar without the zone mask capability blocks the whole section, whichever slot is selected.
// Slots without radar information don't block it.
bool GuiMgrModel::isZoneEnableAllowed() const {
    for (uint32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        const std::shared_ptr<RadarInfo> info = radarInfo(slot);
        if (info && !info->m_capabilityOption.m_zoneMask) {
            return false;
        }
    }
    return true;
}

// Ends any edit and prepares the next one: the editor is emptied and the free index for a new mask
// is taken from the current list, which a save or delete may have changed.
void GuiMgrModel::enterMasksIdle() {
    logState();
    drawZoneLayer(true);
    const ZoneMaskSource* source = zoneSource();
    // ZONEMASK_MAX means that no index is free. A slot without a source gets the same value, so
    // isZoneAddAllowed refuses both cases.
    m_zoneMaskNextIdx = source ? source->nextZoneMaskIndex() : ZONEMASK_MAX;
    m_zoneMaskEditing = false;
    emit updateMaskIndex(QString());
    emit zoneEditDisable(m_zoneMaskNextIdx < ZONEMASK_MAX);
    emit zoneClearFields();
}

// Must hold before onZoneRadarSel runs, which casts the index to unsigned: -1 would become a huge
// slot number.
bool GuiMgrModel::isZoneRadarSelValid() const {
    bool ok = false;
    const GuiZoneRadarSelInd event = Event::FromVariant<GuiZoneRadarSelInd>(scxmlEvent(), &ok);
    return ok && event.getRadarIndex() >= 0 && event.getRadarIndex() < NUM_SLOTS;
}

void GuiMgrModel::onZoneRadarSel() {
    const GuiZoneRadarSelInd event = Event::FromVariant<GuiZoneRadarSelInd>(scxmlEvent());
    logEventName("GuiZoneRadarSelInd");
    m_zoneRadarIdx = static_cast<uint32_t>(event.getRadarIndex());
    emit zoneSelectRadarIdx(event.getRadarIndex());
}

// The last condition guards onZoneMaskAdd, which indexes the configured radars without testing
// again. m_zoneMaskNextIdx is the value enterMasksIdle computed.
bool GuiMgrModel::isZoneAddAllowed() const {
    return zoneSource() != nullptr && m_zoneMaskNextIdx < ZONEMASK_MAX &&
           m_zoneRadarIdx < static_cast<uint32_t>(Config::getInstance()->radars.size());
}

void GuiMgrModel::onZoneMaskAdd() {
    logEventName("ZoneMaskAdd");
    // Set before the view hears of the new mask: its first field update already carries the mask index.
    m_zoneMaskEdit = ZoneData();
    if (isOrvelRadar(m_zoneRadarIdx)) {
        m_zoneMaskEdit.maskType = static_cast<uint8_t>(ZoneMaskModel::ZoneMaskType::HARD);
    }
    m_zoneMaskEdit.maskIndex = m_zoneMaskNextIdx;
    m_zoneMaskEdit.radarIndex = static_cast<int32_t>(m_zoneRadarIdx);
    const RadarFovConfig& fov = Config::getInstance()->radars[static_cast<int>(m_zoneRadarIdx)].fov;
    emit updateMaskIndex(zoneMaskLabel(m_zoneRadarIdx, m_zoneMaskNextIdx));
    // The maximum goes before the minimum here, unlike in the mask fields.
    emit updateMaskValues(fov.maxRangeMeter, fov.minRangeMeter);
    emit addLoadMaskFields();
}

// One guard for the four events that name a row. Each wraps the row in its own type, so the event
// name picks the conversion; another name leaves ok false and is refused. The handlers rely on
// this check when they use the row, the source and the configured radar.
bool GuiMgrModel::isZoneRowEvent() const {
    const ZoneMaskSource* source = zoneSource();
    if (!source) {
        return false;
    }
    const QString name = scxmlEvent().name();
    bool ok = false;
    int32_t row = -1;
    if (name == QLatin1String("GuiZoneMaskSelectInd")) {
        row = Event::FromVariant<GuiZoneMaskSelectInd>(scxmlEvent(), &ok).getListIndex();
    } else if (name == QLatin1String("GuiZoneMaskDeleteInd")) {
        row = Event::FromVariant<GuiZoneMaskDeleteInd>(scxmlEvent(), &ok).getListIndex();
    } else if (name == QLatin1String("GuiZoneMaskEnableInd")) {
        row = Event::FromVariant<GuiZoneMaskEnableInd>(scxmlEvent(), &ok).getListIndex();
    } else if (name == QLatin1String("GuiZoneMaskTypeInd")) {
        row = Event::FromVariant<GuiZoneMaskTypeInd>(scxmlEvent(), &ok).getListIndex();
    }
    // The row must exist now, not just when the view sent it: with 3 rows, 0 to 2 pass and 3 is
    // ignored.
    if (!ok || row < 0 || row >= source->zoneMaskCount() ||
        m_zoneRadarIdx >= static_cast<uint32_t>(Config::getInstance()->radars.size())) {
        Log::getInstance().print(WARN, UI, "%s: %s for row %d ignored", local(getId()).constData(),
                                 local(name).constData(), row);
        return false;
    }
    return true;
}

void GuiMgrModel::onZoneMaskSelect() {
    logEventName("GuiZoneMaskSelectInd");
    const int32_t row = Event::FromVariant<GuiZoneMaskSelectInd>(scxmlEvent()).getListIndex();
    m_zoneMaskEditing = true;
    m_zoneMaskEditIdx = row;
    // A copy, so that the edited values and the row can differ. The row was checked by
    // isZoneRowEvent, hence no test for null here.
    m_zoneMaskEdit = *zoneSource()->zoneMaskAt(row);
    const ZoneData& zone = m_zoneMaskEdit;
    const RadarFovConfig& fov = Config::getInstance()->radars[static_cast<int>(m_zoneRadarIdx)].fov;
    emit updateMaskIndex(zoneMaskLabel(m_zoneRadarIdx, zone.maskIndex));
    emit zoneRadarSelDisable();
    emit updateMaskValues(fov.maxRangeMeter, fov.minRangeMeter);
    // Name and type come first, then the ten values in the order of ZONE_FIELD_NAMES. Velocities
    // are shown with one decimal, so a stored 1.26 appears as 1.3, and saving from these texts
    // stores 1.3.
    emit loadMaskFields(
        {zone.name, QString::number(zone.maskType), QString::number(zone.azMin), QString::number(zone.azMax),
         QString::number(zone.elMin), QString::number(zone.elMax), QString::number(zone.rangeMin),
         QString::number(zone.rangeMax), QString::number(static_cast<double>(zone.velocityMinFloat), 'f', 1),
         QString::number(static_cast<double>(zone.velocityMaxFloat), 'f', 1), QString::number(zone.rcsMin),
         QString::number(zone.rcsMax)});
}

void GuiMgrModel::onZoneMaskDeleteInd() {
    logEventName("GuiZoneMaskDeleteInd");
    // Kept in a member because enterMasksConfigDelete needs the row when this event is no longer
    // the current one.
    m_zoneMaskCurrentIdx = Event::FromVariant<GuiZoneMaskDeleteInd>(scxmlEvent()).getListIndex();
    emit zoneDisable(false, false);
}

void GuiMgrModel::onZoneMaskEnableInd() {
    logEventName("GuiZoneMaskEnableInd");
    const GuiZoneMaskEnableInd event = Event::FromVariant<GuiZoneMaskEnableInd>(scxmlEvent());
    // The row and the wanted value are both kept for enterMasksConfigEnable, which runs on a later
    // state entry.
    m_zoneMaskCurrentIdx = event.getListIndex();
    m_zoneMaskEnableValue = event.getEnabled();
    emit zoneDisable(false, false);
}

void GuiMgrModel::onZoneMaskTypeInd() {
    logEventName("GuiZoneMaskTypeInd");
    const GuiZoneMaskTypeInd event = Event::FromVariant<GuiZoneMaskTypeInd>(scxmlEvent());
    m_zoneMaskCurrentIdx = event.getListIndex();
    m_zoneMaskTypeValue = event.getMaskType();
    emit zoneDisable(false, false);
}

void GuiMgrModel::enterMasksUpdate() {
    logState();
    drawZoneLayer(false);
}

void GuiMgrModel::exitMasksChange() {
    // Brings back the events that deferZoneEvent and onZoneEditInterrupted put aside during the
    // change.
    popMaskEvents(m_zoneMaskQueue, ZONE_RELOAD);
}

void GuiMgrModel::onZoneInputErrors() {
    logEventName("ZoneInputErrors");
    sendDialogToSelf(QStringLiteral("Zone Mask Incorrect Inputs"), zoneInvalidFieldsText(),
                     GuiMgrDialogReq::BUTTONS_OK);
    // Wrong input gives up the whole edit: onZoneMaskCancel then restores the old row or removes
    // the new one.
    m_ctrl->raise(QStringLiteral("ZoneMaskCancel"));
}

// Undoes the preview of an existing mask. Field updates have already overwritten its row, so the
// last stored values are taken from the configuration and put back under the same mask index.
void GuiMgrModel::restoreZoneMask() {
    Config* config = Config::getInstance();
    if (m_zoneRadarIdx >= static_cast<uint32_t>(config->radars.size()) || !zoneSource()) {
        return;
    }
    QVector<ZoneMaskConfig>& masks = config->radars[static_cast<int>(m_zoneRadarIdx)].zoneMasks;
    const ZoneMaskConfig* mask = findMask(masks, m_zoneMaskEdit.maskIndex);
    if (!mask) {
        // Gone from the configuration meanwhile: the row keeps the edited values until the next reload.
        return;
    }
    m_zoneMaskEdit = zoneFromConfig(*mask, m_zoneRadarIdx);
    zoneSource()->addZoneMask(m_zoneMaskEdit);
}

void GuiMgrModel::onZoneMaskCancel() {
    logEventName("ZoneMaskCancel");
    ZoneMaskSource* source = zoneSource();
    if (m_zoneMaskEditing) {
        restoreZoneMask();
    } else if (source) {
        // Only the new mask goes: before the view's first field update there is no row of it yet.
        const int32_t last = source->zoneMaskCount() - 1;
        const ZoneData* row = source->zoneMaskAt(last);
        // The index comparison protects the other masks. With masks 0 and 1 listed and new mask 2
        // cancelled before its first update, the last row is mask 1 and must stay.
        if (row && row->maskIndex == m_zoneMaskEdit.maskIndex) {
            source->removeZoneMask(last);
        }
    }
    GuiDrawZoneMaskInd draw(static_cast<int32_t>(m_zoneRadarIdx));
    m_ctrl->raise(draw, true);
}

void GuiMgrModel::onZoneEditInterrupted() {
    logEventName(local(scxmlEvent().name()).constData());
    // The edit is cancelled and the event deferred, so it is handled after the change has ended
    // and not against a half-edited list.
    m_ctrl->raise(QStringLiteral("ZoneMaskCancel"));
    deferMaskEvent(m_zoneMaskQueue);
}

void GuiMgrModel::deferZoneEvent() {
    logEventName(local(scxmlEvent().name()).constData());
    deferMaskEvent(m_zoneMaskQueue);
}

void GuiMgrModel::enterMasksEditInitial() {
    logState();
    emit zoneEditEnable();
    // Asks the view for its current fields. They come back through zoneSendData and reach
    // onZoneDynamic as the initial updates.
    emit zoneDynamicGetData();
}

void GuiMgrModel::exitMasksEditInitial() {
    // Leaving the state drops a pending redraw, which would otherwise fire in a state that doesn't
    // expect it.
    m_zoneMaskRedrawTimer.stop();
}

void GuiMgrModel::onZoneDynamic(bool initial) {
    bool ok = false;
    const GuiZoneMaskDynamicInd event = Event::FromVariant<GuiZoneMaskDynamicInd>(scxmlEvent(), &ok);
    ZoneMaskSource* source = zoneSource();
    if (!ok || !source) {
        return;
    }
    if (!initial) {
        logEventName("GuiZoneMaskDynamicInd");
    }
    // Each update replaces the whole record, and it carries the index and enabled flag along
    // because zoneRecordFromTexts copied them from the previous one.
    m_zoneMaskEdit = event.getZoneData();
    source->addZoneMask(m_zoneMaskEdit);
    if (initial) {
        // A burst of field updates while the fields load draws once, after the last.
        m_zoneMaskRedrawTimer.start(ZONE_REDRAW_DELAY_MS, false, 0);
        return;
    }
    GuiDrawZoneMaskInd draw(m_zoneMaskEdit.radarIndex);
    m_ctrl->raise(draw, true);
}

bool GuiMgrModel::isZoneRedrawTimeoutCurrent() const {
    // A timeout may already be queued when the timer is restarted by a further update. Comparing
    // the timer id keeps such an old one from drawing early.
    return Timer::isCurrent(m_zoneMaskRedrawTimer.getId(), scxmlEvent());
}

void GuiMgrModel::onZoneRedrawTimeout() {
    GuiDrawZoneMaskInd draw(m_zoneMaskEdit.radarIndex);
    m_ctrl->raise(draw, true);
}

void GuiMgrModel::onZoneMaskSaveInd() {
    logEventName("GuiZoneMaskSaveInd");
    emit zoneDisable(false, false);
    // enterMasksConfigSave reads the record from here, so the checked values must replace those of
    // the last preview first.
    m_zoneMaskEdit = Event::FromVariant<GuiZoneMaskSaveInd>(scxmlEvent()).getZoneData();
}

// Queues a change to the selected slot's masks and keeps the sequence number by which
// isZoneConfigRsp knows the answer. The slot is captured by value, so selecting another radar
// before the change runs can't redirect it. The slot is checked again inside, as the configuration
// may have lost radars by then.
void GuiMgrModel::writeZoneMasks(std::function<bool(QVector<ZoneMaskConfig>&)> change) {
    const uint32_t slot = m_zoneRadarIdx;
    m_zoneConfigSeq = queueConfigWrite(
        [slot, change](Config& config) {
            return slot < static_cast<uint32_t>(config.radars.size()) &&
                   change(config.radars[static_cast<int>(slot)].zoneMasks);
        },
        ZONE_RELOAD);
}

void GuiMgrModel::enterMasksConfigSave() {
    logState();
    if (ZoneMaskSource* source = zoneSource()) {
        source->addZoneMask(m_zoneMaskEdit);
    }
    // The write runs from a copy, because m_zoneMaskEdit may change before the queued function is
    // called.
    const ZoneData zone = m_zoneMaskEdit;
    if (m_zoneMaskEditing) {
        writeZoneMasks([zone](QVector<ZoneMaskConfig>& masks) {
            ZoneMaskConfig* mask = findMask(masks, zone.maskIndex);
            // A mask deleted meanwhile is not created again; the change reports false instead.
            if (!mask) {
                return false;
            }
            zoneIntoConfig(zone, *mask);
            return true;
        });
        return;
    }
    Log::getInstance().print(DEBUG, UI, "---Add new zone, radar selected index: %u", m_zoneRadarIdx);
    writeZoneMasks([zone](QVector<ZoneMaskConfig>& masks) {
        if (findMask(masks, zone.maskIndex)) {
            // Another writer took the index meanwhile: two masks of one index would break the rows.
            return false;
        }
        ZoneMaskConfig mask;
        zoneIntoConfig(zone, mask);
        // zoneIntoConfig leaves the integer velocities alone, so a new mask needs them set here.
        mask.velocityMin = 0;
        mask.velocityMax = 0;
        // Appended at the end, which matches the new row's place in the list; onZoneStored relies
        // on that place.
        masks.push_back(mask);
        return true;
    });
}

bool GuiMgrModel::isZoneConfigRsp() const {
    return isConfigRspFor(m_zoneConfigSeq);
}

// Checks one row against the others of its slot. A row that doesn't exist, -1 included, gives no
// warning. The warning is only a notice: the mask is stored already.
void GuiMgrModel::zoneOverlapWarning(int32_t row) {
    const ZoneMaskSource* source = zoneSource();
    const ZoneData* zone = source ? source->zoneMaskAt(row) : nullptr;
    if (zone && source->zoneMaskOverlaps(row, *zone)) {
        m_ctrl->send(QStringLiteral("AlertIgnoreZonesOverlapWarning"), m_ctrl->getName());
    }
}

void GuiMgrModel::onZoneStored(bool typeChange) {
    if (typeChange) {
        logEventName("ZoneMaskType");
        zoneOverlapWarning(m_zoneMaskCurrentIdx);
        return;
    }
    logEventName("ZoneMaskSave");
    const ZoneMaskSource* source = zoneSource();
    // An edited mask keeps its row and a new one is the last: with 4 rows after adding, row 3 is
    // checked. Without a source the row is -1.
    const int32_t row = m_zoneMaskEditing ? m_zoneMaskEditIdx : (source ? source->zoneMaskCount() - 1 : -1);
    zoneOverlapWarning(row);
}

// Shared by the states that program the radar after a change; doneEvent names the event that ends
// the particular step. It is raised when there is nothing to send, on an answer, on a timeout or
// when the radar disconnects, so the step can't hang.
void GuiMgrModel::enterMasksRadarStep(const char* doneEvent) {
    logState();
    m_zoneProgramDone = QString::fromLatin1(doneEvent);
    m_zoneProgramSlot = -1;
    const uint32_t slot = m_zoneRadarIdx;
    // A Brenvo radar keeps its zone masks in the configuration only.
    if (!isConnected(slot) || isOrvelRadar(slot)) {
        m_ctrl->raise(m_zoneProgramDone);
        return;
    }
    m_zoneProgramSeq = m_ctrl->getSequenceMap().nextSeq();
    RadarMgrProgramReq request(PROGRAM_ZONE_MASKS);
    m_ctrl->send(request, QStringLiteral("RadarMgr") + QString::number(slot), m_ctrl->getName(),
                 m_zoneProgramSeq);
    // From here on the step counts as waiting. The slot is stored because the answer and a
    // disconnect are matched against it.
    m_zoneProgramSlot = static_cast<int32_t>(slot);
    m_zoneRadarTimer.start(m_maskRadarTimeoutMs, false, 0);
}

void GuiMgrModel::exitMasksRadarStep() {
    m_zoneRadarTimer.stop();
    m_zoneProgramSlot = -1;
}

// Accepts an answer only while one is awaited, with the sequence number of the latest request and
// from the radar it was sent to. A late answer to an earlier request fails the number test.
bool GuiMgrModel::isZoneProgramRsp() const {
    bool ok = false;
    const RadarMgrProgramRsp response = Event::FromVariant<RadarMgrProgramRsp>(scxmlEvent(), &ok);
    return ok && m_zoneProgramSlot >= 0 && response.getSeq() == m_zoneProgramSeq &&
           slotOfArlinkSender(response.getSender()) == m_zoneProgramSlot;
}

void GuiMgrModel::onZoneProgramRsp() {
    const RadarMgrProgramRsp response = Event::FromVariant<RadarMgrProgramRsp>(scxmlEvent());
    Log::getInstance().logStatusEvent(TRACE, UI, getId(), response);
    // A failure is shown but undoes nothing: the mask stays in the configuration and the step ends
    // as after a success.
    if (response.getStatus() != QLatin1String(STATUS_SUCCESS)) {
        sendDialogToSelf(QStringLiteral("Radar Error"),
                         QStringLiteral("Failed to send zone mask command to radar."),
                         GuiMgrDialogReq::BUTTONS_OK_ABORT);
    }
    m_zoneProgramSlot = -1;
    m_ctrl->raise(m_zoneProgramDone);
}

bool GuiMgrModel::isZoneRadarTimeoutCurrent() const {
    return Timer::isCurrent(m_zoneRadarTimer.getId(), scxmlEvent());
}

void GuiMgrModel::onZoneRadarTimeout() {
    logEventName("ZoneMaskRadarTimeout");
    // The slot is read for the log, counted from 1, before it is reset below.
    Log::getInstance().print(ERROR, UI, "%s: no zone mask answer from radar %d", local(getId()).constData(),
                             m_zoneProgramSlot + 1);
    sendDialogToSelf(QStringLiteral("Radar Error"),
                     QStringLiteral("Failed to send zone mask command to radar."),
                     GuiMgrDialogReq::BUTTONS_OK_ABORT);
    m_zoneProgramSlot = -1;
    m_ctrl->raise(m_zoneProgramDone);
}

void GuiMgrModel::enterMasksConfigDelete() {
    logState();
    ZoneMaskSource* source = zoneSource();
    const ZoneData* zone = source ? source->zoneMaskAt(m_zoneMaskCurrentIdx) : nullptr;
    if (!zone) {
        // With no row there is nothing to write, so no answer would come; the done event has to be
        // raised here to leave the state.
        m_ctrl->raise(QStringLiteral("ZoneMaskDeleteDone"));
        return;
    }
    // Copied before the row is removed, since zone points to that row.
    const int32_t maskIndex = zone->maskIndex;
    source->removeZoneMask(m_zoneMaskCurrentIdx);
    writeZoneMasks([maskIndex](QVector<ZoneMaskConfig>& masks) {
        for (int i = 0; i < masks.size(); ++i) {
            // Matched by mask index and not by row, as the configuration may have changed since
            // the row was listed. The loop ends right after the removal, because the later
            // positions have shifted.
            if (masks[i].maskIndex == maskIndex) {
                masks.remove(i);
                return true;
            }
        }
        return false;
    });
}

void GuiMgrModel::enterMasksConfigEnable() {
    logState();
    ZoneMaskSource* source = zoneSource();
    const ZoneData* zone = source ? source->zoneMaskAt(m_zoneMaskCurrentIdx) : nullptr;
    // If the row is missing or the list doesn't take the new value, nothing is written and the
    // step is finished at once.
    if (!zone || !source->setZoneMaskEnabled(m_zoneMaskCurrentIdx, m_zoneMaskEnableValue)) {
        m_ctrl->raise(QStringLiteral("ZoneMaskEnableDone"));
        return;
    }
    const int32_t maskIndex = zone->maskIndex;
    const bool enabled = m_zoneMaskEnableValue;
    writeZoneMasks([maskIndex, enabled](QVector<ZoneMaskConfig>& masks) {
        ZoneMaskConfig* mask = findMask(masks, maskIndex);
        if (mask) {
            mask->enabled = enabled;
        }
        return mask != nullptr;
    });
}

void GuiMgrModel::enterMasksConfigType() {
    logState();
    ZoneMaskSource* source = zoneSource();
    const ZoneData* zone = source ? source->zoneMaskAt(m_zoneMaskCurrentIdx) : nullptr;
    if (!zone) {
        m_ctrl->raise(QStringLiteral("ZoneMaskTypeDone"));
        return;
    }
    const int32_t maskIndex = zone->maskIndex;
    // Fits into eight bits because zoneMaskTypeChange has already refused negative types; the
    // value reaches the row and the configuration alike.
    const auto type = static_cast<uint8_t>(m_zoneMaskTypeValue);
    source->setZoneMaskType(m_zoneMaskCurrentIdx, type);
    // Written even when the type is unchanged: the radar is programmed again either way.
    writeZoneMasks([maskIndex, type](QVector<ZoneMaskConfig>& masks) {
        ZoneMaskConfig* mask = findMask(masks, maskIndex);
        if (mask) {
            mask->maskType = type;
        }
        return mask != nullptr;
    });
}

} // namespace kelda
