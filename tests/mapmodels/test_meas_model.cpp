/*
 * Checks a model with a fixed set of 256 point rows, which a packet refills from the top while the
 * rows beyond it are marked as not in use instead of removed. The tests drive it through packet(),
 * which calls startPacket, one add per point, clearUnused and notifyRows in that order. A change
 * log shows which rows were announced; the flags and values show what they hold.
 */
#include "MapModelsTestSupport.h"

#include "models/mapmodels/MeasModel.h"

#include "arlink/meas_packet.h"
#include "tavik.h"

#include <algorithm>
#include <cstring>

namespace kelda::test {
namespace {

class MeasPoints : public QtWarningsFail {
protected:
    void SetUp() override {
        QtWarningsFail::SetUp();
        m_changes.watch(m_points.model);
    }

    // One packet as the radar view runs it; point i gets the RCS i (1-based) and its latitude from it.
    void packet(int points, bool orvel = false) {
        // Read before the new packet starts, because count() afterwards tells the size of the new
        // one.
        const int32_t previous = m_points.model.count();
        m_points.model.startPacket();
        for (int i = 1; i <= points; ++i) {
            const QGeoCoordinate where(i / 1000.0, 8.0, 100.0);
            if (orvel) {
                measurement_packet_t m;
                // Zeroes the fields that are not set below, so that no point carries leftover
                // stack values.
                std::memset(&m, 0, sizeof m);
                m.rcs = static_cast<float>(i);
                m.vradial = -3.5f;
                m.nDetections = 4;
                m_points.model.addMeasurement(m, where);
            } else {
                arlink::meas_data d;
                std::memset(&d, 0, sizeof d);
                d.rcsEst = static_cast<float>(i);
                d.vradial = 2.25f;
                d.nDetections = 2;
                m_points.model.addDetection(d, where);
            }
        }
        m_points.model.clearUnused();
        // The last row to announce comes from the larger packet. After 25 points, 10 new ones give
        // 25 - 1 = 24, so that rows 10 to 24, now free, are redrawn too. Nothing after nothing
        // gives -1, which announces no row.
        m_points.model.notifyRows(std::max(m_points.model.count(), previous) - 1);
    }

    QVariant value(int row, MeasModel::Roles role) const { return m_points.model.index(row).data(role); }
    bool inUse(int row) const { return value(row, MeasModel::IsInUseRole).toBool(); }
    int rcsAt(int row) const { return qRound(value(row, MeasModel::RcsRole).toFloat()); }

    Tested<MeasModel> m_points;
    ChangeLog m_changes;
};

TEST_F(MeasPoints, EachPacketRefillsTheRowsAndAnnouncesEveryRowItOrTheLastTouched) {
    struct Case {
        int previous;
        int points;
        std::vector<std::string> changes;
    };
    const Case cases[] = {
        {25, 10, {"changed 0-24"}},  {10, 25, {"changed 0-24"}}, {5, 0, {"changed 0-4"}}, {0, 0, {}},
        {0, 300, {"changed 0-255"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.previous) + " then " + std::to_string(c.points));
        packet(c.previous);
        // Drops the announcement of the first packet, so the second one is compared alone.
        m_changes.take();
        packet(c.points);
        EXPECT_EQ(m_changes.take(), c.changes);
        const int shown = std::min(c.points, 256);
        // All rows are checked, not just the filled ones, to catch a row left in use by the longer
        // packet before.
        for (int row = 0; row < MeasModel::MAX_POINTS; ++row) {
            ASSERT_EQ(inUse(row), row < shown) << row;
        }
        m_points.model.clear();
        m_changes.take();
    }
}

TEST_F(MeasPoints, APacketOfMoreThan256PointsWrapsOverItsFirstPoints) {
    packet(300);
    EXPECT_EQ(m_points.model.count(), 256);
    // Points 257 to 300 are 44 points and land on rows 0 to 43. Row 44 still holds point 45 from
    // the first pass.
    EXPECT_EQ(rcsAt(0), 257);
    EXPECT_EQ(rcsAt(43), 300);
    EXPECT_EQ(rcsAt(44), 45);
    EXPECT_EQ(rcsAt(255), 256);
}

TEST_F(MeasPoints, BothRecordShapesGiveTheirValuesUnderTheRoleNamesTheMapReads) {
    packet(1, true);
    EXPECT_FLOAT_EQ(value(0, MeasModel::VradialRole).toFloat(), -3.5f);
    EXPECT_EQ(value(0, MeasModel::NDetectionsRole).toUInt(), 4u);
    EXPECT_DOUBLE_EQ(value(0, MeasModel::LatitudeRole).toDouble(), 0.001);
    EXPECT_DOUBLE_EQ(value(0, MeasModel::AltitudeRole).toDouble(), 100.0);
    packet(1, false);
    EXPECT_FLOAT_EQ(value(0, MeasModel::VradialRole).toFloat(), 2.25f);
    EXPECT_EQ(value(0, MeasModel::NDetectionsRole).toUInt(), 2u);
    EXPECT_EQ(rcsAt(0), 1);

    const QHash<int, QByteArray> expected = {{256, "latitude"}, {257, "longitude"}, {258, "altitude"},
                                             {259, "rcs"},      {260, "vradial"},   {261, "nDetections"},
                                             {262, "isInUse"}};
    EXPECT_EQ(m_points.model.roleNames(), expected);
    // One past the last role, which must give an invalid value.
    EXPECT_FALSE(m_points.model.index(0).data(263).isValid());
}

TEST_F(MeasPoints, ClearFreesAndAnnouncesEveryRowAndKeepsTheValues) {
    Tested<MeasModel> fresh;
    ChangeLog changes;
    changes.watch(fresh.model);
    fresh.model.clear();
    EXPECT_EQ(changes.take(), std::vector<std::string>{"changed 0-255"});
    EXPECT_EQ(fresh.model.rowCount(), 256);
    EXPECT_DOUBLE_EQ(fresh.model.index(255).data(MeasModel::LatitudeRole).toDouble(), 0.0);

    packet(3);
    m_changes.take();
    m_points.model.clear();
    EXPECT_FALSE(inUse(0));
    EXPECT_EQ(m_points.model.count(), 0);
    // Row 2 still holds the third point: clearing resets flags and count, not the data.
    EXPECT_EQ(rcsAt(2), 3);
    // The log below has one entry, from clear(), so this call announced nothing.
    m_points.model.notifyRows(-1);
    EXPECT_EQ(m_changes.take(), std::vector<std::string>{"changed 0-255"});
}

} // namespace
} // namespace kelda::test
