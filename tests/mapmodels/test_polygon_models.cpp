/*
 * Checks two list models: one keeps the corners of a polygon, the other keeps zones that each hold
 * such a corner model. Calls on the zone model name a row and pass on to that zone's corners, so
 * the tests watch the signals of both. Copies of a zone record share one corner model, which
 * decides when it is deleted and which edits reach the stored zone. Where a row or point is
 * refused, the tests check that the data stays as it was.
 */
#include "MapModelsTestSupport.h"

#include "models/mapmodels/PolygonZoneMaskModel.h"

#include <QPointer>
#include <QQmlEngine>

namespace kelda::test {
namespace {

// Corners differ in both coordinates for every i: corner(0) is 47.0, 8.0 and corner(2) is 47.02,
// 8.04.
QGeoCoordinate corner(int i) {
    return QGeoCoordinate(47.0 + 0.01 * i, 8.0 + 0.02 * i);
}

class PolygonCorners : public QtWarningsFail {};

TEST_F(PolygonCorners, CornersAreKeptInOrderWithoutDuplicatesAndAtMost32) {
    Tested<PolygonCoordsModel> corners;
    ChangeLog changes;
    changes.watch(corners.model);
    EXPECT_TRUE(corners.model.addCoordinate(corner(0)));
    EXPECT_TRUE(corners.model.addCoordinate(corner(1)));
    // Equal after Qt's fuzzy comparison.
    EXPECT_FALSE(
        corners.model.addCoordinate(QGeoCoordinate(corner(0).latitude() + 1e-15, corner(0).longitude())));
    // A default coordinate is invalid, and a latitude of 91 lies beyond the pole. Neither may
    // become a corner.
    EXPECT_FALSE(corners.model.addCoordinate(QGeoCoordinate()));
    EXPECT_FALSE(corners.model.addCoordinate(QGeoCoordinate(91.0, 8.0)));
    // Just the two accepted corners were announced; the three refused calls sent no signal.
    EXPECT_EQ(changes.take(), (std::vector<std::string>{"inserted 0", "inserted 1"}));
    for (int i = 2; i < 32; ++i) {
        ASSERT_TRUE(corners.model.addCoordinate(corner(i))) << i;
    }
    EXPECT_FALSE(corners.model.addCoordinate(corner(32))) << "the 33rd corner";
    EXPECT_EQ(corners.model.rowCount(), 32);
    // Corner 31 has the longitude 8.0 + 0.02 * 31 = 8.62.
    EXPECT_DOUBLE_EQ(corners.model.index(31).data(PolygonCoordsModel::LongitudeRole).toDouble(), 8.62);

    const QHash<int, QByteArray> roles = {{256, "latitude"}, {257, "longitude"}};
    EXPECT_EQ(corners.model.roleNames(), roles);
}

TEST_F(PolygonCorners, PathAndPairFormsListTheCornersLatitudeFirst) {
    Tested<PolygonCoordsModel> corners;
    for (int i = 0; i < 3; ++i) {
        corners.model.addCoordinate(corner(i));
    }
    EXPECT_EQ(corners.model.polygonPath(), (QVariantList{47.0, 8.0, 47.01, 8.02, 47.02, 8.04}));
    const QVector<PolygonCoordConfig> pairs = corners.model.coordinatePairs();
    ASSERT_EQ(pairs.size(), 3);
    // The pairs hold floats while the model holds doubles, so they are compared with float
    // precision.
    EXPECT_FLOAT_EQ(pairs[2].latitude, 47.02f);
    EXPECT_FLOAT_EQ(pairs[2].longitude, 8.04f);

    QVector<PolygonCoordConfig> moved = pairs;
    // 46.5 is exact as a float, so it comes back from the model as the same double.
    moved[1].latitude = 46.5f;
    ChangeLog changes;
    changes.watch(corners.model);
    EXPECT_TRUE(corners.model.setCoordinatePairs(moved));
    // Every row is announced on its own, row 0 too, whose values did not change.
    EXPECT_EQ(changes.take(), (std::vector<std::string>{"changed 0", "changed 1", "changed 2"}));
    EXPECT_DOUBLE_EQ(corners.model.coordinateAt(1).latitude(), 46.5);

    LogCapture log;
    // The number of pairs must match the number of corners: setting pairs moves corners, it does
    // not add or remove them.
    moved.removeLast();
    EXPECT_FALSE(corners.model.setCoordinatePairs(moved));
    QVector<PolygonCoordConfig> beyond = pairs;
    // One bad pair refuses the whole list. The checks below find no signal and the first corner
    // still at 47.0.
    beyond[0].latitude = 95.0f;
    EXPECT_FALSE(corners.model.setCoordinatePairs(beyond));
    EXPECT_TRUE(changes.events().empty());
    EXPECT_DOUBLE_EQ(corners.model.coordinateAt(0).latitude(), 47.0);
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("WARN : PolygonCoordsModel::setCoordinatePairs: 2 pairs for 3 points refused")));
}

class PolygonZones : public QtWarningsFail {
protected:
    void SetUp() override {
        QtWarningsFail::SetUp();
        m_changes.watch(m_zones.model);
    }

    // A zone with `n` corners.
    static PolygonZoneData zoneWith(uint32_t zoneIndex, int n) {
        // With a null corner model the record makes its own, which the loop then fills. The zone
        // number also goes into the name, so zone 3 is called "P3".
        PolygonZoneData z(QStringLiteral("P%1").arg(zoneIndex), nullptr, 300.0f, zoneIndex, false, true);
        for (int i = 0; i < n; ++i) {
            z.coords->addCoordinate(corner(i));
        }
        return z;
    }

    Tested<PolygonZoneMaskModel> m_zones;
    ChangeLog m_changes;
};

TEST_F(PolygonZones, ANewRecordOwnsAnEmptyCornerModelSharedByItsCopies) {
    const PolygonZoneData z;
    EXPECT_TRUE(z.name.isEmpty());
    EXPECT_EQ(z.agl_m, 1000000.0f);
    EXPECT_TRUE(z.enabled);
    ASSERT_NE(z.coords, nullptr);
    EXPECT_EQ(z.coords->count(), 0);

    // The corner model starts with a QObject parent. The record takes it away, since otherwise
    // both the parent and the last record would delete it.
    QObject parent;
    // A QPointer turns null when its object is deleted, which makes the deletion visible without
    // touching freed memory.
    QPointer<PolygonCoordsModel> given = new PolygonCoordsModel(&parent);
    {
        PolygonZoneData owner(QString(), given, 5.0f, 1, true, true);
        const PolygonZoneData copy = owner;
        EXPECT_EQ(copy.coords.get(), given.data());
        EXPECT_EQ(given->parent(), nullptr);
    }
    EXPECT_TRUE(given.isNull()) << "the last record deletes the model";
}

TEST_F(PolygonZones, DrawingAddsMovesAndRemovesCornersOfTheChosenZone) {
    m_zones.model.addData(zoneWith(0, 0));
    PolygonCoordsModel* corners = m_zones.model.getCoordsModel(0);
    ASSERT_NE(corners, nullptr);
    // A parentless object returned to QML from an invokable method may be collected by the engine.
    // C++ ownership prevents that while the zone still holds the corners.
    EXPECT_EQ(QQmlEngine::objectOwnership(corners), QQmlEngine::CppOwnership);

    m_zones.model.removeLastMarker(0);
    EXPECT_EQ(corners->count(), 0);
    EXPECT_TRUE(m_zones.model.addCoordinate(0, corner(0)));
    EXPECT_TRUE(m_zones.model.addCoordinate(0, corner(1)));
    // The first corner again, refused as a duplicate, so two corners remain.
    EXPECT_FALSE(m_zones.model.addCoordinate(0, corner(0)));
    // The arguments are the zone's row, the corner's position in it and the new place.
    m_zones.model.moveMarker(0, 1, corner(5));
    EXPECT_EQ(corners->coordinateAt(1), corner(5));
    m_zones.model.removeLastMarker(0);
    EXPECT_EQ(corners->count(), 1);

    // Rows and corners that do not exist change nothing and are logged.
    LogCapture log;
    EXPECT_FALSE(m_zones.model.addCoordinate(1, corner(2)));
    // The zone is down to one corner, so position 1 is just past the end.
    m_zones.model.moveMarker(0, 1, corner(6));
    m_zones.model.moveMarker(0, -1, corner(6));
    m_zones.model.removeLastMarker(-1);
    EXPECT_EQ(m_zones.model.getCoordsModel(3), nullptr);
    EXPECT_FALSE(m_zones.model.backToStart(2, corner(0)));
    EXPECT_EQ(m_zones.model.zoneAt(1), nullptr);
    EXPECT_FALSE(m_zones.model.setEnabled(1, false));
    EXPECT_EQ(corners->count(), 1);
    EXPECT_EQ(corners->coordinateAt(0), corner(0));
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("WARN : PolygonZoneMaskModel::getCoordsModel: row 3 is not in the list of 1 zones")));
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("WARN : PolygonCoordsModel::setCoordinate: point 1 of 1 refused")));
}

TEST_F(PolygonZones, AClickNearTheFirstCornerClosesThePolygon) {
    struct Case {
        double dLat;
        double dLon;
        bool back;
    };
    // A click counts as a return to the start within a small distance either way: 0.0001 off in
    // both coordinates still closes the polygon, while 0.00021 in latitude alone is too far.
    const Case cases[] = {{0.0001, 0.0001, true}, {-0.0001, -0.0001, true}, {0.0, 0.0003, false},
                          {0.0003, 0.0, false},   {0.0, 0.0, true},         {0.00021, 0.0, false}};
    m_zones.model.addData(zoneWith(0, 3));
    m_zones.model.addData(zoneWith(1, 0));
    for (const Case& c : cases) {
        const QGeoCoordinate click(corner(0).latitude() + c.dLat, corner(0).longitude() + c.dLon);
        EXPECT_EQ(m_zones.model.backToStart(0, click), c.back) << c.dLat << " " << c.dLon;
    }
    EXPECT_FALSE(m_zones.model.backToStart(1, corner(0))) << "a zone without corners";
}

TEST_F(PolygonZones, AReplacedZoneKeepsItsRowAndTheCornerModelTheMapHolds) {
    // Rows follow the order of adding, not the zone number: zone 3 is row 0 and zone 1 is row 1.
    m_zones.model.addData(zoneWith(3, 3));
    m_zones.model.addData(zoneWith(1, 4));
    EXPECT_EQ(m_changes.take(), (std::vector<std::string>{"inserted 0", "inserted 1"}));
    // Stands for the pointer the map keeps. It must stay valid and stay the zone's model through
    // the replacement.
    QPointer<PolygonCoordsModel> held = m_zones.model.getCoordsModel(0);
    ChangeLog cornerChanges;
    cornerChanges.watch(*held);

    PolygonZoneData replacement = zoneWith(3, 5);
    replacement.name = QStringLiteral("Ridge");
    replacement.agl_m = 1000000.0f;
    replacement.enabled = false;
    // The same zone number 3 means a replacement. The new corners are copied into the held model,
    // which resets once, instead of the held model being exchanged for the new one.
    m_zones.model.addData(replacement);
    EXPECT_EQ(m_changes.take(), std::vector<std::string>{"changed 0"});
    EXPECT_EQ(cornerChanges.take(), std::vector<std::string>{"reset"});
    ASSERT_FALSE(held.isNull());
    EXPECT_EQ(m_zones.model.getCoordsModel(0), held.data());
    EXPECT_EQ(held->count(), 5);
    const QModelIndex row = m_zones.model.index(0);
    EXPECT_EQ(row.data(PolygonZoneMaskModel::NameRole).toString(), QStringLiteral("Ridge"));
    EXPECT_FALSE(row.data(PolygonZoneMaskModel::EnabledRole).toBool());
    EXPECT_EQ(row.data(PolygonZoneMaskModel::ZoneIndexRole).toUInt(), 3u);

    // Editing a copy of the stored record, as the GUI manager does, changes the stored corners themselves.
    PolygonZoneData edited = *m_zones.model.zoneAt(0);
    edited.coords->removeCoordinate(4);
    // The zone gets back the very corner model it holds. Its corners have to survive that, so four
    // of the five remain.
    m_zones.model.addData(edited);
    EXPECT_EQ(held->count(), 4);

    // A new zone shares the corner model of the record it was given.
    PolygonZoneData added = zoneWith(7, 3);
    m_zones.model.addData(added);
    EXPECT_EQ(m_zones.model.getCoordsModel(2), added.coords.get());
}

TEST_F(PolygonZones, ZoneNumbersAreUniqueAndBelow32) {
    EXPECT_EQ(m_zones.model.firstFreeZoneIndex(), 0);
    // Zone numbers run from 0 to 31, so 32 is refused and no zone is added.
    m_zones.model.addData(zoneWith(32, 0));
    EXPECT_EQ(m_zones.model.count(), 0);
    for (uint32_t i : {1u, 0u, 3u}) {
        m_zones.model.addData(zoneWith(i, 0));
    }
    // With 1, 0 and 3 taken, the lowest gap is 2.
    EXPECT_EQ(m_zones.model.firstFreeZoneIndex(), 2);
    for (uint32_t i = 0; i < 32; ++i) {
        // The three numbers already present replace their zones, so the list ends at 32 zones and
        // not 35.
        m_zones.model.addData(zoneWith(i, 0));
    }
    EXPECT_EQ(m_zones.model.count(), 32);
    // A result of 32 means that no number is free; addData would refuse it.
    EXPECT_EQ(m_zones.model.firstFreeZoneIndex(), 32);

    m_changes.take();
    // The argument is a row, not a zone number. The zones were added as 1, 0, 3, so row 2 is zone
    // 3.
    EXPECT_TRUE(m_zones.model.setEnabled(2, false));
    // The zone is already disabled, so the call returns false and sends no second signal.
    EXPECT_FALSE(m_zones.model.setEnabled(2, false));
    EXPECT_EQ(m_changes.take(), std::vector<std::string>{"changed 2"});
}

TEST_F(PolygonZones, ARemovedZoneEmptiesItsCornersBeforeItsRowGoes) {
    m_zones.model.addData(zoneWith(0, 3));
    m_zones.model.addData(zoneWith(1, 4));
    m_zones.model.addData(zoneWith(2, 5));
    // One log watches four models, and its prefixes show the order of signals between them, which
    // separate logs could not.
    ChangeLog changes;
    QPointer<PolygonCoordsModel> first = m_zones.model.getCoordsModel(0);
    QPointer<PolygonCoordsModel> second = m_zones.model.getCoordsModel(1);
    QPointer<PolygonCoordsModel> third = m_zones.model.getCoordsModel(2);
    changes.watch(*first, "corners 0");
    changes.watch(*second, "corners 1");
    changes.watch(*third, "corners 2");
    changes.watch(m_zones.model, "zones");

    m_zones.model.removeZone(1);
    // Two zones are left after the first removal, so row 2 does not exist and the call adds
    // nothing to the log.
    m_zones.model.removeZone(2);
    // The log notes a removal when it is about to begin, so the corners were emptied while their
    // zone's row was still in place. Views of the corners can let go of them before the model is
    // deleted.
    EXPECT_EQ(changes.take(), (std::vector<std::string>{"corners 1 reset", "zones removed 1"}));
    EXPECT_TRUE(second.isNull());
    // The third zone moved up to row 1 and kept its corner model.
    EXPECT_EQ(m_zones.model.getCoordsModel(1), third.data());

    m_zones.model.clear();
    // Clearing follows the same order: the corners of every remaining zone first, then one reset
    // of the zone list.
    EXPECT_EQ(changes.take(),
              (std::vector<std::string>{"corners 0 reset", "corners 2 reset", "zones reset"}));
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(third.isNull());
}

} // namespace
} // namespace kelda::test
