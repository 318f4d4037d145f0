/*
 * Keeps the polygon zones as rows of a flat Qt list model and passes corner edits on to the corner
 * model inside each zone. The invokable methods and setEnabled take a row number, while addData
 * finds its row by zone number, so a row number kept by a caller can go stale when a zone is
 * removed. coordsAt is the way from a row to its corners and answers null for a bad row. Changes
 * to a zone's own fields made here are announced through dataChanged, and those to its corners are
 * left to the corner model.
 */
#include "models/mapmodels/PolygonZoneMaskModel.h"

#include "common/Log.h"
#include "models/mapmodels/ModelIndex.h"

#include <QQmlEngine>

#include <cmath>

namespace kelda {

PolygonZoneMaskModel::PolygonZoneMaskModel(QObject* parent) : QAbstractListModel(parent) {}

PolygonZoneMaskModel::~PolygonZoneMaskModel() = default;

int PolygonZoneMaskModel::rowCount(const QModelIndex& parent) const {
    // The list has no tree below it, so a valid parent, which would be a row, has no children.
    return parent.isValid() ? 0 : count();
}

QVariant PolygonZoneMaskModel::data(const QModelIndex& index, int role) const {
    if (!isIndexOf(*this, index)) {
        return {};
    }
    const PolygonZoneData& z = *m_polygonZoneData[static_cast<size_t>(index.row())];
    switch (role) {
    case NameRole:
        return z.name;
    case AglRole:
        return z.agl_m;
    case ZoneIndexRole:
        return static_cast<uint>(z.zoneIndex);
    case CurrentlySelectedRole:
        return z.currentlySelected;
    case EnabledRole:
        return z.enabled;
    default:
        return {};
    }
}

// These are the property names that delegates read. The corners are not among them; views fetch
// them through getCoordsModel.
QHash<int, QByteArray> PolygonZoneMaskModel::roleNames() const {
    return {{NameRole, "name"},
            {AglRole, "agl_m"},
            {ZoneIndexRole, "zoneIndex"},
            {CurrentlySelectedRole, "currentlySelected"},
            {EnabledRole, "enabled"}};
}

// The operation text is the calling method's name, used only in the log line. With an empty list
// every row is refused.
bool PolygonZoneMaskModel::checkRow(int32_t row, const char* operation) const {
    if (row >= 0 && row < count()) {
        return true;
    }
    Log::getInstance().print(WARN, UI, "PolygonZoneMaskModel::%s: row %d is not in the list of %d zones",
                             operation, row, count());
    return false;
}

// The pointer is borrowed from the record. addData gives each stored zone a corner model, so null
// here stands for a row outside the list.
PolygonCoordsModel* PolygonZoneMaskModel::coordsAt(int32_t row, const char* operation) const {
    return checkRow(row, operation) ? m_polygonZoneData[static_cast<size_t>(row)]->coords.get() : nullptr;
}

bool PolygonZoneMaskModel::addCoordinate(int listIndex, QGeoCoordinate coord) {
    PolygonCoordsModel* coords = coordsAt(listIndex, "addCoordinate");
    return coords != nullptr && coords->addCoordinate(coord);
}

void PolygonZoneMaskModel::removeLastMarker(int listIndex) {
    PolygonCoordsModel* coords = coordsAt(listIndex, "removeLastMarker");
    // The last index is count minus one, so three corners lose index 2; an empty polygon is left
    // alone without a log line.
    if (coords != nullptr && coords->count() >= 1) {
        coords->removeCoordinate(coords->count() - 1);
    }
}

// Only the row is checked here. The marker index goes to the corner model as it is, and that
// model's answer is not handed back.
void PolygonZoneMaskModel::moveMarker(int listIndex, int markerIndex, QGeoCoordinate coord) {
    PolygonCoordsModel* coords = coordsAt(listIndex, "moveMarker");
    if (coords != nullptr) {
        coords->setCoordinate(markerIndex, coord);
    }
}

PolygonCoordsModel* PolygonZoneMaskModel::getCoordsModel(int listIndex) {
    PolygonCoordsModel* coords = coordsAt(listIndex, "getCoordsModel");
    if (coords != nullptr) {
        // A parentless object handed to QML would otherwise be the script engine's to delete.
        QQmlEngine::setObjectOwnership(coords, QQmlEngine::CppOwnership);
    }
    return coords;
}

bool PolygonZoneMaskModel::backToStart(int listIndex, QGeoCoordinate coord) {
    const PolygonCoordsModel* coords = coordsAt(listIndex, "backToStart");
    if (coords == nullptr || coords->count() == 0) {
        return false;
    }
    const QGeoCoordinate first = coords->coordinateAt(0);
    const double limit = static_cast<double>(BACK_TO_START_DEG);
    // Each axis is compared on its own, so the catch area is a box in degrees and not a circle.
    // With a first corner at latitude 52.0000, a click at 52.0001 is near enough and one at
    // 52.0003 is not. A coordinate without a latitude or longitude holds NaN, which fails the
    // comparison.
    return std::fabs(first.latitude() - coord.latitude()) < limit &&
           std::fabs(first.longitude() - coord.longitude()) < limit;
}

void PolygonZoneMaskModel::addData(const PolygonZoneData& zone) {
    Log::getInstance().print(DEBUG, UI, "Polygon zone addData: zoneIndex(%u), enabled(%d)", zone.zoneIndex,
                             zone.enabled ? 1 : 0);
    for (int32_t row = 0; row < count(); ++row) {
        PolygonZoneData& stored = *m_polygonZoneData[static_cast<size_t>(row)];
        if (stored.zoneIndex == zone.zoneIndex) {
            // This extra reference keeps the corner model alive while the next assignment
            // overwrites the whole record, its pointer included; without it the model the
            // delegates hold could be destroyed there.
            const std::shared_ptr<PolygonCoordsModel> kept = stored.coords;
            stored = zone;
            stored.coords = kept;
            // A zone that comes without a corner model changes the other fields and leaves the
            // present corners as they are.
            if (zone.coords) {
                kept->assign(*zone.coords);
            }
            const QModelIndex changed = index(row);
            // An empty role list tells the views that every role of the row may have changed.
            emit dataChanged(changed, changed, {});
            return;
        }
    }
    // Reached only by a number that no row has. Numbers are unique and run from 0 to 31, which is
    // what limits the list to 32 rows.
    if (zone.zoneIndex >= static_cast<uint32_t>(POLYZONEMASK_MAX)) {
        Log::getInstance().print(WARN, UI, "Polygon zone addData: zone number %u refused", zone.zoneIndex);
        return;
    }
    // Qt needs the insertion announced before the vector grows; first and last are equal because
    // one row is appended.
    beginInsertRows(QModelIndex(), count(), count());
    // The stored copy shares its corner model with the caller's record, unlike a replacement,
    // which copies the corners over.
    m_polygonZoneData.push_back(std::make_unique<PolygonZoneData>(zone));
    if (!m_polygonZoneData.back()->coords) {
        m_polygonZoneData.back()->coords = std::make_shared<PolygonCoordsModel>();
    }
    endInsertRows();
}

void PolygonZoneMaskModel::removeZone(int32_t row) {
    if (row < 0 || row >= count()) {
        return;
    }
    // The record, and with it a corner model that no other copy shares, goes only once the views have
    // dropped the row and its markers.
    std::unique_ptr<PolygonZoneData> removed = std::move(m_polygonZoneData[static_cast<size_t>(row)]);
    removed->coords->clear();
    beginRemoveRows(QModelIndex(), row, row);
    m_polygonZoneData.erase(m_polygonZoneData.begin() + row);
    endRemoveRows();
}

void PolygonZoneMaskModel::clear() {
    for (const auto& zone : m_polygonZoneData) {
        zone->coords->clear();
    }
    // Holds the old records until the method returns, so they are destroyed only after the views
    // have heard of the reset.
    std::vector<std::unique_ptr<PolygonZoneData>> removed;
    beginResetModel();
    removed.swap(m_polygonZoneData);
    endResetModel();
}

// The list owns the record. Each one is allocated separately, so its address survives growth of
// the vector and replacement by addData, but not removal of the row.
PolygonZoneData* PolygonZoneMaskModel::zoneAt(int32_t row) const {
    return checkRow(row, "zoneAt") ? m_polygonZoneData[static_cast<size_t>(row)].get() : nullptr;
}

int32_t PolygonZoneMaskModel::firstFreeZoneIndex() const {
    uint32_t candidate = 0;
    bool taken = true;
    // The scan restarts after each hit because an earlier row may hold the next number. With zones
    // numbered 1, 0, 2 the candidate goes 0, 1, 2, 3 and 3 is returned.
    while (taken) {
        taken = false;
        for (const auto& zone : m_polygonZoneData) {
            if (zone->zoneIndex == candidate) {
                ++candidate;
                taken = true;
                break;
            }
        }
    }
    return static_cast<int32_t>(candidate);
}

bool PolygonZoneMaskModel::setEnabled(int32_t row, bool enabled) {
    if (!checkRow(row, "setEnabled")) {
        return false;
    }
    PolygonZoneData& zone = *m_polygonZoneData[static_cast<size_t>(row)];
    // Setting the same value again emits nothing, so views are not refreshed without need.
    if (zone.enabled == enabled) {
        return false;
    }
    zone.enabled = enabled;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {});
    return true;
}

} // namespace kelda
