/*
 * Checks polygon zone masks from geometry to radar. Static functions of the model find crossing
 * edges, and the same rule is applied to configured zones at load and to drawn zones on saving. An
 * edit runs from zonesIdle to zoneEdit, by adding or selecting a zone, and ends in a save or a
 * cancel. A stored change is then sent to the connected BRENVO radars in zoneRadarSave: program 18
 * clears a radar's zones, and after its answer program 17 loads the new set. The section is idle
 * again when no radar is pending.
 */
#include "MasksFixture.h"

#include "config/PolygonCoordConfig.h"

#include <QLocale>

namespace {

using namespace kelda;
using namespace kelda::test;

// Builds corners from latitude and longitude pairs in degrees, in the order given; that order
// defines the edges.
QVector<PolygonCoordConfig> points(std::initializer_list<std::pair<float, float>> list) {
    QVector<PolygonCoordConfig> out;
    for (const auto& [lat, lon] : list) {
        PolygonCoordConfig p;
        p.latitude = lat;
        p.longitude = lon;
        out << p;
    }
    return out;
}

// An enabled zone named after its index, e.g. "P3" for 3. Its height of 1000000 is the upper
// clamp, which the model also uses when no limit is entered.
PolygonZoneConfig polygon(int32_t index, const QVector<PolygonCoordConfig>& corners) {
    PolygonZoneConfig z;
    z.name = QStringLiteral("P%1").arg(index);
    z.zoneIndex = index;
    z.enabled = true;
    z.agl_m = 1000000.0f;
    z.coords = corners;
    return z;
}

// Corners run round the square without repeating the first one; the edge from the last corner back
// to the first is implied.
const QVector<PolygonCoordConfig> SQUARE =
    points({{45.0f, 7.0f}, {45.0f, 7.1f}, {45.1f, 7.1f}, {45.1f, 7.0f}});

// Edges that touch away from a shared corner count as crossing too: (0, 2) lies on the edge from
// (0, 0) to (0, 4), so that polygon is rejected. The bow-tie is SQUARE with its last two corners
// swapped, which makes the second and the closing edge cross.
TEST(PolygonGeometry, CrossingEdgesAreFound) {
    struct Case {
        const char* name;
        QVector<PolygonCoordConfig> corners;
        bool intersects;
    };
    const std::vector<Case> cases{
        {"square", SQUARE, false},
        {"the same corners as a bow-tie",
         points({{45.0f, 7.0f}, {45.0f, 7.1f}, {45.1f, 7.0f}, {45.1f, 7.1f}}), true},
        {"triangle", points({{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}}), false},
        {"a corner on a non-adjacent edge",
         points({{0.0f, 0.0f}, {0.0f, 4.0f}, {2.0f, 4.0f}, {0.0f, 2.0f}, {2.0f, 0.0f}}), true},
        {"concave but simple", points({{0.0f, 0.0f}, {0.0f, 4.0f}, {2.0f, 4.0f}, {1.0f, 2.0f}, {2.0f, 0.0f}}),
         false},
        {"square across the antimeridian",
         points({{10.0f, 179.0f}, {10.0f, -179.0f}, {11.0f, -179.0f}, {11.0f, 179.0f}}), false},
        {"bow-tie across the antimeridian",
         points({{10.0f, 179.0f}, {10.0f, -179.0f}, {11.0f, 179.0f}, {11.0f, -179.0f}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GuiMgrModel::polygonIntersects(c.corners), c.intersects);
    }
}

// Lying on one line is not enough to intersect. Longitudes 0 to 2 and 1 to 3 share the stretch
// from 1 to 2, whereas 0 to 2 and 3 to 4 share nothing. An end exactly on the other segment
// counts, and one 0.001 degrees off it does not.
TEST(PolygonGeometry, CollinearSegmentsMeetOnlyWithinEachOthersBounds) {
    struct Case {
        const char* name;
        QVector<PolygonCoordConfig> segments; // P1, Q1, P2, Q2
        bool intersect;
    };
    const std::vector<Case> cases{
        {"overlapping on one line", points({{0.0f, 0.0f}, {0.0f, 2.0f}, {0.0f, 1.0f}, {0.0f, 3.0f}}), true},
        {"apart on one line", points({{0.0f, 0.0f}, {0.0f, 2.0f}, {0.0f, 3.0f}, {0.0f, 4.0f}}), false},
        {"an end on the other segment", points({{0.0f, 0.0f}, {0.0f, 2.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}),
         true},
        {"an end just short of it", points({{0.0f, 0.0f}, {0.0f, 2.0f}, {1.0f, 1.0f}, {0.001f, 1.0f}}),
         false},
        {"crossing", points({{0.0f, 0.0f}, {2.0f, 2.0f}, {0.0f, 2.0f}, {2.0f, 0.0f}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& s = c.segments;
        EXPECT_EQ(GuiMgrModel::segmentsIntersect(s[0], s[1], s[2], s[3]), c.intersect);
    }
}

// Adds the steps an operator would take in the view to the common masks fixture.
class MasksPolygon : public MasksFixture {
protected:
    PolygonZoneMaskModel& zones() { return *model().getPolygonZoneMaskModel(); }

    // Draws a new zone on the map and closes it.
    void draw(const QVector<PolygonCoordConfig>& corners) {
        // Adding opens the edit and appends a row for the new zone, which is why the row is worked
        // out after this call. It needs an idle section and fewer than 32 zones. A failed ASSERT
        // here leaves draw() only, not the calling test.
        h.raise("PolygonZoneAdd");
        ASSERT_TRUE(h.active("zoneEdit"));
        ASSERT_TRUE(model().getDrawingPolygon());
        const int row = zones().count() - 1;
        for (const PolygonCoordConfig& p : corners) {
            zones().addCoordinate(row, QGeoCoordinate(p.latitude, p.longitude));
        }
        // Ends the drawing but not the edit: the zone is not stored until polygonZoneSave() is
        // called.
        model().doneAddingMarkers();
        settle(30);
    }
};

// Longitude -179.5 is taken as 180.5, so the mean of 179, 180.5, 180.5 and 179 is 179.75. A plain
// mean would give -0.25, on the other side of the globe. A zone without corners and a row that
// does not exist both give an invalid coordinate.
TEST_F(MasksPolygon, TheLabelSitsAtTheMeanCornerOnTheNearSideOfTheAntimeridian) {
    startWith([](Config& c) {
        c.polygonZones = {
            polygon(0, points({{10.0f, 179.0f}, {10.0f, -179.5f}, {12.0f, -179.5f}, {12.0f, 179.0f}})),
            polygon(1, {})};
    });
    const QGeoCoordinate label = model().polygonZoneLabelPos(0);
    EXPECT_NEAR(label.latitude(), 11.0, 1e-5);
    EXPECT_NEAR(label.longitude(), 179.75, 1e-5);
    EXPECT_FALSE(model().polygonZoneLabelPos(1).isValid());
    EXPECT_FALSE(model().polygonZoneLabelPos(5).isValid());
}

TEST_F(MasksPolygon, ConfiguredZonesWithCrossingEdgesAreReportedAndStillLoaded) {
    startWith(
        [](Config& c) {
            // The faulty zone has zoneIndex 0 but comes second, so it is reported as Z1 and found
            // in row 1 below.
            c.polygonZones = {
                polygon(3, SQUARE),
                polygon(0, points({{45.0f, 7.0f}, {45.0f, 7.1f}, {45.1f, 7.0f}, {45.1f, 7.1f}}))};
        },
        true);
    ASSERT_TRUE(waitFor([&] { return !dialogs().isEmpty(); }));
    EXPECT_EQ(dialogs(),
              QStringList{"Zone Mask Load Config Error: RadarConfig contains invalid Brenvo Masks:\n"
                          "  Z1 detected intersecting lines."});
    ASSERT_EQ(zones().count(), 2);
    // Reporting does not drop or repair the zone: its four corners are there for the operator to
    // correct.
    EXPECT_EQ(zones().zoneAt(1)->coords->count(), 4);
}

TEST_F(MasksPolygon, ANewZoneIsStoredThenEachBrenvoRadarIsClearedAndLoaded) {
    startWith([](Config& c) {
        c.radars[0].general.productMode = ProductModeId::BRENVO;
        c.radars[1].general.productMode = ProductModeId::BRENVO;
        c.polygonZones = {polygon(0, SQUARE)};
    });
    // Slot 2 is connected but not set to BRENVO, so it must get no zone program on either of its
    // objects.
    connectSlots({0, 1, 2});
    draw(SQUARE);
    // The first argument is true for a zone just drawn; the tests that edit an existing zone pass
    // false.
    model().polygonZoneSave(true, QStringLiteral("north"), QStringLiteral("250"));
    ASSERT_TRUE(waitFor([&] { return !programs(*m_orvel[1]).empty(); }));

    ASSERT_EQ(config().polygonZones.size(), 2);
    const Config disk = onDisk();
    const PolygonZoneConfig& stored = disk.polygonZones[1];
    EXPECT_EQ(stored.zoneIndex, 1);
    EXPECT_EQ(stored.name, QStringLiteral("north"));
    EXPECT_FLOAT_EQ(stored.agl_m, 250.0f);
    EXPECT_EQ(stored.coords.size(), 4);
    EXPECT_FALSE(zones().zoneAt(1)->currentlySelected);

    // The load must not go out before the clear is answered, so a lone 18 is expected at first.
    EXPECT_EQ(programTypes(*m_orvel[0]), QList<int>{18});
    EXPECT_EQ(programTypes(*m_orvel[1]), QList<int>{18});
    EXPECT_TRUE(programs(*m_orvel[2]).empty());
    EXPECT_TRUE(programs(*m_arlink[2]).empty());
    answer(*m_orvel[1]);
    // Each radar moves on by its own answers: slot 1 gets its load while slot 0 still waits on the
    // clear. One program 17 covers both configured zones, and it reuses the sequence number of the
    // clear.
    EXPECT_EQ(programTypes(*m_orvel[1]), (QList<int>{18, 17}));
    EXPECT_EQ(programs(*m_orvel[1])[1].getSeq(), programs(*m_orvel[1])[0].getSeq());
    EXPECT_EQ(programTypes(*m_orvel[0]), QList<int>{18});
    // Slot 0 now gets its load and slot 1 is finished, so the section stays in zoneRadarSave until
    // slot 0 answers once more.
    answer(*m_orvel[0]);
    answer(*m_orvel[1]);
    EXPECT_TRUE(h.active("zoneRadarSave"));
    answer(*m_orvel[0]);
    EXPECT_TRUE(h.active("zonesIdle"));
    EXPECT_EQ(dialogs(), QStringList());
    EXPECT_EQ(emitted("polygonZoneEditDisable").last(), QVariantList{true});
}

// Unlike a global mask change, a failure does not end the wait for the others: each failing radar
// is reported as it fails, and the silent one when the time runs out. The sentence about having no
// zones depends on whether the clear had succeeded.
TEST_F(MasksPolygon, ARadarThatFailsOrIsSilentIsNamedAndOneLeftWithoutZonesIsSaidToBe) {
    startWith([](Config& c) {
        for (int i = 0; i < 3; ++i) {
            c.radars[i].general.productMode = ProductModeId::BRENVO;
        }
        c.polygonZones = {polygon(0, SQUARE), polygon(1, SQUARE)};
    });
    model().setMaskTimeoutsMs(WAIT_MS, 2000, WAIT_MS);
    connectSlots({0, 1, 2});
    model().polygonZoneEnable(1, false);
    ASSERT_TRUE(waitFor([&] { return !programs(*m_orvel[2]).empty(); }));
    // The configuration already holds the change before any radar has answered, and later failures
    // are not checked against it.
    EXPECT_FALSE(config().polygonZones[1].enabled);

    // Slot 0: its load fails after the clear. Slot 1: cleared, then silent. Slot 2: clear refused.
    answer(*m_orvel[0]);
    answer(*m_orvel[0], STATUS_FAIL, REASON_NETWORK);
    answer(*m_orvel[1]);
    answer(*m_orvel[2], STATUS_FAIL, REASON_UNSUPPORTED);
    ASSERT_TRUE(waitFor([&] { return h.active("zonesIdle") && dialogs().size() == 3; }));
    // Slots 0, 2 and 1 appear as radars 1, 3 and 2. Radar 3 refused the clear itself, so nothing
    // is said about its zones being gone.
    EXPECT_EQ(dialogs(),
              (QStringList{
                  "Radar Error: Radar 1 failed to send zone mask(s) after enabling/disabling. "
                  "Radar 1 has no polygon zones now.",
                  "Radar Error: Radar 3 zone masking not supported.",
                  "Radar Error: Failed to send mask settings to radar(s) 2 after enabling/disabling. "
                  "Radar 2 has no polygon zones now.",
              }));
}

TEST_F(MasksPolygon, ADisconnectedRadarLeavesThePendingSet) {
    startWith([](Config& c) {
        c.radars[0].general.productMode = ProductModeId::BRENVO;
        c.radars[1].general.productMode = ProductModeId::BRENVO;
        c.polygonZones = {polygon(0, SQUARE), polygon(4, SQUARE)};
    });
    connectSlots({0, 1});
    model().polygonZoneDelete(0);
    ASSERT_TRUE(waitFor([&] { return !programs(*m_orvel[1]).empty(); }));
    ASSERT_EQ(config().polygonZones.size(), 1);
    // The remaining zone keeps index 4; a deletion does not renumber the others.
    EXPECT_EQ(config().polygonZones[0].zoneIndex, 4);
    // Two answers finish slot 0, one for the clear and one for the load. Slot 1 still owes its
    // first when it disconnects, and the section ends without a dialog.
    answer(*m_orvel[0]);
    answer(*m_orvel[0]);
    disconnectSlot(1);
    EXPECT_TRUE(h.active("zonesIdle"));
    EXPECT_TRUE(dialogs().isEmpty());
}

TEST_F(MasksPolygon, CrossingEdgesOrTooFewCornersAreNotSaved) {
    struct Case {
        const char* name;
        QVector<PolygonCoordConfig> corners;
        const char* message;
    };
    // The last case has three points but only two different ones, so repeated corners do not count
    // towards the minimum of three.
    const std::vector<Case> cases{
        {"bow-tie", points({{45.0f, 7.0f}, {45.0f, 7.1f}, {45.1f, 7.0f}, {45.1f, 7.1f}}),
         "Zone Mask Incorrect: Zone cannot have intersecting lines."},
        {"two corners", points({{45.0f, 7.0f}, {45.0f, 7.1f}}),
         "Zone Mask Incorrect: Zone needs at least three points."},
        {"one corner twice", points({{45.0f, 7.0f}, {45.0f, 7.0f}, {45.0f, 7.1f}}),
         "Zone Mask Incorrect: Zone needs at least three points."},
    };
    startWith([](Config& c) { c.polygonZones.clear(); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's dialog, which would otherwise satisfy the wait below too
        // early.
        h.m_signals.clear();
        draw(c.corners);
        model().polygonZoneSave(true, QStringLiteral("x"), QString());
        ASSERT_TRUE(waitFor([&] { return !dialogs().isEmpty(); }));
        EXPECT_TRUE(h.active("zonesIdle"));
        EXPECT_EQ(dialogs(), QStringList{QString::fromLatin1(c.message)});
        // A rejected new zone loses its row as well, so nothing is left over for the next case.
        EXPECT_EQ(zones().count(), 0);
        EXPECT_TRUE(config().polygonZones.isEmpty());
    }
}

TEST_F(MasksPolygon, TheHeightLimitIsClampedAndAnEmptyTextMeansNone) {
    // Numbers are clamped to 0 to 1000000, while text that is empty or no number gives the upper
    // bound instead of zero.
    const std::pair<const char*, float> cases[] = {
        {"-5", 0.0f},     {"0", 0.0f},          {"2000000", 1000000.0f},
        {"", 1000000.0f}, {"tall", 1000000.0f}, {"12.5", 12.5f},
    };
    // Numbers from the view are read in the C locale, whatever the operator's.
    QLocale::setDefault(QLocale(QLocale::German));
    startWith([](Config& c) { c.polygonZones = {polygon(0, SQUARE)}; });
    model().polygonZoneSelect(0);
    settle(30);
    ASSERT_TRUE(h.active("zoneEdit"));
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        // The row is read straight after the call, without settling in between. The loop counts on
        // the edit still being open for the next text, since a save outside an edit changes
        // nothing.
        model().polygonZoneSave(false, QStringLiteral("n"), QString::fromLatin1(text));
        EXPECT_FLOAT_EQ(zones().zoneAt(0)->agl_m, expected);
    }
    // The default locale belongs to the whole process, so it is set back for the tests that
    // follow.
    QLocale::setDefault(QLocale::c());
}

TEST_F(MasksPolygon, EditingMovesTheRowsPointsAndCancelPutsBackTheConfiguredOnes) {
    startWith([](Config& c) { c.polygonZones = {polygon(0, SQUARE)}; });
    // Outside an edit, the view's calls touch nothing.
    model().polygonZoneSave(false, QStringLiteral("stray"), QString());
    model().removeLastPolygonMarker();
    EXPECT_EQ(zones().zoneAt(0)->name, QStringLiteral("P0"));
    EXPECT_EQ(zones().zoneAt(0)->coords->count(), 4);

    model().polygonZoneSelect(0);
    settle(30);
    ASSERT_TRUE(h.active("zoneEdit"));
    EXPECT_TRUE(model().getEditingPolygon());
    EXPECT_EQ(emitted("polygonZoneSaveEnable").size(), 1);
    // Works on the row alone; the configuration keeps its own corners, and that is what the cancel
    // relies on.
    zones().moveMarker(0, 2, QGeoCoordinate(46.0, 8.0));
    model().removeLastPolygonMarker();
    // The signal carries the index of the removed marker: 3, the last of four.
    EXPECT_EQ(emitted("removeLastMarker"), QList<QVariantList>{{3}});
    EXPECT_EQ(zones().zoneAt(0)->coords->count(), 3);
    h.raise("PolygonZoneCancel");
    EXPECT_TRUE(h.active("zonesIdle"));
    EXPECT_FALSE(model().getEditingPolygon());
    const QVector<PolygonCoordConfig> restored = zones().zoneAt(0)->coords->coordinatePairs();
    ASSERT_EQ(restored.size(), 4);
    // The moved corner is back at 45.1 instead of 46, and the removed fourth corner has returned
    // too.
    EXPECT_FLOAT_EQ(restored[2].latitude, 45.1f);
    EXPECT_FALSE(zones().zoneAt(0)->currentlySelected);
}

TEST_F(MasksPolygon, ThirtyTwoZonesLeaveNoRoomAndTheNextIndexIsTheLowestFree) {
    startWith([](Config& c) {
        c.polygonZones.clear();
        for (int i = 0; i < 32; ++i) {
            c.polygonZones << polygon(i, SQUARE);
        }
    });
    EXPECT_TRUE(h.active("zonesIdle"));
    // With 32 zones the request is ignored, so the section never enters zoneEdit.
    h.raise("PolygonZoneAdd");
    EXPECT_TRUE(h.active("zonesIdle"));

    model().polygonZoneDelete(5);
    ASSERT_TRUE(waitFor([&] { return h.active("zonesIdle") && config().polygonZones.size() == 31; }));
    EXPECT_EQ(emitted("polygonZoneEditDisable").last(), QVariantList{true});
    draw(SQUARE);
    // The new zone goes to the end, row 31, but takes index 5: the one freed by the deletion and
    // thus the lowest not in use.
    EXPECT_EQ(zones().zoneAt(31)->zoneIndex, 5u);
}

} // namespace
