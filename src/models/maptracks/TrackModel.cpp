/*
 * Holds tail points in a ring and tells the metadata model how many points of each track have left
 * it. Points are written at m_writeIdx and freed at m_readIdx; equal indexes mean an empty ring.
 * addPoint leaves signalling to its caller, whereas removeOlderThan signals the freed rows itself
 * before passing on the counts.
 */
#include "models/maptracks/TrackModel.h"

#include "models/mapmodels/ModelIndex.h"

#include <limits>

namespace kelda {

namespace {
// Row 2559 is followed by row 0.
int32_t nextSlot(int32_t idx) {
    return (idx + 1) % TrackModel::RING_SIZE;
}
} // namespace

TrackModel::TrackModel(TrackMetaDataModel& metaModel, QObject* parent)
    : QAbstractListModel(parent), m_metaModel(metaModel), m_points(RING_SIZE) {}

int TrackModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : RING_SIZE;
}

QVariant TrackModel::data(const QModelIndex& index, int role) const {
    if (!isIndexOf(*this, index)) {
        return {};
    }
    const TrackPoint& p = m_points[static_cast<size_t>(index.row())];
    switch (role) {
    case LatitudeRole:
        return p.latitude;
    case LongitudeRole:
        return p.longitude;
    case AltitudeRole:
        return p.altitude;
    case TimeRole:
        return static_cast<qint64>(p.time);
    case IdRole:
        return static_cast<uint>(p.id);
    case TrackClassRole:
        return static_cast<int>(p.trackClass);
    case IsInUseRole:
        return p.isInUse;
    default:
        return {};
    }
}

QHash<int, QByteArray> TrackModel::roleNames() const {
    return {{LatitudeRole, "latitude"},
            {LongitudeRole, "longitude"},
            {AltitudeRole, "altitude"},
            {TimeRole, "time"},
            {IdRole, "id"},
            {TrackClassRole, "trackClass"},
            {IsInUseRole, "isInUse"}};
}

void TrackModel::popOldest(TailCounts& counts, int32_t& row) {
    // On an empty ring, row and counts keep their values.
    if (m_readIdx == m_writeIdx) {
        return;
    }
    TrackPoint& oldest = m_points[static_cast<size_t>(m_readIdx)];
    ++counts[oldest.id];
    oldest = TrackPoint();
    row = m_readIdx;
    m_readIdx = nextSlot(m_readIdx);
}

void TrackModel::addPoint(const TrackPoint& point, int32_t& row, int32_t& poppedRow) {
    // One slot stays free, since a completely filled ring would look empty; at most 2559 points
    // are held.
    if (nextSlot(m_writeIdx) == m_readIdx) {
        TailCounts counts;
        popOldest(counts, poppedRow);
        m_metaModel.removeTailPoints(counts);
    }
    m_points[static_cast<size_t>(m_writeIdx)] = point;
    row = m_writeIdx;
    m_writeIdx = nextSlot(m_writeIdx);
}

void TrackModel::removeOlderThan(int64_t t) {
    int32_t first = -1;
    int32_t last = -1;
    TailCounts counts;
    // Stops at the first newer point, so an older one stored behind it waits until that one goes.
    while (m_readIdx != m_writeIdx && m_points[static_cast<size_t>(m_readIdx)].time <= t) {
        popOldest(counts, last);
        if (first == -1) {
            first = last;
        }
    }
    notifyRange(first, last);
    // Also when nothing was freed: the metadata model forgets its pending ids on every trim.
    m_metaModel.removeTailPoints(counts);
}

void TrackModel::clear() {
    // No time exceeds this limit, so the ring empties and the counts reach the metadata model as
    // in a normal trim.
    removeOlderThan(std::numeric_limits<int64_t>::max());
}

void TrackModel::notifyRange(int32_t first, int32_t last) {
    // A trim that freed nothing passes -1 and ends here.
    if (first < 0 || last < 0 || first >= RING_SIZE || last >= RING_SIZE) {
        return;
    }
    const QVector<int> roles = {LatitudeRole, LongitudeRole,  AltitudeRole, TimeRole,
                                IdRole,       TrackClassRole, IsInUseRole};
    // From 2558 to 1 becomes 2558 to 2559 and 0 to 1.
    if (last < first) {
        emit dataChanged(index(first), index(RING_SIZE - 1), roles);
        emit dataChanged(index(0), index(last), roles);
    } else {
        emit dataChanged(index(first), index(last), roles);
    }
}

} // namespace kelda
