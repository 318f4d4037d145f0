/*
 * Drives the zone mask section of the GUI manager's model as its view would and checks what comes
 * of each edit. A test puts masks into the configuration, raises events or calls the model, then
 * compares the list rows, the configuration in memory, the copy on disk, the dialogs and the
 * programs sent to the radar links. Field texts reach the row first and the configuration only on
 * save, so an edit has to be opened before either step. After a save the section may still wait
 * for the configuration manager and then for the radar, which is why tests wait for a named state
 * before the next action. In the late-write tests nobody answers the configuration manager's
 * requests until the test does so itself.
 */
#include "MasksFixture.h"

#include "config/PolygonCoordConfig.h"
#include "events/ConfigMgrLoadInd.h"
#include "events/ConfigMgrUpdateInd.h"
#include "events/ConfigMgrUpdateReq.h"
#include "events/ConfigMgrUpdateRsp.h"
#include "models/radarinfo/RadarInfo.h"

namespace {

using namespace kelda;
using namespace kelda::test;

// These numbers are stored in maskType and passed as the type argument of the editor calls, so
// they have to agree with the values the model uses.
constexpr uint8_t SOFT = 0;
constexpr uint8_t HARD = 1;
constexpr uint8_t ALERT = 2;

// Builds an enabled mask whose extents fit the limits that the table below shows for Talvex with
// A1a and with B1b, so such a mask turns invalid only through a value a test changes. The name
// follows the index, mask(1) being "m1", which lets a test tell a restored row from an edited one.
ZoneMaskConfig mask(int32_t index, uint8_t type = SOFT, int32_t azMin = -10, int32_t azMax = 10) {
    ZoneMaskConfig m;
    m.name = QStringLiteral("m%1").arg(index);
    m.azMin = azMin;
    m.azMax = azMax;
    m.elMin = -4;
    m.elMax = 4;
    m.rangeMin = 100;
    m.rangeMax = 1000;
    m.velocityMinFloat = -5.0f;
    m.velocityMaxFloat = 5.0f;
    m.rcsMin = -10;
    m.rcsMax = 10;
    m.maskIndex = index;
    m.enabled = true;
    m.maskType = type;
    return m;
}

// Holds the extents alone, in min and max pairs. RCS defaults to -10 to 10, which lies inside the
// accepted -50 to 100, so table rows that leave it out test the other fields.
ZoneData zone(int azMin, int azMax, int elMin, int elMax, int rangeMin, int rangeMax, float velMin,
              float velMax, int rcsMin = -10, int rcsMax = 10) {
    ZoneData z;
    z.azMin = azMin;
    z.azMax = azMax;
    z.elMin = elMin;
    z.elMax = elMax;
    z.rangeMin = rangeMin;
    z.rangeMax = rangeMax;
    z.velocityMinFloat = velMin;
    z.velocityMaxFloat = velMax;
    z.rcsMin = rcsMin;
    z.rcsMax = rcsMax;
    return z;
}

// The helpers that call the model's select, send and save settle afterwards, so that a test can
// look at states and rows right after them.
class MasksZone : public MasksFixture {
protected:
    // The editor's ten field texts of a valid Talvex mask, as the view sends them.
    QStringList fields() const { return {"-10", "10", "-4", "4", "100", "1000", "-5.0", "5.0", "-10", "10"}; }
    // Plays the field update the view makes during an edit: it changes the list row and leaves the
    // configuration as it was. The list must hold ten texts in the order of fields(), since f[0]
    // to f[9] are read without a length check.
    void send(const QString& name, int type, const QStringList& f) {
        model().zoneSendData(name, type, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9]);
        settle(30);
    }
    // Passes the same ten texts once more, this time to start the checks and the configuration
    // write. The row must already exist through send.
    void save(const QString& name, int type, const QStringList& f) {
        model().zoneSaveData(name, type, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9]);
        settle(30);
    }
    // Slots count from 0 while the labels count from 1, so rows(0) belongs to the masks shown as
    // R1.
    ZoneMaskModel& rows(int slot) { return h.m_zoneMasks[size_t(slot)].m_model; }
    // Gives a reference into the current configuration and not a copy, so what a caller sees
    // through it changes when a write lands.
    const QVector<ZoneMaskConfig>& configured(int slot) { return config().radars[slot].zoneMasks; }
    void select(int slot) {
        model().zoneRadarSelect(slot);
        settle(30);
    }
    // A new mask through the editor, as far as its save.
    void addMask(const QString& name, int type, const QStringList& f) {
        h.raise("ZoneMaskAdd");
        // A failed ASSERT leaves only this helper, and the calling test runs on. Callers therefore
        // check the state or the counts themselves afterwards.
        ASSERT_TRUE(h.active("masksEditInitial"));
        send(name, type, f);
        save(name, type, f);
    }
    // A write the model gave up on lands after all, as the configuration manager tells it.
    void landAfterItsTimeOut(const ConfigMgrUpdateReq& late) {
        // The old configuration is copied before it is overwritten because the indication carries
        // it. The new one is in place before the indication goes out, so whoever reads the
        // configuration on hearing of it finds the late change.
        auto previous = std::make_shared<Config>(config());
        config() = *late.getNewConfig();
        ConfigMgrUpdateInd indication(previous);
        h.deliver(indication, QStringLiteral("ConfigMgr"));
        ConfigMgrUpdateRsp answer(QString::fromLatin1(STATUS_SUCCESS), QString::fromLatin1(REASON_CONFIG),
                                  QStringLiteral("(Unspecified)"));
        // The answer bears the number of the request that was given up, which marks it as
        // belonging to that write and not to a newer one.
        answer.setSeq(late.getSeq());
        h.deliver(answer, QStringLiteral("ConfigMgr"));
    }
};

TEST_F(MasksZone, LimitsFollowTheProductModeAndTheFpgaVersion) {
    // The invalid fields are compared as a whole list, so their order counts as well as their
    // names: azimuth, elevation, range, velocity, RCS, each with its minimum first.
    struct Case {
        const char* name;
        ProductModeId mode;
        const char* fpga;
        ZoneData zone;
        QStringList invalid;
    };
    const ProductModeId T = ProductModeId::TALVEX, M = ProductModeId::MIRAXA, B = ProductModeId::BRENVO;
    // The rows sit on both sides of a limit where they can. With B1b a range of 2997 and a
    // velocity of 28 pass, while 3000 and 30 are refused. With the unknown C3c a Talvex range of
    // 100 to 1000 is refused at both ends and so is velocity 1, yet a velocity minimum of 0
    // passes. Brenvo takes its full limits with that same C3c.
    const std::vector<Case> cases{
        {"Talvex A1a at its limits", T, "A1a", zone(-60, 60, -40, 40, 21, 5987, -15, 15, -50, 100), {}},
        {"Talvex B1b range 3000, velocity 30",
         T,
         "B1b",
         zone(-10, 10, -4, 4, 100, 3000, 0, 30),
         {"Range Max", "Velocity Max"}},
        {"Talvex B1b at its limits", T, "B1b", zone(-10, 10, -4, 4, 21, 2997, -28, 28), {}},
        {"Talvex unknown FPGA",
         T,
         "C3c",
         zone(-10, 10, -4, 4, 100, 1000, 0, 1),
         {"Range Min", "Range Max", "Velocity Max"}},
        {"Miraxa range 10 to 1200", M, "A1a", zone(-10, 10, -4, 4, 10, 1200, -1, 1), {}},
        {"Miraxa range 9 and 1201",
         M,
         "B1b",
         zone(-10, 10, -4, 4, 9, 1201, -1, 1),
         {"Range Min", "Range Max"}},
        {"Brenvo at its limits, any FPGA", B, "C3c", zone(-65, 65, -40, 50, 100, 25000, 0, 1000), {}},
        {"Brenvo beyond",
         B,
         "A1a",
         zone(-66, 65, -40, 51, 99, 25000, -1, 1000),
         {"Azimuth Min", "Elevation Max", "Range Min", "Velocity Min"}},
        {"Talvex azimuth 60.. elevation 42",
         T,
         "A1a",
         zone(-60, 61, -41, 40, 100, 200, 0, 0),
         {"Azimuth Max", "Elevation Min"}},
        {"minimum above maximum names both",
         T,
         "A1a",
         zone(10, -10, -4, 4, 100, 200, 3, 2, 5, 4),
         {"Azimuth Min", "Azimuth Max", "Velocity Min", "Velocity Max", "RCS Min", "RCS Max"}},
        {"equal minimum and maximum", T, "A1a", zone(8, 8, 2, 2, 300, 300, 1, 1, 0, 0), {}},
        {"RCS outside -50 to 100",
         B,
         "A1a",
         zone(-10, 10, -4, 4, 100, 200, 0, 1, -51, 101),
         {"RCS Min", "RCS Max"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GuiMgrModel::zoneMaskLimitErrors(c.mode, QString::fromLatin1(c.fpga), c.zone), c.invalid);
    }
}

// Deleting index 3 out of 0 to 5 leaves 0, 1, 2, 4 and 5. The new mask must fill the gap with 3;
// counting the masks would give 5, which is taken, and going on from the highest would give 6.
TEST_F(MasksZone, ANewMaskIsStoredThenProgrammedUnderTheLowestUnusedIndex) {
    startWith([](Config& c) {
        c.fpgaVersion = QStringLiteral("A1a");
        c.radars[0].zoneMasks.clear();
        for (int i = 0; i < 6; ++i) {
            c.radars[0].zoneMasks << mask(i);
        }
    });
    connectSlots({0});
    ASSERT_EQ(rows(0).count(), 6);

    model().zoneMaskDelete(3);
    ASSERT_TRUE(waitFor([&] { return !programs(*m_arlink[0]).empty(); }));
    EXPECT_EQ(configured(0).size(), 5);
    EXPECT_EQ(rows(0).count(), 5);
    // The delete is finished only when the radar has answered. Without this the section would not
    // be idle when addMask raises its event.
    answer(*m_arlink[0]);
    ASSERT_TRUE(h.active("masksIdle"));

    // Cleared so that the first updateMaskIndex found below comes from the new mask and not from
    // what went before.
    h.m_signals.clear();
    addMask(QStringLiteral("new"), HARD, fields());
    // The programs add up over the test: one for the delete and one for this save.
    ASSERT_TRUE(waitFor([&] { return programs(*m_arlink[0]).size() == 2; }));
    EXPECT_EQ(emitted("updateMaskIndex").first(), QVariantList{"R1.M3"});
    ASSERT_EQ(configured(0).size(), 6);
    // The reused index does not decide the position. The mask with index 3 stands last, behind the
    // one with index 5.
    const ZoneMaskConfig& stored = configured(0).last();
    EXPECT_EQ(stored.maskIndex, 3);
    EXPECT_EQ(stored.name, QStringLiteral("new"));
    EXPECT_EQ(stored.maskType, HARD);
    EXPECT_FLOAT_EQ(stored.velocityMinFloat, -5.0f);
    // The velocity texts go to the float fields: "-5.0" is stored as velocityMinFloat -5, while
    // the integer velocityMin stays 0.
    EXPECT_EQ(stored.velocityMin, 0);
    EXPECT_EQ(onDisk().radars[0].zoneMasks.last().maskIndex, 3);
    // Appended as the last row, no longer highlighted.
    EXPECT_EQ(rows(0).zoneAt(5)->maskIndex, 3);
    EXPECT_FALSE(rows(0).zoneAt(5)->currentlySelected);
    EXPECT_EQ(programTypes(*m_arlink[0]), (QList<int>{2, 2}));
    EXPECT_TRUE(programs(*m_orvel[0]).empty());
    // The configuration and the disk already hold the mask at this point, but the section still
    // waits for the radar's answer before it is idle again.
    EXPECT_TRUE(h.active("masksRadarSave"));

    h.m_signals.clear();
    answer(*m_arlink[0]);
    EXPECT_TRUE(h.active("masksIdle"));
    EXPECT_EQ(emitted("zoneEditDisable"), QList<QVariantList>{{true}});
    EXPECT_TRUE(dialogs().isEmpty());
}

// The section gives up on a configuration write that is answered only later: the stored mask then
// comes back into the list, and the next new mask takes an index that is still free.
TEST_F(MasksZone, AWriteAnsweredAfterTheTimeOutBringsTheStoredMaskBack) {
    // Only the third time is short, and it is the one the unanswered configuration write runs into
    // after 300 ms.
    model().setMaskTimeoutsMs(3000, 3000, 300);
    // The masks are put in before the start, so that the first read of the configuration lists
    // them.
    Config& c = config();
    c.radars[0].zoneMasks.clear();
    for (int i = 0; i < 3; ++i) {
        c.radars[0].zoneMasks << mask(i);
    }
    h.start(); // the test plays the configuration manager
    settle(GuiMgrModel::POLYGON_DRAW_DELAY_MS + 100);
    ASSERT_EQ(rows(0).count(), 3);

    addMask(QStringLiteral("late"), HARD, fields());
    auto requests = h.sentTo(h.m_config, "ConfigMgrUpdateReq");
    ASSERT_EQ(requests.size(), 1u);
    // Decoded into a value at once, because the entries of requests point to recorded events,
    // which later events can move.
    const ConfigMgrUpdateReq late = decoded<ConfigMgrUpdateReq>(*requests[0]);
    ASSERT_TRUE(waitFor([&] { return h.active("masksIdle"); }));
    // Giving up takes the unsaved row out again, so the list is back to the three masks of the
    // start.
    EXPECT_EQ(rows(0).count(), 3);

    landAfterItsTimeOut(late);
    ASSERT_TRUE(waitFor([&] { return rows(0).count() == 4; }));
    EXPECT_EQ(rows(0).zoneAt(3)->maskIndex, 3);

    addMask(QStringLiteral("next"), SOFT, fields());
    requests = h.sentTo(h.m_config, "ConfigMgrUpdateReq");
    ASSERT_EQ(requests.size(), 2u);
    // The second request must hold five masks: indexes 0 to 2, "late" with 3 and "next" with 4.
    // Had the list not been read again after the late write, index 3 would have looked free and
    // been given out twice, and the new request would have dropped "late".
    const QVector<ZoneMaskConfig> sent =
        decoded<ConfigMgrUpdateReq>(*requests[1]).getNewConfig()->radars[0].zoneMasks;
    ASSERT_EQ(sent.size(), 5);
    EXPECT_EQ(sent[3].name, QStringLiteral("late"));
    EXPECT_EQ(sent[4].name, QStringLiteral("next"));
    EXPECT_EQ(sent[4].maskIndex, 4);
}

// A write answered after its time-out has the list of its own section read again, and only that one. An
// edit in progress, in either section, is never cancelled by it: the own section's reload waits for the
// edit to end.
enum class Section { ZONES, POLYGONS };
struct LateWriteCase {
    // Used as the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    // The section whose write times out and lands later; editor is the section with an open edit
    // at that moment.
    Section writer;
    Section editor;
};

class MasksLateWrite : public MasksZone, public ::testing::WithParamInterface<LateWriteCase> {
protected:
    PolygonZoneMaskModel& polygons() { return *model().getPolygonZoneMaskModel(); }
};

// Runs in four steps: let a write time out, open an edit, deliver the late answer, then look for
// the reload. When writer and editor differ, the reload comes while the edit is still open and the
// test returns early.
TEST_P(MasksLateWrite, ReloadsOnlyItsSectionAndNeverCancelsAnEdit) {
    const LateWriteCase& c = GetParam();
    QVector<PolygonCoordConfig> square;
    // Corner 2 is 45.1, 7.1. It is the one moved to 46, 8 later on and compared again after the
    // cancel.
    for (const auto& [lat, lon] : {std::pair{45.0f, 7.0f}, {45.0f, 7.1f}, {45.1f, 7.1f}, {45.1f, 7.0f}}) {
        PolygonCoordConfig corner;
        corner.latitude = lat;
        corner.longitude = lon;
        square << corner;
    }
    model().setMaskTimeoutsMs(WAIT_MS, WAIT_MS, 300);
    config().radars[0].zoneMasks = {mask(0), mask(1), mask(2)};
    PolygonZoneConfig configured;
    configured.name = QStringLiteral("P0");
    configured.zoneIndex = 0;
    configured.enabled = true;
    configured.agl_m = 1000000.0f;
    configured.coords = square;
    config().polygonZones = {configured};
    h.start(); // the test plays the configuration manager
    h.passFirstPolygonDraw();

    // The write is given up: its section drops the change from its list.
    if (c.writer == Section::ZONES) {
        addMask(QStringLiteral("late"), HARD, fields());
        ASSERT_TRUE(waitFor([&] { return h.active("masksIdle"); }));
    } else {
        h.raise("PolygonZoneAdd");
        ASSERT_TRUE(h.active("zoneEdit"));
        for (int i = 0; i < 3; ++i) {
            // Row 1 is the new polygon, behind P0 in row 0. One degree is added to the latitudes,
            // 45.0 becoming 46.0, so the two polygons lie apart.
            polygons().addCoordinate(1, QGeoCoordinate(square[i].latitude + 1.0, square[i].longitude));
        }
        model().doneAddingMarkers();
        settle(30);
        model().polygonZoneSave(true, QStringLiteral("late"), QString());
        ASSERT_TRUE(waitFor([&] { return h.active("zonesIdle"); }));
    }
    const auto requests = h.sentTo(h.m_config, "ConfigMgrUpdateReq");
    ASSERT_EQ(requests.size(), 1u);
    const ConfigMgrUpdateReq late = decoded<ConfigMgrUpdateReq>(*requests[0]);
    // Both lists must be at their starting sizes here, since the reload is later recognised by one
    // entry more.
    ASSERT_EQ(rows(0).count(), 3);
    ASSERT_EQ(polygons().count(), 1);

    // An edit under way: a zone mask's field, or a polygon's point, moved.
    if (c.editor == Section::ZONES) {
        model().zoneMaskSelect(0);
        settle(30);
        QStringList moved = fields();
        // Field 1 is the azimuth maximum, so the row shows 40 while the configuration keeps 10.
        moved[1] = QStringLiteral("40");
        send(QStringLiteral("edited"), SOFT, moved);
        // The fields' first load ends with its one draw, which comes before the draws are counted.
        ASSERT_TRUE(waitFor([&] { return h.active("masksEditWait"); }));
        ASSERT_EQ(rows(0).zoneAt(0)->azMax, 40);
    } else {
        model().polygonZoneSelect(0);
        settle(30);
        ASSERT_TRUE(h.active("zoneEdit"));
        polygons().moveMarker(0, 2, QGeoCoordinate(46.0, 8.0));
    }
    // The signals are emptied and the draws counted now, so that the checks below see only what
    // the late answer causes.
    h.m_signals.clear();
    const size_t drawsBefore = h.raised("GuiDrawZoneMaskInd").size();

    landAfterItsTimeOut(late);
    settle(30);

    // The edit is as it was: nothing cancelled or restored.
    if (c.editor == Section::ZONES) {
        EXPECT_TRUE(h.active("masksEdit"));
        EXPECT_EQ(rows(0).zoneAt(0)->azMax, 40);
        EXPECT_EQ(rows(0).zoneAt(0)->name, QStringLiteral("edited"));
        EXPECT_EQ(h.raised("GuiDrawZoneMaskInd").size(), drawsBefore);
    } else {
        EXPECT_TRUE(h.active("zoneEdit"));
        EXPECT_TRUE(model().getEditingPolygon());
        EXPECT_FLOAT_EQ(polygons().zoneAt(0)->coords->coordinatePairs()[2].latitude, 46.0f);
        EXPECT_TRUE(emitted("updatePolygonEditFlag").isEmpty());
    }

    // Looks at the list of the writing section anew on each call: the late entry takes the zone
    // masks from 3 to 4, or the polygons from 1 to 2.
    const auto reloaded = [&] {
        return c.writer == Section::ZONES ? rows(0).count() == 4 : polygons().count() == 2;
    };
    if (c.writer != c.editor) {
        ASSERT_TRUE(waitFor(reloaded));
        // The other section's list was not read again.
        if (c.writer == Section::ZONES) {
            EXPECT_EQ(polygons().count(), 1);
        } else {
            EXPECT_EQ(rows(0).count(), 3);
        }
        return;
    }
    // The own section reads its list again only once the edit has ended.
    EXPECT_FALSE(reloaded());
    h.raise(c.editor == Section::ZONES ? "ZoneMaskCancel" : "PolygonZoneCancel");
    ASSERT_TRUE(waitFor(reloaded));
    EXPECT_TRUE(h.active(c.editor == Section::ZONES ? "masksIdle" : "zonesIdle"));
    // Two things come together after the cancel: the late entry is listed, and the edited entry
    // has its stored value back, azimuth 10 in place of 40 or latitude 45.1 in place of 46.
    if (c.writer == Section::ZONES) {
        EXPECT_EQ(rows(0).zoneAt(3)->name, QStringLiteral("late"));
        EXPECT_EQ(rows(0).zoneAt(0)->azMax, 10);
    } else {
        EXPECT_EQ(polygons().zoneAt(1)->name, QStringLiteral("late"));
        EXPECT_FLOAT_EQ(polygons().zoneAt(0)->coords->coordinatePairs()[2].latitude, 45.1f);
    }
}

// The four values are the full set of writer and editor pairs. The empty first argument leaves the
// test names without a prefix, and the lambda ends them with the case's name.
INSTANTIATE_TEST_SUITE_P(
    , MasksLateWrite,
    ::testing::Values(LateWriteCase{"ZoneWritePolygonEdited", Section::ZONES, Section::POLYGONS},
                      LateWriteCase{"PolygonWriteZoneEdited", Section::POLYGONS, Section::ZONES},
                      LateWriteCase{"ZoneWriteZoneEdited", Section::ZONES, Section::ZONES},
                      LateWriteCase{"PolygonWritePolygonEdited", Section::POLYGONS, Section::POLYGONS}),
    [](const auto& info) { return std::string(info.param.name); });

// Indexes 0 to 31 are all in use, so the add event must leave the section idle. Index 32 is past
// the end and gives an empty label, whereas slot 1 with index 5 gives "R2.M5".
TEST_F(MasksZone, ThirtyTwoMasksLeaveNoRoomForAnother) {
    startWith([](Config& c) {
        c.radars[1].zoneMasks.clear();
        for (int i = 0; i < 32; ++i) {
            c.radars[1].zoneMasks << mask(i);
        }
    });
    select(1);
    EXPECT_EQ(emitted("zoneEditDisable").last(), QVariantList{false});
    h.raise("ZoneMaskAdd");
    EXPECT_TRUE(h.active("masksIdle"));
    EXPECT_EQ(GuiMgrModel::zoneMaskLabel(1, 32), QString());
    EXPECT_EQ(GuiMgrModel::zoneMaskLabel(1, 5), QStringLiteral("R2.M5"));
}

// Slot 2 is connected but is a Brenvo, and slot 3 is a slot the test never connects. Both must
// store the change and return to idle without waiting for a radar.
TEST_F(MasksZone, ABrenvoOrDisconnectedSlotGetsTheConfigurationOnly) {
    startWith([](Config& c) {
        c.radars[2].general.productMode = ProductModeId::BRENVO;
        c.radars[2].zoneMasks = {mask(0, HARD)};
        c.radars[3].zoneMasks = {mask(0)};
    });
    connectSlots({2});
    for (int slot : {2, 3}) {
        SCOPED_TRACE(slot);
        select(slot);
        model().zoneMaskEnable(0, false);
        ASSERT_TRUE(waitFor([&] { return h.active("masksIdle") && !configured(slot)[0].enabled; }));
        EXPECT_FALSE(onDisk().radars[slot].zoneMasks[0].enabled);
        EXPECT_FALSE(rows(slot).zoneAt(0)->enabled);
    }
    // A check that nothing was sent needs time for a send to show up, hence the wait before the
    // links are looked at.
    settle();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(programs(*m_arlink[size_t(i)]).empty());
        EXPECT_TRUE(programs(*m_orvel[size_t(i)]).empty());
    }
}

TEST_F(MasksZone, BrenvoMasksStartAsHard) {
    startWith([](Config& c) { c.radars[2].general.productMode = ProductModeId::BRENVO; });
    select(2);
    h.raise("ZoneMaskAdd");
    // A range of 20000 and a velocity of 500 fit Brenvo's limits of 25000 and 1000 but would be
    // too large for a Talvex. The row is there and highlighted after this first field update,
    // before any save.
    send(QStringLiteral("b"), HARD, {"-10", "10", "-4", "4", "150", "20000", "0", "500", "-10", "10"});
    ASSERT_EQ(rows(2).count(), 1);
    EXPECT_EQ(rows(2).zoneAt(0)->maskType, HARD);
    EXPECT_TRUE(rows(2).zoneAt(0)->currentlySelected);
}

TEST_F(MasksZone, InvalidInputIsListedAndTheNewMaskRemoved) {
    struct Case {
        const char* name;
        QStringList fields;
        QString message;
    };
    // Empty or blank text is reported as such. Other text that is no number is read as 0 and then
    // held to the limits: "near" gives range 0, which is too small, while "nan" gives velocity 0,
    // which is allowed and so not listed.
    const std::vector<Case> cases{
        {"azimuth upside down",
         {"10", "-10", "-4", "4", "100", "1000", "-5.0", "5.0", "-10", "10"},
         "The following input fields are invalid:\n     Azimuth Min\n     Azimuth Max"},
        {"empty fields",
         {"-10", "10", "", "4", "100", " ", "-5.0", "5.0", "-10", "10"},
         "The following input fields are invalid:\n     Elevation Min\n     Range Max"},
        {"no number counts as 0",
         {"-10", "10", "-4", "4", "near", "1000", "nan", "5.0", "-10", "10"},
         "The following input fields are invalid:\n     Range Min"},
    };
    startWith([](Config& c) {
        c.fpgaVersion = QStringLiteral("A1a");
        c.radars[0].zoneMasks = {mask(0)};
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.m_signals.clear();
        addMask(QStringLiteral("bad"), SOFT, c.fields);
        ASSERT_TRUE(waitFor([&] { return !dialogs().isEmpty(); }));
        EXPECT_TRUE(h.active("masksIdle"));
        EXPECT_EQ(dialogs(), QStringList{"Zone Mask Incorrect Inputs: " + c.message});
        // The refused mask is gone from the list and was not written, so the next case starts from
        // the same single mask.
        EXPECT_EQ(rows(0).count(), 1);
        EXPECT_EQ(configured(0).size(), 1);
    }
}

TEST_F(MasksZone, AConfiguredMaskOutsideTheLimitsIsReportedAndStillListed) {
    startWith(
        [](Config& c) {
            c.fpgaVersion = QStringLiteral("B1b");
            ZoneMaskConfig far = mask(4);
            // With A1a this range would pass, as 5987 is allowed there. With B1b it lies above the
            // 2997 accepted in the limits table.
            far.rangeMax = 3000;
            c.radars[2].zoneMasks = {mask(0), far};
        },
        true);
    ASSERT_TRUE(waitFor([&] { return !dialogs().isEmpty(); }));
    EXPECT_EQ(dialogs(),
              QStringList{"Zone Mask Load Config Error: RadarConfig contains invalid Zone Masks.\n\n"
                          "R3.M4\nThe following input fields are invalid:\n     Range Max\n\n"});
    EXPECT_EQ(rows(2).count(), 2);
    // Row and index differ here: the mask with index 4 is in row 1, and the dialog names it by
    // slot and index as R3.M4.
    EXPECT_EQ(rows(2).zoneAt(1)->maskIndex, 4);
}

TEST_F(MasksZone, CancelRemovesANewMaskAndRestoresAnEditedOne) {
    startWith([](Config& c) {
        c.fpgaVersion = QStringLiteral("A1a");
        c.radars[0].zoneMasks = {mask(0), mask(1)};
    });
    // Cancelled before the view's first field update: no row of the new mask exists yet, none goes.
    h.raise("ZoneMaskAdd");
    h.raise("ZoneMaskCancel");
    EXPECT_EQ(rows(0).count(), 2);

    h.raise("ZoneMaskAdd");
    // The add event alone creates no row. It appears with this first field update, and the cancel
    // then has something to remove.
    send(QStringLiteral("new"), SOFT, fields());
    EXPECT_EQ(rows(0).count(), 3);
    h.raise("ZoneMaskCancel");
    EXPECT_EQ(rows(0).count(), 2);

    model().zoneMaskSelect(1);
    settle(30);
    ASSERT_TRUE(h.active("masksEditInitial"));
    QStringList moved = fields();
    moved[1] = QStringLiteral("40");
    send(QStringLiteral("renamed"), SOFT, moved);
    // The row follows the fields during the edit. The cancel must therefore put back both the
    // extent and the name, and draw slot 0 again, while the configuration was not touched at all.
    EXPECT_EQ(rows(0).zoneAt(1)->azMax, 40);
    h.m_signals.clear();
    h.raise("ZoneMaskCancel");
    EXPECT_EQ(rows(0).zoneAt(1)->azMax, 10);
    EXPECT_EQ(rows(0).zoneAt(1)->name, QStringLiteral("m1"));
    EXPECT_EQ(h.slotsOf<GuiEvents>("GuiDrawZoneMaskInd").last(), 0);
    EXPECT_EQ(configured(0)[1].azMax, 10);
}

TEST_F(MasksZone, ARadarFailureOrSilenceIsReportedAndTheConfigurationKeepsTheChange) {
    startWith([](Config& c) { c.radars[0].zoneMasks = {mask(0, SOFT)}; });
    // The second time is the wait for the radar, cut to 2000 ms because the second change below
    // gets no answer.
    model().setMaskTimeoutsMs(WAIT_MS, 2000, WAIT_MS);
    connectSlots({0});

    model().zoneMaskTypeChange(0, HARD);
    ASSERT_TRUE(waitFor([&] { return !programs(*m_arlink[0]).empty(); }));
    answer(*m_arlink[0], STATUS_FAIL, REASON_NETWORK);
    EXPECT_TRUE(h.active("masksIdle"));
    EXPECT_EQ(configured(0)[0].maskType, HARD);

    model().zoneMaskTypeChange(0, ALERT);
    // The dialog of the refusal has not been cleared, so two means one for the refusal and one for
    // the silence.
    ASSERT_TRUE(waitFor([&] { return dialogs().size() == 2; }));
    EXPECT_EQ(dialogs(), QStringList({"Radar Error: Failed to send zone mask command to radar.",
                                      "Radar Error: Failed to send zone mask command to radar."}));
    EXPECT_TRUE(h.active("masksIdle"));
    EXPECT_EQ(configured(0)[0].maskType, ALERT);
}

// An enable that changes nothing ends at once, but a type change goes to the radar even if the
// type is the same, so the section then needs the radar's answer to become idle.
TEST_F(MasksZone, AnUnchangedEnableWritesNothingButAnUnchangedTypeIsProgrammedAgain) {
    startWith([](Config& c) { c.radars[0].zoneMasks = {mask(0, HARD)}; });
    connectSlots({0});
    model().zoneMaskEnable(0, true);
    settle();
    EXPECT_TRUE(h.active("masksIdle"));
    EXPECT_TRUE(programs(*m_arlink[0]).empty());

    model().zoneMaskTypeChange(0, HARD);
    ASSERT_TRUE(waitFor([&] { return !programs(*m_arlink[0]).empty(); }));
    answer(*m_arlink[0]);
    EXPECT_TRUE(h.active("masksIdle"));
}

TEST_F(MasksZone, AnAlertMaskOverIgnoreZonesIsSavedWithAWarning) {
    startWith([](Config& c) {
        c.fpgaVersion = QStringLiteral("A1a");
        c.radars[0].zoneMasks = {mask(0, HARD)};
    });
    // The new mask has the same extents as mask(0), so the two overlap completely. The warning
    // does not hold back the save: both masks are in the configuration afterwards.
    addMask(QStringLiteral("alert"), ALERT, fields());
    ASSERT_TRUE(waitFor([&] { return h.active("masksIdle") && !dialogs().isEmpty(); }));
    EXPECT_EQ(configured(0).size(), 2);
    EXPECT_EQ(dialogs(), QStringList{"Zone Mask Spatial Overlap: Alert/Ignore Zone Masks overlap."});
}

TEST_F(MasksZone, AConfigurationLoadDuringAnEditCancelsItThenReloadsAndKeepsTheSlot) {
    startWith([](Config& c) {
        c.fpgaVersion = QStringLiteral("A1a");
        c.radars[1].zoneMasks = {mask(0)};
    });
    select(1);
    model().zoneMaskSelect(0);
    settle(30);
    ASSERT_TRUE(h.active("masksEditInitial"));
    send(QStringLiteral("editing"), SOFT, fields());

    // The file that is loaded holds other masks for the slot.
    config().radars[1].zoneMasks = {mask(0), mask(7)};
    // Delivered after the configuration was exchanged, since the section reads its rows from
    // there. The row must then be "m0" and not "editing", with slot 1 still selected.
    ConfigMgrLoadInd loaded;
    h.deliver(loaded, QStringLiteral("ConfigMgr"));
    settle();
    EXPECT_TRUE(h.active("masksIdle"));
    EXPECT_EQ(model().zoneRadarIdx(), 1u);
    ASSERT_EQ(rows(1).count(), 2);
    EXPECT_EQ(rows(1).zoneAt(0)->name, QStringLiteral("m0"));
    EXPECT_EQ(rows(1).zoneAt(1)->maskIndex, 7);
}

TEST_F(MasksZone, TwoSectionsStoringAtOnceKeepBothChanges) {
    startWith([](Config& c) {
        c.fpgaVersion = QStringLiteral("A1a");
        c.radars[0].zoneMasks.clear();
        c.globalMasks.rcsMin = -30;
    });
    h.raise("ZoneMaskAdd");
    send(QStringLiteral("both"), SOFT, fields());
    // Both writes leave before either is answered.
    model().sendGuiGlobalRcsMinUpdated(-25);
    model().zoneSaveData(QStringLiteral("both"), SOFT, "-10", "10", "-4", "4", "100", "1000", "-5", "5",
                         "-10", "10");
    ASSERT_TRUE(waitFor([&] { return h.active("masksIdle") && h.active("masksGlobalIdle"); }));
    settle();
    const Config saved = onDisk();
    EXPECT_EQ(saved.globalMasks.rcsMin, -25);
    ASSERT_EQ(saved.radars[0].zoneMasks.size(), 1);
    EXPECT_EQ(saved.radars[0].zoneMasks[0].name, QStringLiteral("both"));
    EXPECT_EQ(config().globalMasks.rcsMin, -25);
    EXPECT_EQ(config().radars[0].zoneMasks.size(), 1);
}

TEST_F(MasksZone, PlaybackHoldsTheSectionUntilEveryRadarCanTakeZoneMasks) {
    startWith();
    h.raise("GuiZoneDisable");
    EXPECT_TRUE(h.active("masksDisabled"));
    EXPECT_EQ(emitted("zoneDisable").last(), (QVariantList{false, false}));
    auto old = std::make_shared<RadarInfo>(false);
    // With this version the radar's options do not allow zone masks, and a single such slot is
    // enough to keep the section disabled when the enable event comes.
    RadarInfo::initCapabilityOptions(old->m_capabilityOption, QStringLiteral("15.0.A.0.0"), false);
    h.m_sources[1].m_info = old;
    h.raise("GuiZoneEnable");
    EXPECT_TRUE(h.active("masksDisabled"));
    // A slot without radar information does not hold the section back, so the same event now leads
    // to idle.
    h.m_sources[1].m_info.reset();
    h.raise("GuiZoneEnable");
    EXPECT_TRUE(h.active("masksIdle"));
}

} // namespace
