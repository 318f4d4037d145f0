/*
 * Holds the corners of one polygon in order and serves them as list rows, as a flat number list
 * and as float pairs. Changes are checked before the list is touched and then announced to views:
 * as an insert or remove for one corner, as dataChanged for a moved one, and as a model reset when
 * the whole list is cleared or copied.
 */
#include "models/mapmodels/PolygonCoordsModel.h"

#include "common/Log.h"
#include "models/mapmodels/ModelIndex.h"

#include <algorithm>

namespace kelda {

PolygonCoordsModel::PolygonCoordsModel(QObject* parent) : QAbstractListModel(parent) {}

int PolygonCoordsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant PolygonCoordsModel::data(const QModelIndex& index, int role) const {
    if (!isIndexOf(*this, index)) {
        return {};
    }
    const QGeoCoordinate& c = m_coords.at(index.row());
    switch (role) {
    case LatitudeRole:
        return c.latitude();
    case LongitudeRole:
        return c.longitude();
    default:
        return {};
    }
}

QHash<int, QByteArray> PolygonCoordsModel::roleNames() const {
    return {{LatitudeRole, "latitude"}, {LongitudeRole, "longitude"}};
}

QVariantList PolygonCoordsModel::polygonPath() const {
    QVariantList path;
    path.reserve(2 * m_coords.size());
    for (const QGeoCoordinate& c : m_coords) {
        // Two corners come out as latitude, longitude, latitude, longitude, hence the reserve of
        // twice the corner count.
        path << c.latitude() << c.longitude();
    }
    return path;
}

bool PolygonCoordsModel::addCoordinate(const QGeoCoordinate& coord) {
    Log::getInstance().print(DEBUG, UI,
                             "Polygon coordinate addData: m_coords size(%d), latitude(%.2f), longitude(%.2f)",
                             count(), coord.latitude(), coord.longitude());
    if (count() >= POLYZONEMASK_MAX || m_coords.contains(coord)) {
        return false;
    }
    // A click outside the map gives no coordinate; such a corner could be neither drawn nor stored.
    if (!coord.isValid()) {
        Log::getInstance().print(WARN, UI, "PolygonCoordsModel: a point that is no coordinate is refused");
        return false;
    }
    // The new corner goes in at the end, so its row is the count before the append, and views must
    // be told before the list grows.
    beginInsertRows(QModelIndex(), count(), count());
    m_coords.append(coord);
    endInsertRows();
    return true;
}

bool PolygonCoordsModel::setCoordinate(int32_t index, const QGeoCoordinate& coord) {
    if (index < 0 || index >= count() || !coord.isValid()) {
        Log::getInstance().print(WARN, UI, "PolygonCoordsModel::setCoordinate: point %d of %d refused", index,
                                 count());
        return false;
    }
    m_coords[index] = coord;
    const QModelIndex changed = this->index(index);
    // The empty role list tells views that every role of the row may have changed.
    emit dataChanged(changed, changed, {});
    return true;
}

void PolygonCoordsModel::removeCoordinate(int32_t index) {
    if (index < 0 || index >= count()) {
        return;
    }
    beginRemoveRows(QModelIndex(), index, index);
    m_coords.removeAt(index);
    endRemoveRows();
}

void PolygonCoordsModel::clear() {
    beginResetModel();
    m_coords.clear();
    endResetModel();
}

void PolygonCoordsModel::assign(const PolygonCoordsModel& other) {
    // Copying a model onto itself would change nothing yet still make views rebuild on the reset.
    if (&other == this) {
        return;
    }
    beginResetModel();
    m_coords = other.m_coords;
    endResetModel();
}

QGeoCoordinate PolygonCoordsModel::coordinateAt(int32_t index) const {
    // An index out of range yields a default coordinate, which is invalid, so callers can detect
    // it with isValid().
    return index >= 0 && index < count() ? m_coords.at(index) : QGeoCoordinate();
}

QVector<PolygonCoordConfig> PolygonCoordsModel::coordinatePairs() const {
    QVector<PolygonCoordConfig> pairs;
    pairs.reserve(count());
    for (const QGeoCoordinate& c : m_coords) {
        PolygonCoordConfig pair;
        // Narrowing to float loses precision: near 100 degrees, neighbouring floats lie about
        // 0.0000076 degrees apart, just under a metre on the ground. Corners passed through here
        // and back can therefore shift slightly.
        pair.latitude = static_cast<float>(c.latitude());
        pair.longitude = static_cast<float>(c.longitude());
        pairs.append(pair);
    }
    return pairs;
}

bool PolygonCoordsModel::setCoordinatePairs(const QVector<PolygonCoordConfig>& pairs) {
    QList<QGeoCoordinate> coords;
    for (const PolygonCoordConfig& pair : pairs) {
        coords.append(
            QGeoCoordinate(static_cast<double>(pair.latitude), static_cast<double>(pair.longitude)));
    }
    const bool allValid =
        std::all_of(coords.cbegin(), coords.cend(), [](const QGeoCoordinate& c) { return c.isValid(); });
    // Pairs can move corners but not add or remove them, so three pairs for four corners are
    // refused. Everything is checked before the first write, so a single bad pair leaves the
    // polygon as it was.
    if (coords.size() != count() || !allValid) {
        Log::getInstance().print(WARN, UI,
                                 "PolygonCoordsModel::setCoordinatePairs: %d pairs for %d points refused",
                                 pairs.size(), count());
        return false;
    }
    for (int32_t i = 0; i < count(); ++i) {
        // Index and validity are already established here, so the result needs no check; each
        // corner emits its own dataChanged.
        setCoordinate(i, coords.at(i));
    }
    return true;
}

} // namespace kelda
