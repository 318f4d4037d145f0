// The masks tab's polygon section: polygon zones drawn on the map, checked for crossing edges, stored in
// the configuration and then loaded into every connected Brenvo radar (its zones cleared first).

#include "common/Log.h"
#include "common/Timer.h"
#include "config/Config.h"
#include "config/PolygonCoordConfig.h"
#include "events/GuiMgrDialogReq.h"
#include "events/GuiPolygonZoneDeleteInd.h"
#include "events/GuiPolygonZoneEnableInd.h"
#include "events/GuiPolygonZoneSelectInd.h"
#include "events/RadarMgrProgramReq.h"
#include "events/RadarMgrProgramRsp.h"
#include "models/guimgr/GuiMgrModel.h"

#include <cmath>

namespace kelda {

namespace {

// Program types of the Brenvo radars' polygon zones.
constexpr int32_t PROGRAM_POLYGONS_LOAD = 17;
// In use the order is the reverse of the numbers: a radar is sent 18 first, and 17 once it has
// confirmed the clearing.
constexpr int32_t PROGRAM_POLYGONS_CLEAR = 18;
// The section's reload: of a configuration load it deferred, or of one of its writes answered after it
// was given up.
const char* const POLYGON_RELOAD = "PolygonZoneDeferredLoad";
// The single-precision machine epsilon: orientations this close to zero count as collinear.
constexpr float COLLINEAR_EPSILON = 1.1920929e-7f;
// Kept in double so that polygonZoneSave can compare the parsed height before narrowing it to
// float.
constexpr double AGL_UNLIMITED = PolygonZoneData::AGL_UNLIMITED_M;

QByteArray local(const QString& text) {
    return text.toLocal8Bit();
}

// `failure` follows "Radar N", hence its leading space, and `timeoutSuffix` closes the list of
// radar numbers. `doneEvent` is raised when the step ends, whether the radars succeeded, failed or
// stayed silent.
struct StepTexts {
    const char* failure;
    const char* timeoutSuffix;
    const char* doneEvent;
};

// Returns references to statics, so callers may use the texts without copying. Save, like any
// value outside the enumeration, gets the save texts after the switch.
const StepTexts& stepTexts(GuiMgrModel::PolygonStep step) {
    static const StepTexts save{" failed to send zone mask(s).", ".", "PolygonZoneIdle"};
    static const StepTexts remove{" failed to send zone mask(s) after deleting.", " after deleting.",
                                  "PolygonZoneDeleteDone"};
    static const StepTexts enable{" failed to send zone mask(s) after enabling/disabling.",
                                  " after enabling/disabling.", "PolygonZoneEnableDone"};
    switch (step) {
    case GuiMgrModel::PolygonStep::Delete:
        return remove;
    case GuiMgrModel::PolygonStep::Enable:
        return enable;
    case GuiMgrModel::PolygonStep::Save:
        break;
    }
    return save;
}

// The sign of the cross product tells on which side of the line a-b the point c lies: 1 for left,
// with longitude to the right and latitude up, 2 for right and 0 for on the line. With a at
// latitude 0, longitude 0 and b at latitude 0, longitude 1, a point at latitude 1 gives o = 1 and
// so 1; at latitude -1 it gives 2.
int orientation(const PolygonCoordConfig& a, const PolygonCoordConfig& b, const PolygonCoordConfig& c) {
    const float o = (c.latitude - a.latitude) * (b.longitude - a.longitude) -
                    (c.longitude - a.longitude) * (b.latitude - a.latitude);
    if (std::fabs(o) <= COLLINEAR_EPSILON) {
        return 0;
    }
    return o > 0.0f ? 1 : 2;
}

// Tests just the bounding box of p-q, so it means "on the segment" only for a point already known
// to be collinear with it. The bounds are inclusive: touching an end counts.
bool onSegment(const PolygonCoordConfig& p, const PolygonCoordConfig& q, const PolygonCoordConfig& r) {
    return std::min(p.latitude, q.latitude) <= r.latitude && r.latitude <= std::max(p.latitude, q.latitude) &&
           std::min(p.longitude, q.longitude) <= r.longitude &&
           r.longitude <= std::max(p.longitude, q.longitude);
}

// Unlike the global section, this one accepts no "RadarMgr" sender, since polygon requests go only
// to Orvel radars. A name without a valid slot number after the prefix gives -1.
int slotOfOrvelSender(const QString& sender) {
    static const QString orvel = QStringLiteral("RadarOrvMgr");
    if (!sender.startsWith(orvel)) {
        return -1;
    }
    bool ok = false;
    const int slot = sender.mid(orvel.size()).toInt(&ok);
    return ok && slot >= 0 && slot < GuiMgrModel::NUM_SLOTS ? slot : -1;
}

// The sign is tested before the cast because -1 would turn into 4294967295 and could match an
// index of that value. The pointer leads into the vector itself and holds only until the vector is
// resized.
PolygonZoneConfig* findZone(QVector<PolygonZoneConfig>& zones, uint32_t zoneIndex) {
    for (PolygonZoneConfig& zone : zones) {
        if (zone.zoneIndex >= 0 && static_cast<uint32_t>(zone.zoneIndex) == zoneIndex) {
            return &zone;
        }
    }
    return nullptr;
}

} // namespace

// ---- Geometry.

void GuiMgrModel::unwrapLongitudes(QVector<PolygonCoordConfig>& pairs) {
    const int n = pairs.size();
    bool crosses = false;
    for (int i = 0; i < n && !crosses; ++i) {
        // An edge wider than 180 degrees is taken to cross the date line, and the modulo brings in
        // the closing edge too. For an empty list the loop body is not entered, so there is no
        // division by zero.
        crosses = std::fabs(pairs[i].longitude - pairs[(i + 1) % n].longitude) > 180.0f;
    }
    if (!crosses) {
        return;
    }
    // Shifting every western point keeps the shape whole: 179 and -179 become 179 and 181, two
    // degrees apart and no longer 358. The results can exceed 180, so callers must bring a
    // longitude back before showing it.
    for (PolygonCoordConfig& point : pairs) {
        if (point.longitude < 0.0f) {
            point.longitude += 360.0f;
        }
    }
}

// Two segments cross when the ends of each lie on different sides of the other. For (0,0)-(2,2)
// and (0,2)-(2,0), as latitude and longitude, the four orientations are 2, 1, 1, 2, so both pairs
// differ and the answer is true.
bool GuiMgrModel::segmentsIntersect(const PolygonCoordConfig& p1, const PolygonCoordConfig& q1,
                                    const PolygonCoordConfig& p2, const PolygonCoordConfig& q2) {
    const int o1 = orientation(p1, q1, p2);
    const int o2 = orientation(p1, q1, q2);
    const int o3 = orientation(p2, q2, p1);
    const int o4 = orientation(p2, q2, q1);
    if (o1 != o2 && o3 != o4) {
        return true;
    }
    // Reached when the side test did not decide, as with segments on one line. They then meet only
    // if an end of one lies within the other.
    return (o1 == 0 && onSegment(p1, q1, p2)) || (o2 == 0 && onSegment(p1, q1, q2)) ||
           (o3 == 0 && onSegment(p2, q2, p1)) || (o4 == 0 && onSegment(p2, q2, q1));
}

// Takes the points by value, because unwrapping changes them and the caller's list must keep its
// real longitudes.
bool GuiMgrModel::polygonIntersects(QVector<PolygonCoordConfig> pairs) {
    unwrapLongitudes(pairs);
    const int n = pairs.size();
    // Three points or fewer have no two edges without a common point, so there is nothing to
    // compare.
    if (n < 4) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        // Starts at i + 2 because neighbouring edges share a point and would be reported as
        // crossing. For four points the pairs compared are edges 0 and 2, then 1 and 3.
        for (int j = i + 2; j < n; ++j) {
            if ((j + 1) % n == i) {
                continue; // the closing edge meets edge 0 at the first point
            }
            if (segmentsIntersect(pairs[i], pairs[(i + 1) % n], pairs[j], pairs[(j + 1) % n])) {
                return true;
            }
        }
    }
    return false;
}

// The label sits at the mean of the corner points, not at the centre of the area. A missing zone
// or one without points gives an invalid coordinate and avoids dividing by zero.
QGeoCoordinate GuiMgrModel::polygonZoneLabelPos(int listIndex) const {
    const PolygonZoneData* zone = m_polygonZoneMaskModel->zoneAt(listIndex);
    if (!zone || !zone->coords || zone->coords->count() == 0) {
        return QGeoCoordinate();
    }
    QVector<PolygonCoordConfig> pairs = zone->coords->coordinatePairs();
    // Without this the mean of 179 and -179 would be 0, on the far side of the globe; unwrapped it
    // is 180.
    unwrapLongitudes(pairs);
    double latitude = 0.0;
    double longitude = 0.0;
    for (const PolygonCoordConfig& point : pairs) {
        latitude += point.latitude;
        longitude += point.longitude;
    }
    latitude /= pairs.size();
    longitude /= pairs.size();
    // Brings the mean back into the usual range: points at 179 and -175 average to 182, which
    // becomes -178.
    if (longitude > 180.0) {
        longitude -= 360.0;
    }
    return QGeoCoordinate(latitude, longitude);
}

void GuiMgrModel::setEditingPolygon(bool editing) {
    // The signal goes out only on a real change, so callers may set the same value again freely.
    if (editing != m_editingPolygon) {
        m_editingPolygon = editing;
        emit editingPolygonChanged(editing);
    }
}

// ---- Calls of the view and the map.

void GuiMgrModel::polygonZoneSelect(int listIndex) {
    // The row is not checked here. isPolygonRowEvent checks it when the event is handled, because
    // the list can have changed by then.
    GuiPolygonZoneSelectInd event(listIndex);
    m_ctrl->raise(event, true);
}

void GuiMgrModel::polygonZoneDelete(int listIndex) {
    Log::getInstance().print(DEBUG, UI, "---Delete polygon zone index: %d", listIndex);
    GuiPolygonZoneDeleteInd event(listIndex);
    m_ctrl->raise(event, true);
}

void GuiMgrModel::polygonZoneEnable(int listIndex, bool enabled) {
    Log::getInstance().print(DEBUG, UI, "---enablePolygonZone: %d", listIndex);
    GuiPolygonZoneEnableInd event(listIndex, enabled);
    m_ctrl->raise(event, true);
}

// A zone being added is taken to be the last row, where enterZoneEdit has put it. With an empty
// list the result is -1, so callers test the zone they look up.
int32_t GuiMgrModel::polygonEditRow() const {
    return m_polygonZoneEditing ? m_polygonZoneEditIdx : m_polygonZoneMaskModel->count() - 1;
}

// With `saving` false this only puts the typed name and height into the row. With `saving` true it
// also checks the points, then raises either PolygonZoneSave or, after a dialog,
// PolygonZoneCancel; the configuration is not written here.
void GuiMgrModel::polygonZoneSave(bool saving, QString name, QString agl_m) {
    // Outside an edit the record is stale: writing it back would overwrite some other zone.
    if (!m_polygonZoneEditActive) {
        Log::getInstance().print(WARN, UI, "%s: polygon zone save outside an edit ignored",
                                 local(getId()).constData());
        return;
    }
    m_polygonZoneEdit.name = name;
    // Unlimited is the default and remains for an empty field or text that is not a number.
    m_polygonZoneEdit.agl_m = PolygonZoneData::AGL_UNLIMITED_M;
    bool ok = false;
    const double height = agl_m.trimmed().toDouble(&ok);
    if (!agl_m.trimmed().isEmpty() && ok) {
        // The negated comparison sends zero, negative numbers and NaN to 0, so "-5" gives 0 and
        // "120.5" stays 120.5. Greater heights are capped before the narrowing to float.
        m_polygonZoneEdit.agl_m = !(height > 0.0)          ? 0.0f
                                  : height > AGL_UNLIMITED ? PolygonZoneData::AGL_UNLIMITED_M
                                                           : static_cast<float>(height);
    }
    if (!saving) {
        m_polygonZoneMaskModel->addData(m_polygonZoneEdit);
        return;
    }
    m_polygonZoneEdit.currentlySelected = false;
    // The row's list is the one marker changes go through, so the check and the later write must
    // use it and not an older list in the record.
    if (const PolygonZoneData* zone = m_polygonZoneMaskModel->zoneAt(polygonEditRow())) {
        m_polygonZoneEdit.coords = zone->coords;
    }
    const QVector<PolygonCoordConfig> points = m_polygonZoneEdit.coords->coordinatePairs();
    QString refusal;
    // Crossing is tested first, but polygonIntersects answers false below four points, so a zone
    // of zero to two points always gets the second text. A triangle passes both tests.
    if (polygonIntersects(points)) {
        refusal = QStringLiteral("Zone cannot have intersecting lines.");
    } else if (points.size() < 3) {
        refusal = QStringLiteral("Zone needs at least three points.");
    }
    if (refusal.isEmpty()) {
        m_ctrl->raise(QStringLiteral("PolygonZoneSave"));
        return;
    }
    Log::getInstance().print(WARN, UI, "%s", local(refusal).constData());
    sendDialogToSelf(QStringLiteral("Zone Mask Incorrect"), refusal, GuiMgrDialogReq::BUTTONS_OK);
    m_ctrl->raise(QStringLiteral("PolygonZoneCancel"));
}

void GuiMgrModel::removeLastPolygonMarker() {
    if (!m_polygonZoneEditActive) {
        return;
    }
    const int32_t row = polygonEditRow();
    const PolygonZoneData* zone = m_polygonZoneMaskModel->zoneAt(row);
    if (!zone || zone->coords->count() == 0) {
        return;
    }
    // Taken before the removal, because the signal names the marker that goes: of five points it
    // is index 4.
    const int markerIndex = zone->coords->count() - 1;
    m_polygonZoneMaskModel->removeLastMarker(row);
    emit removeLastMarker(markerIndex);
}

void GuiMgrModel::doneAddingMarkers() {
    if (!m_polygonZoneEditActive) {
        return;
    }
    // Ends the placing of new points and goes over to moving existing ones; enterZoneEdit does the
    // same directly for a zone that already exists.
    m_drawingPolygon = false;
    setEditingPolygon(true);
    m_ctrl->raise(QStringLiteral("PolygonZoneAddDone"));
}

// ---- Loading.

void GuiMgrModel::checkConfigPolygonZones() {
    const Config* config = Config::getInstance();
    PolygonZoneMaskModel& model = *m_polygonZoneMaskModel;
    // The rows are rebuilt from nothing, so anything in the model that the configuration lacks is
    // lost here.
    model.clear();
    QStringList errors;
    for (int n = 0; n < config->polygonZones.size(); ++n) {
        const PolygonZoneConfig& configured = config->polygonZones[n];
        model.addData(PolygonZoneData(configured.name, nullptr, configured.agl_m,
                                      static_cast<uint32_t>(configured.zoneIndex), false,
                                      configured.enabled));
        // The row is looked up by zone index after the insertion, so the points go to the row that
        // carries this index. A negative configured index finds no row, and its points are
        // skipped.
        int32_t row = -1;
        for (int32_t r = 0; r < model.count(); ++r) {
            if (configured.zoneIndex >= 0 &&
                model.zoneAt(r)->zoneIndex == static_cast<uint32_t>(configured.zoneIndex)) {
                row = r;
            }
        }
        if (row < 0) {
            continue;
        }
        for (const PolygonCoordConfig& point : configured.coords) {
            model.addCoordinate(row, QGeoCoordinate(point.latitude, point.longitude));
        }
        // A crossing zone is reported but stays in the list, so the operator can see it and
        // correct it. The number in the text is its position in the configuration, counted from
        // zero, not its zone index.
        if (polygonIntersects(model.zoneAt(row)->coords->coordinatePairs())) {
            errors << QStringLiteral("Z%1 detected intersecting lines.").arg(n);
        }
    }
    if (errors.isEmpty()) {
        return;
    }
    const QString message = QStringLiteral("RadarConfig contains invalid Brenvo Masks:\n  ") +
                            errors.join(QStringLiteral("\n  "));
    Log::getInstance().print(WARN, UI, "%s", local(message).constData());
    sendDialogToSelf(QStringLiteral("Zone Mask Load Config Error"), message,
                     GuiMgrDialogReq::BUTTONS_OK_ABORT);
}

void GuiMgrModel::restorePolygonZone() {
    Config* config = Config::getInstance();
    const PolygonZoneConfig* configured = findZone(config->polygonZones, m_polygonZoneEdit.zoneIndex);
    // If the zone has meanwhile left the configuration there is nothing to go back to, and the row
    // is left as it is.
    if (!configured) {
        return;
    }
    m_polygonZoneEdit.name = configured->name;
    m_polygonZoneEdit.enabled = configured->enabled;
    m_polygonZoneEdit.agl_m = configured->agl_m;
    m_polygonZoneEdit.currentlySelected = false;
    // The record shares its point list with the row, so moved points have already changed the row.
    // They must be put back in that same list, not in a new one.
    if (!m_polygonZoneEdit.coords->setCoordinatePairs(configured->coords)) {
        // Points undone while the layer was hidden: the count differs, so the list is rebuilt.
        m_polygonZoneEdit.coords->clear();
        for (const PolygonCoordConfig& point : configured->coords) {
            m_polygonZoneEdit.coords->addCoordinate(QGeoCoordinate(point.latitude, point.longitude));
        }
    }
    m_polygonZoneMaskModel->addData(m_polygonZoneEdit);
    emit redrawPolygon();
}

// ---- The region masksTabPolygonZone.

void GuiMgrModel::enterPolygonRoot() {
    logState();
    checkConfigPolygonZones();
    // The zones are not drawn on entry but when this timer fires, in onPolygonDrawTimeout.
    m_polygonDrawTimer.start(POLYGON_DRAW_DELAY_MS, false, 0);
}

void GuiMgrModel::exitPolygonRoot() {
    m_polygonDrawTimer.stop();
}

bool GuiMgrModel::isPolygonDrawTimeoutCurrent() const {
    return Timer::isCurrent(m_polygonDrawTimer.getId(), scxmlEvent());
}

// When called with `disabled`, the drawing owed since a configuration load is settled, so
// onZonesDisabledEnable will not start the timer for it again. A hidden layer is not redrawn.
void GuiMgrModel::onPolygonDrawTimeout(bool disabled) {
    if (disabled) {
        m_polygonRedrawPending = false;
    }
    if (m_zoneMaskCheckBoxOn) {
        emit redrawPolygon();
    }
}

void GuiMgrModel::onPolygonRadarDisconnected() {
    const int slot = indicatedRadarSlot();
    // Nothing will answer for a radar that is gone; it takes the zones when it connects again.
    if (slot >= 0 && m_polygonPendingRadars.count(static_cast<uint32_t>(slot)) > 0) {
        polygonSlotDone(static_cast<uint32_t>(slot));
    }
}

void GuiMgrModel::enterZonesIdle() {
    logState();
    // The free index must be worked out before the signal below, which tells the view whether
    // another zone may be added.
    m_polygonZoneNextIdx = m_polygonZoneMaskModel->firstFreeZoneIndex();
    m_polygonZoneEditing = false;
    // A new list cuts the tie to the row edited last; otherwise a later change of the record's
    // points would still reach that row.
    m_polygonZoneEdit.coords = std::make_shared<PolygonCoordsModel>();
    emit polygonZoneEditDisable(m_polygonZoneNextIdx < POLYZONEMASK_MAX);
    emit polygonZoneClearFields();
}

bool GuiMgrModel::isPolygonAddAllowed() const {
    return m_polygonZoneNextIdx < POLYZONEMASK_MAX;
}

void GuiMgrModel::onPolygonZoneAdd() {
    logEventName("PolygonZoneAdd");
    // Uses the index found on entering idle. The editing flag was cleared there as well, and that
    // is what later marks this edit as an addition.
    m_polygonZoneEdit = PolygonZoneData(QString(), nullptr, PolygonZoneData::AGL_UNLIMITED_M,
                                        static_cast<uint32_t>(m_polygonZoneNextIdx), true, true);
}

// Must pass before the select, delete and enable handlers run: they take the row from the event
// without checking it again, and onPolygonZoneSelect dereferences it. An event of another name
// leaves `ok` false and is refused.
bool GuiMgrModel::isPolygonRowEvent() const {
    const QString name = scxmlEvent().name();
    bool ok = false;
    int32_t row = -1;
    if (name == QLatin1String("GuiPolygonZoneSelectInd")) {
        row = Event::FromVariant<GuiPolygonZoneSelectInd>(scxmlEvent(), &ok).getListIndex();
    } else if (name == QLatin1String("GuiPolygonZoneDeleteInd")) {
        row = Event::FromVariant<GuiPolygonZoneDeleteInd>(scxmlEvent(), &ok).getListIndex();
    } else if (name == QLatin1String("GuiPolygonZoneEnableInd")) {
        row = Event::FromVariant<GuiPolygonZoneEnableInd>(scxmlEvent(), &ok).getListIndex();
    }
    if (!ok || row < 0 || row >= m_polygonZoneMaskModel->count()) {
        Log::getInstance().print(WARN, UI, "%s: %s for row %d ignored", local(getId()).constData(),
                                 local(name).constData(), row);
        return false;
    }
    return true;
}

void GuiMgrModel::onPolygonZoneSelect() {
    logEventName("GuiPolygonZoneSelectInd");
    const int32_t row = Event::FromVariant<GuiPolygonZoneSelectInd>(scxmlEvent()).getListIndex();
    m_polygonZoneEditing = true;
    m_polygonZoneEditIdx = row;
    // Shares the row's point list: points the map moves change the row at once.
    m_polygonZoneEdit = *m_polygonZoneMaskModel->zoneAt(row);
    m_polygonZoneEdit.currentlySelected = true;
    emit updatePolygonEditFlag(true);
}

void GuiMgrModel::onPolygonZoneDeleteInd() {
    logEventName("GuiPolygonZoneDeleteInd");
    // Only the row is noted; enterZoneConfigDelete removes the zone.
    m_polygonZoneCurrentIdx = Event::FromVariant<GuiPolygonZoneDeleteInd>(scxmlEvent()).getListIndex();
    emit polygonZoneDisable();
}

void GuiMgrModel::onPolygonZoneEnableInd() {
    logEventName("GuiPolygonZoneEnableInd");
    const GuiPolygonZoneEnableInd event = Event::FromVariant<GuiPolygonZoneEnableInd>(scxmlEvent());
    m_polygonZoneCurrentIdx = event.getListIndex();
    // Kept with the row for enterZoneConfigEnable, which no longer has this event at hand.
    m_polygonZoneEnableValue = event.getEnabled();
    emit polygonZoneDisable();
}

void GuiMgrModel::enterZonesDisabled() {
    logState();
    emit polygonZoneDisable();
    m_polygonRedrawPending = false;
}

void GuiMgrModel::exitZonesDisabled() {
    m_polygonDrawTimer.stop();
}

void GuiMgrModel::onZonesDisabledLoad() {
    Log::getInstance().print(TRACE, UI, "%s: ConfigMgrLoadInd ignored", local(getId()).constData());
    // The rows follow the new configuration even while the section is disabled. The flag set below
    // records that their drawing is still owed.
    checkConfigPolygonZones();
    m_polygonDrawTimer.start(POLYGON_DRAW_DELAY_MS, false, 0);
    m_polygonRedrawPending = true;
}

void GuiMgrModel::onZonesDisabledEnable() {
    logEventName("GuiPolygonZoneEnable");
    // Leaving the disabled state stops the timer, so a drawing that had not come about by then is
    // timed anew. If it was drawn, the flag is already clear.
    if (m_polygonRedrawPending) {
        m_polygonDrawTimer.start(POLYGON_DRAW_DELAY_MS, false, 0);
    }
}

void GuiMgrModel::enterZonesUpdate() {
    logState();
    emit drawZoneMaskLayer(m_zoneMaskCheckBoxOn);
}

void GuiMgrModel::exitPolygonChange() {
    // Events deferred during the change are released here, on the way out, so they do not meet a
    // half-finished edit or write.
    popMaskEvents(m_polygonZoneQueue, POLYGON_RELOAD);
}

void GuiMgrModel::onPolygonZoneCancel() {
    logEventName("PolygonZoneCancel");
    // An existing zone goes back to its stored values; a new one has no stored values, so its row
    // is removed.
    if (m_polygonZoneEditing) {
        restorePolygonZone();
    } else {
        const int32_t last = m_polygonZoneMaskModel->count() - 1;
        const PolygonZoneData* zone = m_polygonZoneMaskModel->zoneAt(last);
        // The index is compared so that a cancel without the new row in place does not remove
        // another zone that happens to be last.
        if (zone && zone->zoneIndex == m_polygonZoneEdit.zoneIndex) {
            m_polygonZoneMaskModel->removeZone(last);
        }
    }
    emit updatePolygonEditFlag(false);
}

void GuiMgrModel::enterZoneEdit() {
    logState();
    // Opens polygonZoneSave, removeLastPolygonMarker and doneAddingMarkers, which refuse to work
    // while this flag is off.
    m_polygonZoneEditActive = true;
    emit polygonZoneEditEnable();
    // Must come before the selection signals below: for a new zone the last row is the one to
    // select, and it has to exist first.
    m_polygonZoneMaskModel->addData(m_polygonZoneEdit);
    // An existing zone already has its points, so its edit skips the drawing stage and raises
    // PolygonZoneAddDone at once. A new zone starts in drawing mode. With the layer hidden,
    // neither mode is entered.
    if (m_zoneMaskCheckBoxOn) {
        if (m_polygonZoneEditing) {
            m_drawingPolygon = false;
            setEditingPolygon(true);
            emit polygonZoneItemsSelected(m_polygonZoneEditIdx);
            m_ctrl->raise(QStringLiteral("PolygonZoneAddDone"));
        } else {
            m_drawingPolygon = true;
            emit polygonZoneItemsSelected(m_polygonZoneMaskModel->count() - 1);
            emit enableMaskCreateToolTip(true);
        }
    }
    emit showPolygonMarkers(true);
}

void GuiMgrModel::exitZoneEdit() {
    // Undoes what the edit switched on, whichever mode it was in, so saving, cancelling and
    // interruption need no clean-up of their own.
    m_polygonZoneEditActive = false;
    emit showPolygonMarkers(false);
    m_drawingPolygon = false;
    setEditingPolygon(false);
    emit enableMaskCreateToolTip(false);
}

void GuiMgrModel::onPolygonZoneSave() {
    logEventName("PolygonZoneSave");
    // The row gets the final values now; the configuration follows in enterZoneConfigSave from the
    // same record.
    m_polygonZoneMaskModel->addData(m_polygonZoneEdit);
    if (m_zoneMaskCheckBoxOn) {
        emit redrawPolygon();
    }
}

void GuiMgrModel::onPolygonEditInterrupted() {
    logEventName(local(scxmlEvent().name()).constData());
    // The edit is given up first, and the event that interrupted it is put aside to be handled
    // once the change is over.
    m_ctrl->raise(QStringLiteral("PolygonZoneCancel"));
    deferMaskEvent(m_polygonZoneQueue);
}

void GuiMgrModel::deferPolygonEvent() {
    logEventName(local(scxmlEvent().name()).constData());
    deferMaskEvent(m_polygonZoneQueue);
}

void GuiMgrModel::enterZoneConfigSave() {
    logState();
    // The change function runs later, when the record may already belong to another edit, so it
    // gets copies. Naming the members inside it would capture `this` and read whatever they hold
    // by then.
    const QString name = m_polygonZoneEdit.name;
    const uint32_t zoneIndex = m_polygonZoneEdit.zoneIndex;
    const bool enabled = m_polygonZoneEdit.enabled;
    const float agl = m_polygonZoneEdit.agl_m;
    const QVector<PolygonCoordConfig> points = m_polygonZoneEdit.coords->coordinatePairs();
    if (m_polygonZoneEditing) {
        m_polygonConfigSeq = queueConfigWrite(
            [=](Config& config) {
                PolygonZoneConfig* zone = findZone(config.polygonZones, zoneIndex);
                // The zone can have been removed between the edit and the write; returning false
                // then reports that nothing was changed, so a deleted zone does not come back.
                if (!zone) {
                    return false;
                }
                zone->name = name;
                zone->enabled = enabled;
                zone->agl_m = agl;
                zone->coords = points;
                return true;
            },
            POLYGON_RELOAD);
        return;
    }
    Log::getInstance().print(DEBUG, UI, "---Add new polygon zone");
    m_polygonConfigSeq = queueConfigWrite(
        [=](Config& config) {
            if (findZone(config.polygonZones, zoneIndex)) {
                // Another writer took the index meanwhile: two zones of one index would break the rows.
                return false;
            }
            PolygonZoneConfig zone;
            zone.name = name;
            zone.zoneIndex = static_cast<int32_t>(zoneIndex);
            zone.enabled = enabled;
            zone.agl_m = agl;
            zone.coords = points;
            config.polygonZones.push_back(zone);
            return true;
        },
        POLYGON_RELOAD);
}

bool GuiMgrModel::isPolygonConfigRsp() const {
    return isConfigRspFor(m_polygonConfigSeq);
}

void GuiMgrModel::enterPolygonRadarStep(PolygonStep step) {
    logState();
    m_polygonStep = step;
    m_polygonPendingRadars.clear();
    // Both requests to each radar carry this number. A fresh one on each entry keeps answers to an
    // earlier step from counting here.
    m_polygonProgramSeq = m_ctrl->getSequenceMap().nextSeq();
    for (uint32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        // Other radars are left out altogether, so they neither get a request nor hold up the
        // step.
        if (!isConnected(slot) || !isOrvelRadar(slot)) {
            continue;
        }
        // One bound for the whole programming, both requests of every radar.
        m_polygonCmdTimer.start(m_maskRadarTimeoutMs, false, 0);
        RadarMgrProgramReq request(PROGRAM_POLYGONS_CLEAR);
        m_ctrl->send(request, QStringLiteral("RadarOrvMgr") + QString::number(slot), m_ctrl->getName(),
                     m_polygonProgramSeq);
        // The map records which answer each radar still owes: the clearing first, the loading
        // afterwards.
        m_polygonPendingRadars[slot] = PROGRAM_POLYGONS_CLEAR;
    }
    // With no such radar connected no answer will come, so the step ends itself; the timer was not
    // started in that case.
    if (m_polygonPendingRadars.empty()) {
        m_ctrl->raise(QString::fromLatin1(stepTexts(step).doneEvent));
    }
}

void GuiMgrModel::exitPolygonRadarStep() {
    m_polygonCmdTimer.stop();
    // An answer arriving after the step finds no entry and is refused by isPolygonProgramRsp.
    m_polygonPendingRadars.clear();
}

bool GuiMgrModel::isPolygonProgramRsp() const {
    bool ok = false;
    const RadarMgrProgramRsp response = Event::FromVariant<RadarMgrProgramRsp>(scxmlEvent(), &ok);
    if (!ok || response.getSeq() != m_polygonProgramSeq) {
        return false;
    }
    const int slot = slotOfOrvelSender(response.getSender());
    return slot >= 0 && m_polygonPendingRadars.count(static_cast<uint32_t>(slot)) > 0;
}

// Successes, failures and disconnects all pass through here, so the step ends when the last radar
// is settled, however each one fared.
void GuiMgrModel::polygonSlotDone(uint32_t slot) {
    m_polygonPendingRadars.erase(slot);
    if (m_polygonPendingRadars.empty()) {
        m_ctrl->raise(QString::fromLatin1(stepTexts(m_polygonStep).doneEvent));
    }
}

// The slots are shown counted from one: slot 3 gives " Radar 4 has no polygon zones now." An empty
// list gives an empty text, so callers can append the result unconditionally.
QString GuiMgrModel::polygonClearedText(const std::vector<uint32_t>& radars) const {
    QString text;
    for (uint32_t slot : radars) {
        text += QStringLiteral(" Radar %1 has no polygon zones now.").arg(slot + 1);
    }
    return text;
}

void GuiMgrModel::onPolygonProgramRsp() {
    const RadarMgrProgramRsp response = Event::FromVariant<RadarMgrProgramRsp>(scxmlEvent());
    Log::getInstance().logStatusEvent(TRACE, UI, getId(), response);
    const auto slot = static_cast<uint32_t>(slotOfOrvelSender(response.getSender()));
    // The guard has ensured that the entry exists; without it the brackets would insert a new one
    // and the radar would be awaited for nothing.
    const int32_t awaited = m_polygonPendingRadars[slot];
    if (response.getStatus() == QLatin1String(STATUS_SUCCESS)) {
        // The loading is requested only after this radar has confirmed the clearing. With slots 0
        // and 3 at 18, a success from 0 sends it the load and moves it to 17 while 3 stays at 18;
        // the next success from 0 settles it.
        if (awaited == PROGRAM_POLYGONS_CLEAR) {
            RadarMgrProgramReq request(PROGRAM_POLYGONS_LOAD);
            m_ctrl->send(request, response.getSender(), m_ctrl->getName(), m_polygonProgramSeq);
            m_polygonPendingRadars[slot] = PROGRAM_POLYGONS_LOAD;
            return;
        }
        polygonSlotDone(slot);
        return;
    }
    // The radar manager can report an unsupported function in the reason or in the status itself,
    // so both are looked at before the step's general failure text is used.
    QString message = QStringLiteral("Radar ") + QString::number(slot + 1) +
                      (response.getReason() == QLatin1String(REASON_UNSUPPORTED) ||
                               response.getStatus() == QLatin1String(REASON_UNSUPPORTED)
                           ? QStringLiteral(" zone masking not supported.")
                           : QString::fromLatin1(stepTexts(m_polygonStep).failure));
    if (awaited == PROGRAM_POLYGONS_LOAD) {
        // Its zones were cleared and the load failed: it holds none now, and the operator must know.
        message += polygonClearedText({slot});
    }
    Log::getInstance().print(ERROR, UI, "%s: %s", local(getId()).constData(), local(message).constData());
    sendDialogToSelf(QStringLiteral("Radar Error"), message, GuiMgrDialogReq::BUTTONS_OK);
    // Unlike in the global section, a failure settles just this radar. The others go on, and each
    // failure shows its own dialog.
    polygonSlotDone(slot);
}

bool GuiMgrModel::isPolygonCmdTimeoutCurrent() const {
    return Timer::isCurrent(m_polygonCmdTimer.getId(), scxmlEvent());
}

void GuiMgrModel::onPolygonCmdTimeout() {
    logEventName("CmdResponseTimeout");
    QStringList numbers;
    std::vector<uint32_t> cleared;
    for (const auto& [slot, awaited] : m_polygonPendingRadars) {
        numbers << QString::number(slot + 1);
        // A radar awaiting the load has already confirmed its clearing, so it holds no zones. In a
        // delete step, slot 3 at this point gives "radar(s) 4 after deleting. Radar 4 has no
        // polygon zones now."
        if (awaited == PROGRAM_POLYGONS_LOAD) {
            cleared.push_back(slot);
        }
    }
    const QString message =
        QStringLiteral("Failed to send mask settings to radar(s) ") + numbers.join(QStringLiteral(", ")) +
        QString::fromLatin1(stepTexts(m_polygonStep).timeoutSuffix) + polygonClearedText(cleared);
    Log::getInstance().print(ERROR, UI, "%s: %s", local(getId()).constData(), local(message).constData());
    sendDialogToSelf(QStringLiteral("Radar Error"), message, GuiMgrDialogReq::BUTTONS_OK);
    // Cleared before the event is raised, so a late answer cannot end the step a second time.
    m_polygonPendingRadars.clear();
    m_ctrl->raise(QString::fromLatin1(stepTexts(m_polygonStep).doneEvent));
}

void GuiMgrModel::enterZoneConfigDelete() {
    logState();
    const PolygonZoneData* zone = m_polygonZoneMaskModel->zoneAt(m_polygonZoneCurrentIdx);
    // Without a row there is nothing to write, and no answer would come to end the step, so it is
    // ended here.
    if (!zone) {
        m_ctrl->raise(QStringLiteral("PolygonZoneDeleteDone"));
        return;
    }
    // Copied before the removal, because the pointer leads to the row about to go. The
    // configuration is searched by this index, as its order need not match that of the rows.
    const uint32_t zoneIndex = zone->zoneIndex;
    m_polygonZoneMaskModel->removeZone(m_polygonZoneCurrentIdx);
    m_polygonConfigSeq = queueConfigWrite(
        [zoneIndex](Config& config) {
            for (int i = 0; i < config.polygonZones.size(); ++i) {
                if (config.polygonZones[i].zoneIndex >= 0 &&
                    static_cast<uint32_t>(config.polygonZones[i].zoneIndex) == zoneIndex) {
                    config.polygonZones.remove(i);
                    // Returning right after the removal matters: the entries behind it have moved
                    // up, and going on with the loop would skip one.
                    return true;
                }
            }
            return false;
        },
        POLYGON_RELOAD);
}

void GuiMgrModel::enterZoneConfigEnable() {
    logState();
    const PolygonZoneData* zone = m_polygonZoneMaskModel->zoneAt(m_polygonZoneCurrentIdx);
    // If the row is gone or the model does not take the value, no write is queued and the step
    // must end itself.
    if (!zone || !m_polygonZoneMaskModel->setEnabled(m_polygonZoneCurrentIdx, m_polygonZoneEnableValue)) {
        m_ctrl->raise(QStringLiteral("PolygonZoneEnableDone"));
        return;
    }
    const uint32_t zoneIndex = zone->zoneIndex;
    const bool enabled = m_polygonZoneEnableValue;
    m_polygonConfigSeq = queueConfigWrite(
        [zoneIndex, enabled](Config& config) {
            PolygonZoneConfig* configured = findZone(config.polygonZones, zoneIndex);
            if (configured) {
                configured->enabled = enabled;
            }
            // False when the zone is no longer in the configuration, so that nothing is reported
            // as changed.
            return configured != nullptr;
        },
        POLYGON_RELOAD);
}

} // namespace kelda
