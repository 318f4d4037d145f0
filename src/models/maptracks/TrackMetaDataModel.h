#pragma once

#include "models/maptracks/TrackMetaData.h"

#include <QAbstractListModel>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace kelda {

// Number of tail points freed per track id.
using TailCounts = std::map<uint32_t, int32_t>;

// One row per live track of one radar slot, in ascending order of track id, with the text of the track's
// label box. A row lives as long as its track has points in the slot's tail ring: the tail model reports
// the points it frees, and the row goes with the track's last one.
class TrackMetaDataModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum class MetaDataState : uint8_t { SHORT = 0, FULL = 1, NONE = 2, NUM_META_DATA_STATES = 3 };
    Q_ENUM(MetaDataState)

    enum Roles {
        LatitudeRole = Qt::UserRole,
        LongitudeRole,
        AltitudeRole,
        HeadingRole,
        StateRole,
        IdRole,
        RangeRole,
        VelocityRole,
        BearingRole,
        AzRole,
        ElRole,
        RcsRole,
        LifetimeRole,
        ConfidenceRole,
        TocaRole,
        DocaRole,
        AutoHiddenRole,
        TimeRole,
        DispStrRole,
        DecimatedRole,
        TrackClassRole,
        PClassRole,
        TrackColorRole,
    };

    static constexpr size_t LABEL_BUFFER_SIZE = 1024;

    explicit TrackMetaDataModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The views write "state", "autoHidden" and "decimated"; the label is rebuilt by the next mask push.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QHash<int, QByteArray> roleNames() const override;

    // Adds the row of a new track (one tail point) or updates a known one (one tail point more), keeping
    // the label state the operator or the filters gave it.
    void addOrUpdate(const TrackMetaData& record);
    // True when an update of `id` is to be processed: every second update of a known track is skipped.
    bool markDecimated(uint32_t id);
    // `filteredIds` are tracks the display filters dropped; with `apply`, labels of tracks that left
    // `visibleIds` are hidden and those of tracks that came back are shown again.
    void updateAutoHidden(const std::set<uint32_t>& visibleIds, const std::set<uint32_t>& filteredIds,
                          bool apply);
    void setMetaDataMask(int32_t mask);
    void removeTailPoints(const TailCounts& counts);
    void clear();

    int32_t count() const { return static_cast<int32_t>(m_tracks.size()); }
    // The rows plus the dropped tracks read since the last trim of the tail ring.
    int32_t totalCount() const { return count() + static_cast<int32_t>(m_pendingIds.size()); }

    static void computeStr(TrackMetaData& record);
    // The name of a class code on the label.
    static const char* className(uint8_t trackClass);

private:
    // The row of `id`, or -1.
    int rowOf(uint32_t id) const;
    void removeTrack(uint32_t id);
    void setRole(int row, const QVariant& value, int role);
    void refreshLabel(int row);

    // Sorted by id: a row number is the rank of its track id.
    std::vector<TrackMetaData> m_tracks;
    std::set<uint32_t> m_visibleIds;
    std::set<uint32_t> m_pendingIds;
};

} // namespace kelda
