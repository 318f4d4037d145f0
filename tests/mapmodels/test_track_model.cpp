/*
 * Exercises TrackModel, a ring of 2560 rows for tail points, together with the TrackMetaDataModel
 * passed to its constructor. addPoint() writes a point and reports the row it wrote and the row it
 * freed; addOrUpdate() then counts the point for its track. When addPoint(), removeOlderThan() or
 * clear() frees points, the metadata model's counts go down with them, so a track's row there goes
 * with its last point. addPoint() sends no signal, which leaves the caller to call notifyRange()
 * for a batch.
 */
#include "MapModelsTestSupport.h"

#include "models/maptracks/TrackMetaDataModel.h"
#include "models/maptracks/TrackModel.h"

#include <QGeoCoordinate>

#include <set>

namespace kelda::test {
namespace {

class TrackTails : public QtWarningsFail {
protected:
    void SetUp() override {
        QtWarningsFail::SetUp();
        m_changes.watch(m_tails.model);
    }

    // One accepted track update, as the radar view makes it: the tail point, then the metadata row.
    // Returns the row written; `popped` receives the row freed by a full ring.
    int32_t update(uint32_t id, int64_t time, int32_t* popped = nullptr) {
        TrackPoint p;
        p.latitude = 50.0 + id;
        p.longitude = 8.0;
        p.altitude = 120.0;
        p.time = time;
        p.id = id;
        p.trackClass = 5;
        p.isInUse = true;
        int32_t row = -1;
        int32_t poppedRow = -1;
        // A popped row of -1 means that nothing was freed. addPoint() doesn't count the new point
        // for its track; the addOrUpdate() below does, so each point needs exactly one such call
        // or the label row and the tail would no longer end together.
        m_tails.model.addPoint(p, row, poppedRow);
        if (popped != nullptr) {
            *popped = poppedRow;
        }
        TrackMetaData t;
        t.id = id;
        t.time = time;
        t.position = QGeoCoordinate(p.latitude, p.longitude, p.altitude);
        m_meta.model.addOrUpdate(t);
        return row;
    }

    QVariant tail(int row, TrackModel::Roles role) const { return m_tails.model.index(row).data(role); }
    bool inUse(int row) const { return tail(row, TrackModel::IsInUseRole).toBool(); }
    int liveCount() const {
        int live = 0;
        for (int row = 0; row < TrackModel::RING_SIZE; ++row) {
            live += inUse(row) ? 1 : 0;
        }
        return live;
    }
    std::set<uint32_t> labelledTracks() const {
        std::set<uint32_t> ids;
        for (int row = 0; row < m_meta.model.rowCount(); ++row) {
            ids.insert(m_meta.model.index(row).data(TrackMetaDataModel::IdRole).toUInt());
        }
        return ids;
    }
    // Moves both ends of the ring to `slot`, leaving it empty.
    void startRingAt(int32_t slot) {
        // Each update moves the write position by one row, and time 0 makes the points old enough
        // for removeOlderThan(0), whose limit is inclusive. Starting late in the ring lets a test
        // place its points across the ring end.
        for (int32_t i = 0; i < slot; ++i) {
            update(1000, 0);
        }
        m_tails.model.removeOlderThan(0);
        m_changes.take();
    }

    Tested<TrackMetaDataModel> m_meta;
    // Built from m_meta.model, so it has to stay declared after m_meta.
    Tested<TrackModel> m_tails{m_meta.model};
    ChangeLog m_changes;
};

TEST_F(TrackTails, ANewRingHas2560FreeSlotsUnderTheRoleNamesTheMapReads) {
    ASSERT_EQ(m_tails.model.rowCount(), 2560);
    EXPECT_EQ(m_tails.model.rowCount(m_tails.model.index(0)), 0);
    for (int row = 0; row < TrackModel::RING_SIZE; ++row) {
        ASSERT_FALSE(inUse(row)) << row;
        ASSERT_EQ(tail(row, TrackModel::TrackClassRole).toInt(), 8) << row;
        ASSERT_EQ(tail(row, TrackModel::LatitudeRole).toDouble(), 0.0) << row;
        ASSERT_EQ(tail(row, TrackModel::TimeRole).toLongLong(), 0) << row;
    }
    const QHash<int, QByteArray> expected = {{256, "latitude"}, {257, "longitude"}, {258, "altitude"},
                                             {259, "time"},     {260, "id"},        {261, "trackClass"},
                                             {262, "isInUse"}};
    EXPECT_EQ(m_tails.model.roleNames(), expected);
    EXPECT_FALSE(m_tails.model.index(0).data(263).isValid());
}

// One of the 2560 slots stays free, so the write position of a full ring doesn't meet its oldest
// point. The first 2559 updates fill rows 0 to 2558; the next writes row 2559 and frees row 0,
// which was track 9's sole point, so its label row goes too.
TEST_F(TrackTails, TheRingHolds2559PointsAndTheNextFreesTheOldestWithItsTrackCount) {
    // Track 9 has only the oldest point, so its label lives exactly as long as that point.
    int32_t popped = -1;
    EXPECT_EQ(update(9, 1, &popped), 0);
    for (int32_t i = 1; i < 2559; ++i) {
        ASSERT_EQ(update(1 + i % 3, 1 + i, &popped), i);
        ASSERT_EQ(popped, -1) << "freed a point at " << i;
    }
    EXPECT_EQ(liveCount(), 2559);
    EXPECT_EQ(labelledTracks(), (std::set<uint32_t>{1, 2, 3, 9}));
    // Points enter without a signal: the caller notifies its batch.
    EXPECT_TRUE(m_changes.take().empty());

    EXPECT_EQ(update(4, 5000, &popped), 2559);
    EXPECT_EQ(popped, 0);
    EXPECT_FALSE(inUse(0));
    EXPECT_EQ(tail(0, TrackModel::TrackClassRole).toInt(), 8);
    EXPECT_EQ(labelledTracks(), (std::set<uint32_t>{1, 2, 3, 4}));

    // The write position wraps to row 0 and the oldest point is now row 1.
    EXPECT_EQ(update(4, 5001, &popped), 0);
    EXPECT_EQ(popped, 1);
    EXPECT_EQ(tail(0, TrackModel::IdRole).toUInt(), 4u);
    EXPECT_EQ(liveCount(), 2559);
    EXPECT_TRUE(m_changes.take().empty());
}

// A point is freed if its time is at or below the threshold, and the walk ends at the first one
// that isn't. With 200, rows 0 to 2 go and row 3 (time 300) stops it, so row 4 stays despite its
// time of 150. With 300 all five go in one range.
TEST_F(TrackTails, AgeTrimFreesOldestFirstAndStopsAtTheFirstNewerPoint) {
    struct Case {
        int64_t threshold;
        std::set<uint32_t> tracksLeft;
        std::vector<std::string> changes;
    };
    // Track 5's point is older than track 4's but came later: it waits behind it.
    const Case cases[] = {
        {99, {1, 2, 3, 4, 5}, {}},      {100, {2, 3, 4, 5}, {"changed 0"}}, {200, {4, 5}, {"changed 0-2"}},
        {250, {4, 5}, {"changed 0-2"}}, {300, {}, {"changed 0-4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold);
        Tested<TrackMetaDataModel> meta;
        Tested<TrackModel> tails{meta.model};
        for (auto [id, time] :
             {std::pair<uint32_t, int64_t>{1, 100}, {2, 200}, {3, 200}, {4, 300}, {5, 150}}) {
            int32_t row = -1;
            int32_t popped = -1;
            TrackPoint p;
            p.id = id;
            p.time = time;
            p.isInUse = true;
            tails.model.addPoint(p, row, popped);
            TrackMetaData t;
            t.id = id;
            meta.model.addOrUpdate(t);
        }
        ChangeLog changes;
        changes.watch(tails.model);
        tails.model.removeOlderThan(c.threshold);
        EXPECT_EQ(changes.events(), c.changes);
        std::set<uint32_t> left;
        for (int row = 0; row < meta.model.rowCount(); ++row) {
            left.insert(meta.model.index(row).data(TrackMetaDataModel::IdRole).toUInt());
        }
        EXPECT_EQ(left, c.tracksLeft);
    }
}

TEST_F(TrackTails, RowsAcrossTheRingEndAreNotifiedInTwoRanges) {
    startRingAt(2550);
    // Ten points fill rows 2550 to 2559 and six more rows 0 to 5. A first row above the last one
    // thus means a range that wraps, and it needs two signals because dataChanged() describes one
    // ascending block of rows.
    for (int i = 0; i < 16; ++i) {
        update(7, 10);
    }
    m_tails.model.notifyRange(2550, 5);
    EXPECT_EQ(m_changes.take(), (std::vector<std::string>{"changed 2550-2559", "changed 0-5"}));

    m_tails.model.removeOlderThan(10);
    EXPECT_EQ(m_changes.take(), (std::vector<std::string>{"changed 2550-2559", "changed 0-5"}));
    EXPECT_EQ(liveCount(), 0);

    // Rows that are no rows of the ring notify nothing.
    for (auto [first, last] : {std::pair<int32_t, int32_t>{-1, 5}, {5, -1}, {0, 2560}, {2560, 0}}) {
        m_tails.model.notifyRange(first, last);
    }
    EXPECT_TRUE(m_changes.events().empty());
}

// From slot 100, 2460 points reach row 2559 and the other 99 take rows 0 to 98; row 99 is the free
// slot. clear() empties the rows but leaves the ring position, so the next point lands in row 99,
// not in row 0.
TEST_F(TrackTails, ClearFreesEveryPointInAtMostTwoRangesAndEveryLabelWithIt) {
    startRingAt(100);
    for (int32_t i = 0; i < 2559; ++i) {
        update(1 + i % 3, i);
    }
    m_tails.model.clear();
    EXPECT_EQ(m_changes.take(), (std::vector<std::string>{"changed 100-2559", "changed 0-98"}));
    EXPECT_EQ(liveCount(), 0);
    EXPECT_EQ(m_meta.model.rowCount(), 0);

    // The ring is usable again from where it stopped.
    EXPECT_EQ(update(1, 1), 99);
    EXPECT_EQ(labelledTracks(), std::set<uint32_t>{1});
}

TEST_F(TrackTails, ATrimOfAnEmptyRingSignalsNothingButForgetsTheDroppedTracks) {
    m_meta.model.updateAutoHidden({}, {42, 43}, false);
    EXPECT_EQ(m_meta.model.totalCount(), 2);
    // Nothing can be freed here, yet the trim has to reach the metadata model: that resets the
    // count of dropped tracks, which would otherwise stay at 2.
    m_tails.model.removeOlderThan(1000);
    EXPECT_TRUE(m_changes.events().empty());
    EXPECT_EQ(m_meta.model.totalCount(), 0);
}

} // namespace
} // namespace kelda::test
