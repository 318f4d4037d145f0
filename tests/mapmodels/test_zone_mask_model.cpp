/*
 * Tests the zone list of ZoneMaskModel and the overlap rule of ZoneData. A zone is identified by
 * its mask number: addData() appends a new number and replaces a known one in its row, while
 * setters and removeZone() address zones by row, which shifts when an earlier zone is removed.
 * Setters signal just real changes, and rows outside the list are refused. The ZoneMasks fixture
 * gathers the signals in a ChangeLog and reads zones back through roles. updateAlerted() takes the
 * whole set of alerted rows and replaces the one given before, so removeZone() has to keep that
 * bookkeeping in step.
 */
#include "MapModelsTestSupport.h"

#include "models/mapmodels/ZoneMaskModel.h"

#include <set>

namespace kelda::test {
namespace {

using Type = ZoneMaskModel::ZoneMaskType;

// Zones from here share elevation 0 to 20 and range 100 to 900, so between two of them the azimuth
// alone decides whether they overlap.
ZoneData zone(int32_t maskIndex, Type type = Type::SOFT, std::pair<int32_t, int32_t> az = {-10, 10}) {
    ZoneData z;
    z.name = QStringLiteral("Z%1").arg(maskIndex);
    z.azMin = az.first;
    z.azMax = az.second;
    z.elMin = 0;
    z.elMax = 20;
    z.rangeMin = 100;
    z.rangeMax = 900;
    z.maskIndex = maskIndex;
    z.maskType = static_cast<uint8_t>(type);
    return z;
}

// Two intervals share a point if an end of one lies within the other, ends included. For
// upside-down limits this differs from the usual test a.min <= b.max && b.min <= a.max: {10, -10}
// against {5, 20} counts as overlapping because 10 lies in 5 to 20, though 5 <= -10 fails. Against
// {0, 5} neither 10 nor -10 lies inside, so there is no overlap.
TEST(ZoneOverlap, ZonesOverlapWhenAzimuthElevationAndRangeAllShareAPoint) {
    struct Interval {
        int32_t min;
        int32_t max;
    };
    struct Case {
        const char* what;
        Interval a;
        Interval b;
        bool overlap;
    };
    const Case cases[] = {
        {"ends touch", {-10, 10}, {10, 20}, true},
        {"one apart", {-10, 9}, {10, 20}, false},
        {"inside", {-10, 10}, {-2, 3}, true},
        {"around", {-2, 3}, {-10, 10}, true},
        {"equal", {5, 5}, {5, 5}, true},
        {"below", {-30, -20}, {-19, 0}, false},
        {"upside down, an end inside", {10, -10}, {5, 20}, true},
        {"upside down, no end inside", {10, -10}, {0, 5}, false},
    };
    // Each quantity alone decides; velocity and RCS limits never do.
    for (int quantity = 0; quantity < 3; ++quantity) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in quantity " + std::to_string(quantity));
            ZoneData a = zone(0);
            ZoneData b = zone(1);
            a.velocityMinFloat = 1.0f;
            a.velocityMaxFloat = 2.0f;
            b.velocityMinFloat = 5.0f;
            b.velocityMaxFloat = 6.0f;
            b.rcsMin = 50;
            b.rcsMax = 60;
            // These arrays let `quantity` choose the pair of limits under test: 0 azimuth, 1
            // elevation, 2 range. The other two pairs keep the equal values from zone() and so
            // overlap, which leaves the result to the chosen one.
            int32_t* aLimits[] = {&a.azMin, &a.elMin, &a.rangeMin};
            int32_t* bLimits[] = {&b.azMin, &b.elMin, &b.rangeMin};
            int32_t* aMax[] = {&a.azMax, &a.elMax, &a.rangeMax};
            int32_t* bMax[] = {&b.azMax, &b.elMax, &b.rangeMax};
            *aLimits[quantity] = c.a.min;
            *aMax[quantity] = c.a.max;
            *bLimits[quantity] = c.b.min;
            *bMax[quantity] = c.b.max;
            EXPECT_EQ(a.overlaps(b), c.overlap);
            EXPECT_EQ(b.overlaps(a), c.overlap);
        }
    }
}

class ZoneMasks : public QtWarningsFail {
protected:
    void SetUp() override {
        QtWarningsFail::SetUp();
        m_changes.watch(m_zones.model);
    }

    bool alerted(int row) const { return m_zones.model.index(row).data(ZoneMaskModel::AlertedRole).toBool(); }
    std::set<int> alertedRows() const {
        std::set<int> rows;
        for (int row = 0; row < m_zones.model.rowCount(); ++row) {
            if (alerted(row)) {
                rows.insert(row);
            }
        }
        return rows;
    }
    // Expects an empty list: mask numbers 0 to n - 1 then match the rows. With a number already
    // present, addData() would replace that zone and not add one. The insert signals are thrown
    // away.
    void addAlertZones(int n) {
        for (int i = 0; i < n; ++i) {
            m_zones.model.addData(zone(i, Type::ALERT));
        }
        m_changes.take();
    }

    Tested<ZoneMaskModel> m_zones;
    ChangeLog m_changes;
};

TEST_F(ZoneMasks, AZoneWithAKnownNumberIsReplacedInPlace) {
    m_zones.model.addData(zone(4));
    m_zones.model.addData(zone(2));
    EXPECT_EQ(m_changes.take(), (std::vector<std::string>{"inserted 0", "inserted 1"}));

    ZoneData edited = zone(4, Type::HARD);
    edited.name = QStringLiteral("North");
    edited.currentlySelected = true;
    edited.enabled = false;
    edited.velocityMaxFloat = 7.5f;
    m_zones.model.addData(edited);
    EXPECT_EQ(m_changes.take(), std::vector<std::string>{"changed 0"});
    ASSERT_EQ(m_zones.model.count(), 2);
    const QModelIndex row = m_zones.model.index(0);
    EXPECT_EQ(row.data(ZoneMaskModel::NameRole).toString(), QStringLiteral("North"));
    EXPECT_EQ(row.data(ZoneMaskModel::MaskTypeRole).toInt(), 1);
    EXPECT_TRUE(row.data(ZoneMaskModel::CurrentlySelRole).toBool());
    EXPECT_FALSE(row.data(ZoneMaskModel::EnabledRole).toBool());
    EXPECT_FLOAT_EQ(row.data(ZoneMaskModel::VelocityMaxFloatRole).toFloat(), 7.5f);
    EXPECT_EQ(m_zones.model.zoneAt(0)->name, QStringLiteral("North"));

    const QHash<int, QByteArray> names = m_zones.model.roleNames();
    ASSERT_EQ(names.size(), 17);
    EXPECT_EQ(names.value(269), "currentlySel");
    EXPECT_EQ(names.value(272), "alerted");
    EXPECT_FALSE(row.data(273).isValid());
}

// Mask numbers run from 0 to 31 and types from 0 to 2. A zone that breaks either limit is refused
// as a whole, and setMaskType() with 7 leaves the old type 0, so just the insert of zone 0 is
// signalled.
TEST_F(ZoneMasks, NumbersAndTypesOutsideTheirRangeNeverEnter) {
    LogCapture log;
    ZoneData badType = zone(3);
    badType.maskType = 3;
    for (const ZoneData& z : {zone(32), zone(-1), badType}) {
        m_zones.model.addData(z);
    }
    m_zones.model.addData(zone(0));
    m_zones.model.setMaskType(0, 7);
    EXPECT_EQ(m_zones.model.count(), 1);
    EXPECT_EQ(m_zones.model.index(0).data(ZoneMaskModel::MaskTypeRole).toInt(), 0);

    // Rows that are not in the list change nothing and are logged.
    EXPECT_EQ(m_zones.model.zoneAt(1), nullptr);
    EXPECT_FALSE(m_zones.model.setEnabled(-1, false));
    EXPECT_FALSE(m_zones.model.setAlerted(1, true));
    m_zones.model.setMaskType(5, 1);
    EXPECT_EQ(m_changes.take(), std::vector<std::string>{"inserted 0"});
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("WARN : ZoneMaskModel::setEnabled: row -1 is not in the list of 1 zones")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(
        log.lines().contains(QStringLiteral("WARN : ZoneMaskModel::addData: mask number 32 refused")));
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("DEBUG: --- addData: maskIndex(0) rangeMax(900) rangeMin(100) azMax(10) azMin(-10)")));
}

// The order of the taken numbers doesn't matter. With all 32 in use the answer is 32, a number
// addData() refuses, so a caller has to compare it with the limit before using it.
TEST_F(ZoneMasks, TheFirstFreeMaskNumberIsTheSmallestNotTaken) {
    struct Case {
        std::vector<int32_t> taken;
        int32_t free;
    };
    std::vector<int32_t> all;
    for (int32_t i = 31; i >= 0; --i) {
        all.push_back(i);
    }
    const Case cases[] = {{{}, 0}, {{0, 1, 3}, 2}, {{1, 0}, 2}, {{5, 4, 3, 2, 1, 0}, 6}, {all, 32}};
    for (const Case& c : cases) {
        ZoneMaskModel zones;
        for (int32_t maskIndex : c.taken) {
            zones.addData(zone(maskIndex));
        }
        EXPECT_EQ(zones.firstFreeMaskIndex(), c.free) << c.taken.size() << " taken";
    }
}

// A true return means that the value changed and was signalled. False covers both an unchanged
// value, as here, and a row that isn't in the list, so it can't tell the two apart.
TEST_F(ZoneMasks, FlagsAreSignalledOnlyWhenTheyChange) {
    m_zones.model.addData(zone(0));
    m_changes.take();
    EXPECT_FALSE(m_zones.model.setEnabled(0, true));
    m_zones.model.setMaskType(0, 0);
    EXPECT_FALSE(m_zones.model.setAlerted(0, false));
    EXPECT_TRUE(m_changes.events().empty());
    EXPECT_TRUE(m_zones.model.setEnabled(0, false));
    m_zones.model.setMaskType(0, 2);
    EXPECT_TRUE(m_zones.model.setAlerted(0, true));
    EXPECT_EQ(m_changes.take(), (std::vector<std::string>{"changed 0", "changed 0", "changed 0"}));
}

TEST_F(ZoneMasks, AlertFlagsFollowTheRowsThatHoldATrack) {
    addAlertZones(4);
    m_zones.model.updateAlerted({1, 2});
    EXPECT_EQ(alertedRows(), (std::set<int>{1, 2}));
    m_changes.take();
    m_zones.model.updateAlerted({2});
    EXPECT_EQ(alertedRows(), std::set<int>{2});
    EXPECT_EQ(m_changes.take(), std::vector<std::string>{"changed 1"});
    // Rows that do not exist are passed over.
    m_zones.model.updateAlerted({2, 9});
    EXPECT_EQ(alertedRows(), std::set<int>{2});
    EXPECT_TRUE(m_changes.events().empty());
    m_zones.model.updateAlerted({});
    EXPECT_TRUE(alertedRows().empty());
}

// removeZone() moves later rows up by one, and the remembered alert rows must move with them. With
// {1, 3} alerted and row 0 removed, the flags sit on rows 0 and 2. updateAlerted({0}) must then
// clear row 2; still remembering 1 and 3, it would look at the wrong rows and leave that flag set.
TEST_F(ZoneMasks, RemovingAZoneKeepsTheAlertBookkeepingOnTheRowsThatMoved) {
    struct Case {
        const char* what;
        int remove;
        std::set<int32_t> before;
        std::set<int32_t> after;
    };
    // After the removal the set is replaced; only the rows of `after` may be flagged, and all of them.
    const Case cases[] = {
        {"alerted row", 1, {1, 3}, {}},
        {"row before alerted ones", 0, {1, 3}, {0}},
        {"row after alerted ones", 3, {0, 1}, {0, 1}},
        {"row between", 2, {1, 3}, {1, 2}},
        {"no such row", 7, {1, 3}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_zones.model.clear();
        addAlertZones(4);
        for (int row = 0; row < 4; ++row) {
            m_zones.model.setAlerted(row, false);
        }
        m_zones.model.clearAlerted();
        m_zones.model.updateAlerted(c.before);
        m_zones.model.removeZone(c.remove);
        m_zones.model.updateAlerted(c.after);
        EXPECT_EQ(alertedRows(), std::set<int>(c.after.begin(), c.after.end()));
    }
}

TEST_F(ZoneMasks, RemoveDropsOneRowAndClearResetsTheList) {
    m_zones.model.addData(zone(0));
    m_zones.model.addData(zone(1));
    m_zones.model.addData(zone(2));
    m_changes.take();
    m_zones.model.removeZone(1);
    m_zones.model.removeZone(5);
    EXPECT_EQ(m_changes.take(), std::vector<std::string>{"removed 1"});
    EXPECT_EQ(m_zones.model.zoneAt(1)->maskIndex, 2);
    EXPECT_EQ(m_zones.model.firstFreeMaskIndex(), 1);
    m_zones.model.clear();
    EXPECT_EQ(m_changes.take(), std::vector<std::string>{"reset"});
    EXPECT_EQ(m_zones.model.count(), 0);
}

// ALERT against ALERT doesn't count as an overlap; ALERT against SOFT or HARD does, whichever of
// the two is the candidate. The first argument is the row to leave out, the candidate's own when a
// listed zone is checked again; -1 leaves out none.
TEST_F(ZoneMasks, OnlyAlertZonesAgainstMaskingZonesCountAsOverlaps) {
    m_zones.model.addData(zone(0, Type::ALERT, {-10, 10}));
    ZoneData hard = zone(1, Type::HARD, {40, 50});
    hard.enabled = false;
    m_zones.model.addData(hard);

    // An ALERT candidate that lies on another ALERT zone only.
    EXPECT_FALSE(m_zones.model.overlapsAlertZone(-1, zone(5, Type::ALERT, {0, 5})));
    // On a disabled HARD zone: enabled flags do not matter.
    EXPECT_TRUE(m_zones.model.overlapsAlertZone(-1, zone(5, Type::ALERT, {45, 60})));
    // Touches the ALERT zone at azimuth 10, and a shared end is enough.
    EXPECT_TRUE(m_zones.model.overlapsAlertZone(-1, zone(5, Type::SOFT, {10, 20})));
    // 11 to 39 fits exactly between the zone ending at 10 and the one starting at 40.
    EXPECT_FALSE(m_zones.model.overlapsAlertZone(-1, zone(5, Type::HARD, {11, 39})));
    // The zone being re-typed is skipped by its row.
    EXPECT_FALSE(m_zones.model.overlapsAlertZone(0, zone(0, Type::SOFT, {-10, 10})));
    // Row 1 leaves itself out, but its new azimuth meets the ALERT zone in row 0.
    EXPECT_TRUE(m_zones.model.overlapsAlertZone(1, zone(1, Type::HARD, {-10, 10})));
}

// The zone goes to stdout, the warning about a refused row to the log. The name contains %s and
// must come out unchanged, so it can't serve as a printf format: that would read an argument which
// isn't there.
TEST_F(ZoneMasks, PrintZoneWritesTheRowsLinesAndNothingForARowItDoesNotHave) {
    ZoneData north = zone(3, Type::ALERT, {-45, 30});
    north.name = QStringLiteral("North 100%s");
    north.enabled = false;
    m_zones.model.addData(north);
    LogCapture log;
    testing::internal::CaptureStdout();
    m_zones.model.printZone(0);
    m_zones.model.printZone(1);
    m_zones.model.printZone(-1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "    name:        North 100%s\n"
                                                      "    azMin:       -45\n"
                                                      "    azMax:       30\n"
                                                      "    elMin:       0\n"
                                                      "    elMax:       20\n"
                                                      "    enabled:     false\n"
                                                      "    maskType:    2\n");
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("WARN : ZoneMaskModel::printZone: row 1 is not in the list of 1 zones")));
}

} // namespace
} // namespace kelda::test
