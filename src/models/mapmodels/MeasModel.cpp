/*
 * Stores points in a fixed set of rows that is refilled packet by packet: startPacket(), one add
 * per point, clearUnused(), then notifyRows(). Adding and freeing rows change only the stored
 * data, so views hear of a packet when notifyRows() emits dataChanged. The row count stays
 * constant, and the isInUse role tells which rows hold a point.
 */
#include "models/mapmodels/MeasModel.h"

#include "arlink/meas_packet.h"
#include "models/mapmodels/ModelIndex.h"
#include "tavik.h"

#include <algorithm>

namespace kelda {

MeasModel::MeasModel(QObject* parent) : QAbstractListModel(parent), m_points(MAX_POINTS) {}

int MeasModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : MAX_POINTS;
}

QVariant MeasModel::data(const QModelIndex& index, int role) const {
    if (!isIndexOf(*this, index)) {
        return {};
    }
    const MeasPoint& p = m_points[static_cast<size_t>(index.row())];
    switch (role) {
    case LatitudeRole:
        return p.position.latitude();
    case LongitudeRole:
        return p.position.longitude();
    case AltitudeRole:
        return p.position.altitude();
    case RcsRole:
        return p.rcs;
    case VradialRole:
        return p.vradial;
    case NDetectionsRole:
        return static_cast<uint>(p.nDetections);
    case IsInUseRole:
        return p.isInUse;
    default:
        return {};
    }
}

QHash<int, QByteArray> MeasModel::roleNames() const {
    return {{LatitudeRole, "latitude"}, {LongitudeRole, "longitude"}, {AltitudeRole, "altitude"},
            {RcsRole, "rcs"},           {VradialRole, "vradial"},     {NDetectionsRole, "nDetections"},
            {IsInUseRole, "isInUse"}};
}

void MeasModel::startPacket() {
    // The old count is kept so that clearUnused() can find leftover rows. A second call before
    // clearUnused() would overwrite it and leave those rows in use.
    m_prevCount = m_count;
    m_count = 0;
    m_writeIdx = 0;
}

void MeasModel::add(const QGeoCoordinate& position, float rcs, float vradial, int32_t nDetections) {
    MeasPoint& p = m_points[static_cast<size_t>(m_writeIdx)];
    p.position = position;
    p.rcs = rcs;
    p.vradial = vradial;
    p.nDetections = nDetections;
    p.isInUse = true;
    // Point 257 wraps round to row 0 and replaces what was there, while the count stays at 256.
    m_writeIdx = (m_writeIdx + 1) % MAX_POINTS;
    m_count = std::min(MAX_POINTS, m_count + 1);
}

void MeasModel::addMeasurement(const measurement_packet_t& measurement, const QGeoCoordinate& position) {
    add(position, measurement.rcs, measurement.vradial, measurement.nDetections);
}

void MeasModel::addDetection(const arlink::meas_data& detection, const QGeoCoordinate& position) {
    add(position, detection.rcsEst, detection.vradial, detection.nDetections);
}

void MeasModel::clearUnused() {
    // After 10 points, a packet of 6 frees rows 6 to 9; a packet of equal or larger size frees
    // none.
    for (int32_t row = m_count; row < m_prevCount; ++row) {
        m_points[static_cast<size_t>(row)].isInUse = false;
    }
}

void MeasModel::notifyRows(int32_t last) {
    // A negative last row means nothing changed. Otherwise the range must also reach rows just
    // freed, row 9 in a drop from 10 points to 6, or views go on showing them.
    if (last < 0) {
        return;
    }
    last = std::min(last, MAX_POINTS - 1);
    emit dataChanged(
        index(0), index(last),
        {LatitudeRole, LongitudeRole, AltitudeRole, RcsRole, VradialRole, NDetectionsRole, IsInUseRole});
}

void MeasModel::clear() {
    for (MeasPoint& p : m_points) {
        p.isInUse = false;
    }
    // No point is in use any more, so the count that readers of the model see says so too.
    m_count = 0;
    m_prevCount = 0;
    notifyRows(MAX_POINTS - 1);
}

} // namespace kelda
