#pragma once

#include "models/maptracks/TrackMetaDataModel.h"
#include "models/maptracks/TrackPoint.h"

#include <QAbstractListModel>

#include <cstdint>
#include <vector>

namespace kelda {

// The tail dots of one radar slot's tracks: a fixed ring of tail points whose rows never come or go, so
// the map keeps one delegate per slot and updates it in place. Points enter oldest first and leave by
// age; the metadata model hears how many points of each track left, so a label goes with its last dot.
class TrackModel : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr int32_t RING_SIZE = 2560;

    enum Roles {
        LatitudeRole = Qt::UserRole,
        LongitudeRole,
        AltitudeRole,
        TimeRole,
        IdRole,
        TrackClassRole,
        IsInUseRole,
    };

    explicit TrackModel(TrackMetaDataModel& metaModel, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Stores a point in the row given back in `row`. A full ring frees its oldest point first and gives
    // its row back in `poppedRow`. Nothing is signalled: the caller notifies a whole batch by notifyRange.
    void addPoint(const TrackPoint& point, int32_t& row, int32_t& poppedRow);
    // Frees the points, oldest first, whose time is at most `t`.
    void removeOlderThan(int64_t t);
    void clear();
    // Rows `first` to `last` of the ring changed; `last` below `first` wraps past the end.
    void notifyRange(int32_t first, int32_t last);

private:
    void popOldest(TailCounts& counts, int32_t& row);

    TrackMetaDataModel& m_metaModel;
    std::vector<TrackPoint> m_points;
    int32_t m_writeIdx = 0;
    int32_t m_readIdx = 0;
};

} // namespace kelda
