// Each family's slot runs its whole sequence through the GUI manager's radar views against the real radar
// managers and fake radars: connect, start with the streams, the radars' data in the views' models, stop,
// disconnect.

#include "common/EventBroker.h"
#include "common/FrameworkTest.h"
#include "common/LiveRadars.h"
#include "common/ProbeController.h"
#include "config/Config.h"
#include "controllers/GuiMgr.h"
#include "controllers/RadarMgr.h"
#include "controllers/RadarOrvMgr.h"
#include "events/GuiConnectReq.h"
#include "events/GuiDisconnectReq.h"
#include "events/GuiMgrInitReq.h"
#include "events/GuiStartReq.h"
#include "events/GuiStopReq.h"
#include "events/RadarMgrInitReq.h"
#include "models/mapmodels/MeasModel.h"
#include "models/maptracks/TrackMetaDataModel.h"
#include "models/maptracks/TrackModel.h"
#include "models/radarmgr/RadarMgrModel.h"
#include "radarpackets/PacketBuilder.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace kelda;
using namespace kelda::test;

namespace {

// Slow on a loaded machine under the sanitizers, never a fixed pause.
constexpr int SEQUENCE_MS = 15000;
// Bounds the waits for packets and data port connections; the waits for a slot's state changes use
// SEQUENCE_MS.
constexpr int DATA_MS = 10000;

// The value a view reads from a row, by the role name QML uses.
QVariant roleValue(const QAbstractItemModel& model, int row, const char* role) {
    // QHash::key searches the role table by value. Without the explicit -1, a name the model lacks
    // would give 0, which is Qt::DisplayRole, and the test would read some other value under the
    // wrong name.
    return model.data(model.index(row, 0), model.roleNames().key(QByteArray(role), -1));
}

// The rows of a fixed-size point or tail model that hold something.
std::vector<int> rowsInUse(const QAbstractItemModel& model) {
    // The rows come back in ascending order, and the tail checks rely on it: they compare the ids
    // row by row with the order in which the points were sent.
    std::vector<int> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (roleValue(model, row, "isInUse").toBool()) {
            rows.push_back(row);
        }
    }
    return rows;
}

// The metadata row of a track, -1 when it has none.
int metaRowOf(const QAbstractItemModel& model, uint32_t id) {
    // The rows are searched by id because nothing here fixes the order of the labels. The first
    // match wins, so callers check the row count separately to rule out duplicates.
    for (int row = 0; row < model.rowCount(); ++row) {
        if (roleValue(model, row, "id").toUInt() == id) {
            return row;
        }
    }
    return -1;
}

// Reads a float straight out of the bytes that were sent, so the expected values come from the
// packet itself and not from a second copy of the fake's formulas. The memcpy reinterprets the
// bits without breaking the aliasing rules.
float f32At(const std::vector<uint8_t>& bytes, size_t offset) {
    const uint32_t raw = arlink_fake::get_u32(bytes, offset);
    float value;
    std::memcpy(&value, &raw, sizeof value);
    return value;
}

// Builds one measurement the given number of metres north of the Brenvo site, counting 111200 m to
// a degree of latitude: 2500 m becomes about 0.02248 degrees. The values at offsets 52, 64 and 116
// return in expectBrenvoData as the radial velocity -2.5, the RCS -7 and the detection count 4.
PacketBuilder orvMeasurement(double north) {
    const auto e = geodeticToEcef(BRENVO_LAT + north / 111200.0, BRENVO_LON, BRENVO_ALT);
    PacketBuilder p(4232);
    p.tag("<measur>").u32(8, 4232).u64(24, 9).f32(52, -2.5f).f32(64, -7.0f);
    p.f64(80, e[0]).f64(88, e[1]).f64(96, e[2]).i32(116, 4);
    return p;
}

// The records are 176 bytes each and start at byte 40, so records 0, 1 and 2 lie at 40, 216 and
// 392. The buffer has its full size whatever the count, and 40 + 176 * 1024 = 180264 leaves room
// for 1024 records at most.
PacketBuilder orvDetections(uint32_t count) {
    PacketBuilder p(180264);
    p.tag("<detect>").u32(8, 180264).u32(12, count);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t r = 40 + 176 * size_t(i);
        // Each detection lies 0.01 degrees further east than the one before, starting at 0.01 and
        // not at the site itself, so a swapped or repeated record shows up in the longitude.
        const auto e = geodeticToEcef(BRENVO_LAT, BRENVO_LON + 0.01 * (i + 1), BRENVO_ALT);
        p.f32(r + 20, 1.5f).f64(r + 32, e[0]).f64(r + 40, e[1]).f64(r + 48, e[2]).f32(r + 84, -3.0f);
        p.u64(r + 144, 100 + i);
    }
    return p;
}

// Joins the GUI manager, one real manager per radar family and the two fake radars through the
// event broker. Every test gets its own temporary folder, credentials and configuration. The tests
// run as a sequence of connect, start, stop and disconnect, and each step waits for the states of
// the previous one.
class RadarViewLiveTest : public ::testing::Test {
protected:
    // The order matters: folders and credentials first, then the configuration, then the fake
    // radars, and the managers last, so that everything they may look for is there when they
    // start.
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        QDir root(m_root.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("work")) && root.mkpath(QStringLiteral(".cred-store")));
        // The current directory belongs to the whole process, so the old one is kept for TearDown.
        m_previousDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(root.filePath(QStringLiteral("work"))));
        // The same password goes into the credential store and into the fake Talvex radar's
        // options, so the two sides agree on it without any fixed value in the test.
        const QString password = freshRadarPassword();
        ASSERT_TRUE(writeRadarCredentials(root.filePath(QStringLiteral(".cred-store")), password));

        Config& config = *Config::getInstance();
        // Config is a singleton shared by all tests in the process. The whole object is copied
        // before the defaults overwrite it, and TearDown puts it back.
        m_savedConfig = config;
        config.setDefaults(Config::DEFAULT_NUM_RADARS, Config::DEFAULT_NUM_WAYPOINTS);
        placeRadars(config);
        config.dataRecordEnable.recordingFolder = root.filePath(QStringLiteral("recordings"));
        // connectAndStart waits for the readers of these streams, so all five are switched on
        // here, whatever the defaults say.
        config.dataPortEnable.track = true;
        config.dataPortEnable.measurement = true;
        config.dataPortEnable.detection = true;
        config.dataPortEnable.status = true;
        config.dataPortEnable.kinematics = true;

        m_talvexRadar =
            std::make_unique<arlink_fake::fake_radar>(talvexOptions(slotAddress(TALVEX_SLOT), password));
        std::string error;
        ASSERT_TRUE(m_brenvo.start(slotAddress(BRENVO_SLOT), &error)) << error;

        // The probe starts before the managers because it sends them their init requests and has
        // to be there for the answers.
        m_grp.start();
        m_gui.start();
        // The periods, and for the other manager the key folder too, are set before start(), so
        // the managers run with the test's values from the beginning.
        m_radarMgr.getModel().setPeriods(quickRadarMgrPeriods());
        m_radarMgr.start();
        m_orvMgr.getModel().setPeriods(quietOrvMgrPeriods());
        m_orvMgr.getModel().setKeyFolder(root.filePath(QStringLiteral(".cred-store")));
        m_orvMgr.start();
        for (const QString& mgr : {m_radarMgr.getName(), m_orvMgr.getName()}) {
            RadarMgrInitReq init;
            m_grp.send(init, mgr);
        }
        // Both managers answer with the same event name, so the probe has to have counted two of
        // them before a test may send its first request.
        ASSERT_TRUE(waitFor(
            [&] { return m_grp.model(0).receivedNames().count(QStringLiteral("RadarMgrInitRsp")) == 2; }));
    }

    void TearDown() override {
        *Config::getInstance() = m_savedConfig;
        // The process leaves the temporary folder before m_root is destroyed, since some platforms
        // refuse to remove a directory that is still the current one.
        QDir::setCurrent(m_previousDir);
    }

    // A slot's chart can have several states active at once, which is why callers ask for pairs
    // such as "idle" with "cmdIdle" or "scanning" with "started".
    bool in(int slot, const char* state) {
        return m_gui.getRadarChart(slot).isActive(QString::fromLatin1(state));
    }

    // The GUI manager is named as both sender and receiver, so the request arrives as one it sent
    // to itself. T is any request that can be built from a slot number alone.
    template <typename T> void request(int slot) {
        T e(slot);
        EventBroker::getInstance().send(e, QStringLiteral("GuiMgr"), QStringLiteral("GuiMgr"), 0);
    }

    // Throws instead of returning null because the callers bind the result to a reference.
    // GoogleTest reports the exception as a failure of the running test. The port remains owned by
    // m_brenvo.
    fakeorvel::FakeDataPort& brenvoPort(int kind) {
        for (auto& port : m_brenvo.ports) {
            if (port->kind() == kind) {
                return *port;
            }
        }
        throw std::invalid_argument("no such port");
    }

    // Connected, with the status stream, then scanning with every stream's reader held.
    void connectAndStart(int slot) {
        // This helper returns void because the ASSERT_ macros need it to. It leaves the slot
        // scanning with its readers in place, which is what the data checks and the reader counts
        // build on.
        GuiMgrRadarModel& view = m_gui.getRadarModel(slot);
        request<GuiConnectReq>(slot);
        ASSERT_TRUE(waitFor([&] { return in(slot, "idle") && in(slot, "cmdIdle"); }, SEQUENCE_MS));
        ASSERT_NE(view.getRadarInfo(), nullptr);
        // Waiting for either status reader lets one line serve both families; the check after it
        // then makes sure that the reader belongs to the slot's own family.
        ASSERT_TRUE(waitFor([&] { return view.m_orvStatusReader.isHeld() || view.m_statusReader.isHeld(); },
                            SEQUENCE_MS));
        EXPECT_EQ(view.m_orvStatusReader.isHeld(), slot == BRENVO_SLOT);

        request<GuiStartReq>(slot);
        ASSERT_TRUE(waitFor([&] { return in(slot, "scanning") && in(slot, "started"); }, SEQUENCE_MS));
        // The states alone are not enough, as a reader may arrive after "started". The Brenvo slot
        // is waited on for four readers, kinematics among them, and the Talvex slot for three.
        if (slot == BRENVO_SLOT) {
            ASSERT_TRUE(waitFor([&] {
                return view.m_orvTrackReader.isHeld() && view.m_orvMeasReader.isHeld() &&
                       view.m_orvDetReader.isHeld() && view.m_orvKinemReader.isHeld();
            }));
        } else {
            ASSERT_TRUE(waitFor([&] {
                return view.m_trackReader.isHeld() && view.m_measReader.isHeld() && view.m_detReader.isHeld();
            }));
        }
    }

    // Expects a slot that connectAndStart left scanning. The stop has to reach the idle pair
    // before the disconnect is sent, so each request is checked by itself.
    void stopAndDisconnect(int slot) {
        GuiMgrRadarModel& view = m_gui.getRadarModel(slot);
        request<GuiStopReq>(slot);
        ASSERT_TRUE(waitFor([&] { return in(slot, "idle") && in(slot, "cmdIdle"); }, SEQUENCE_MS));

        request<GuiDisconnectReq>(slot);
        ASSERT_TRUE(waitFor([&] { return in(slot, "disconnected"); }, SEQUENCE_MS));
        // The manager's buffers end with the connection: nothing of them is read any more.
        EXPECT_FALSE(view.m_trackReader.isHeld() || view.m_orvTrackReader.isHeld());
        // Kinematics is checked only through the Brenvo family's reader, the one that
        // connectAndStart waited for.
        EXPECT_FALSE(view.m_orvKinemReader.isHeld());
        EXPECT_EQ(view.getRadarInfo(), nullptr);
        EXPECT_TRUE(rowsInUse(*view.getTrackModel()).empty());
        // The label model loses its rows altogether, while the tail and point models keep a fixed
        // number of rows and only clear the in-use flag. That is why the emptiness checks differ.
        EXPECT_EQ(view.getTrackMetaModel()->rowCount(), 0);
        EXPECT_TRUE(rowsInUse(*view.getMeasModel()).empty());
        EXPECT_TRUE(rowsInUse(*view.getDetModel()).empty());
    }

    // The Talvex radar's tracks, measurements and detections, written on its data ports, as the view shows
    // them: each target where its own azimuth, elevation and range put it.
    void expectTalvexData() {
        // Expects the Talvex slot to be scanning with empty models, since the row counts below are
        // absolute and not differences.
        GuiMgrRadarModel& view = m_gui.getRadarModel(TALVEX_SLOT);
        const TrackModel& tails = *view.getTrackModel();
        const TrackMetaDataModel& meta = *view.getTrackMetaModel();
        auto& trackPort = m_talvexRadar->data(arlink_fake::data_kind::track);
        // Waits until the manager has connected to the port, so that the packet has someone to
        // receive it.
        ASSERT_TRUE(trackPort.wait_client(std::chrono::milliseconds(DATA_MS)));

        // Two pictures of three tracks: three labels, each with a tail of two points.
        const arlink_fake::bytes first = arlink_fake::make_tracks(0, 3, true);
        ASSERT_TRUE(trackPort.write(first));
        // The first picture has to be shown before the second is written. The count then goes from
        // 3 to 6, which proves that a second picture adds points to the tails and does not replace
        // them.
        ASSERT_TRUE(waitFor([&] { return rowsInUse(tails).size() == 3; }, DATA_MS));
        const arlink_fake::bytes second = arlink_fake::make_tracks(40, 3, true);
        ASSERT_TRUE(trackPort.write(second));
        ASSERT_TRUE(waitFor([&] { return rowsInUse(tails).size() == 6; }, DATA_MS));
        ASSERT_EQ(meta.rowCount(), 3);
        std::vector<uint32_t> tailIds;
        for (int row : rowsInUse(tails)) {
            tailIds.push_back(roleValue(tails, row, "id").toUInt());
        }
        // Read by ascending row, the points of the first picture come before those of the second,
        // so the ids run 1, 2, 3 twice.
        EXPECT_EQ(tailIds, (std::vector<uint32_t>{1, 2, 3, 1, 2, 3}));
        for (uint32_t i = 0; i < 3; ++i) {
            // Track records are 424 bytes long after a 40-byte header, so the third starts at 40 +
            // 848 = 888 and its azimuth lies at 896. The values come from the second packet
            // because a label shows the latest update.
            const size_t at = 40 + 424 * i;
            const int row = metaRowOf(meta, i + 1);
            ASSERT_GE(row, 0) << "track " << i + 1;
            const float az = f32At(second, at + 8);
            const float el = f32At(second, at + 12);
            const float range = f32At(second, at + 16);
            EXPECT_FLOAT_EQ(roleValue(meta, row, "range").toFloat(), range);
            EXPECT_FALSE(roleValue(meta, row, "autoHidden").toBool());
            const QGeoCoordinate expected = view.atRadarAzElR(az, el, range);
            // A tolerance of 1e-5 degrees is about 1.1 m of latitude.
            EXPECT_NEAR(roleValue(meta, row, "latitude").toDouble(), expected.latitude(), 1e-5);
            EXPECT_NEAR(roleValue(meta, row, "longitude").toDouble(), expected.longitude(), 1e-5);
        }

        // Measurements, then detections: every record of the packet a point where its angles put it.
        const arlink_fake::bytes meas = arlink_fake::make_measurements(7, 4);
        ASSERT_TRUE(m_talvexRadar->data(arlink_fake::data_kind::measurement)
                        .wait_client(std::chrono::milliseconds(DATA_MS)));
        ASSERT_TRUE(m_talvexRadar->data(arlink_fake::data_kind::measurement).write(meas));
        const MeasModel& measModel = *view.getMeasModel();
        ASSERT_TRUE(waitFor([&] { return rowsInUse(measModel).size() == 4; }, DATA_MS));
        for (int i = 0; i < 4; ++i) {
            // Measurement records are 380 bytes apart from byte 64 on, so the last of the four
            // starts at 64 + 1140 = 1204. Record i is expected in row i, as the point models are
            // filled in packet order.
            const size_t at = 64 + 380 * size_t(i);
            const QGeoCoordinate expected =
                view.atRadarAzElR(f32At(meas, at + 12), f32At(meas, at + 16), f32At(meas, at + 20));
            EXPECT_NEAR(roleValue(measModel, i, "latitude").toDouble(), expected.latitude(), 1e-5);
            EXPECT_NEAR(roleValue(measModel, i, "longitude").toDouble(), expected.longitude(), 1e-5);
            EXPECT_FLOAT_EQ(roleValue(measModel, i, "vradial").toFloat(), f32At(meas, at + 28));
            EXPECT_EQ(roleValue(measModel, i, "nDetections").toInt(), 3);
        }

        const arlink_fake::bytes dets = arlink_fake::make_detections(9, 5);
        ASSERT_TRUE(m_talvexRadar->data(arlink_fake::data_kind::detection)
                        .wait_client(std::chrono::milliseconds(DATA_MS)));
        ASSERT_TRUE(m_talvexRadar->data(arlink_fake::data_kind::detection).write(dets));
        const MeasModel& detModel = *view.getDetModel();
        ASSERT_TRUE(waitFor([&] { return rowsInUse(detModel).size() == 5; }, DATA_MS));
        for (int i = 0; i < 5; ++i) {
            // Detection records are 64 bytes apart from byte 44 on, so the fifth starts at 300.
            // Unlike in a measurement, the range does not directly follow the elevation: it is
            // read at +32, not at +28.
            const size_t at = 44 + 64 * size_t(i);
            const QGeoCoordinate expected =
                view.atRadarAzElR(f32At(dets, at + 20), f32At(dets, at + 24), f32At(dets, at + 32));
            EXPECT_NEAR(roleValue(detModel, i, "latitude").toDouble(), expected.latitude(), 1e-5);
            EXPECT_NEAR(roleValue(detModel, i, "longitude").toDouble(), expected.longitude(), 1e-5);
            EXPECT_FLOAT_EQ(roleValue(detModel, i, "rcs").toFloat(), f32At(dets, at + 44));
            EXPECT_EQ(roleValue(detModel, i, "nDetections").toInt(), 0);
        }
    }

    // The Brenvo radar's packets on its data ports: every other update of a track is shown, each at its
    // earth-centred position.
    void expectBrenvoData() {
        // Like the Talvex check, this needs a scanning slot with empty models. The expected
        // positions come from the site's coordinates and the metres given to the packet builders.
        GuiMgrRadarModel& view = m_gui.getRadarModel(BRENVO_SLOT);
        const TrackModel& tails = *view.getTrackModel();
        const TrackMetaDataModel& meta = *view.getTrackMetaModel();
        fakeorvel::FakeDataPort& trackPort = brenvoPort(TAVIK_TRACKS);
        ASSERT_TRUE(trackPort.waitForConnections(1, DATA_MS));

        // Four updates of three tracks, each 10 m further north than the one before.
        std::string updates;
        // Track 102 is sent at 2000, 2010, 2020 and 2030 m north. All twelve packets go out in a
        // single send, so the receiving side has to find the packet boundaries itself.
        for (int k = 0; k < 4; ++k) {
            for (uint64_t id = 101; id <= 103; ++id) {
                updates += wire(brenvoTrack(id, 1000.0 * double(id - 100) + 10.0 * k));
            }
        }
        ASSERT_TRUE(trackPort.send(updates));
        // Three tracks with four updates each would give twelve points; with every other update
        // shown, two points per track remain, which makes six.
        ASSERT_TRUE(waitFor([&] { return rowsInUse(tails).size() == 6 && meta.rowCount() == 3; }, DATA_MS));
        for (uint32_t id = 101; id <= 103; ++id) {
            const int row = metaRowOf(meta, id);
            ASSERT_GE(row, 0) << "track " << id;
            // The third update is the last one shown.
            const double north = 1000.0 * double(id - 100) + 20.0;
            // Track 101 is expected at 1020 m, about 0.00917 degrees north of the site. The
            // tolerance of 1e-6 degrees is some 0.11 m, far less than the 10 m between updates, so
            // showing the fourth update by mistake would fail.
            EXPECT_NEAR(roleValue(meta, row, "latitude").toDouble(), BRENVO_LAT + north / 111200.0, 1e-6);
            EXPECT_NEAR(roleValue(meta, row, "longitude").toDouble(), BRENVO_LON, 1e-6);
            // The range is the long side of a right triangle with sides of 100 m and the distance
            // north: for track 101, the root of 100² + 1020² is about 1024.9 m. The half metre
            // allows for the flat-earth approximation.
            EXPECT_NEAR(roleValue(meta, row, "range").toFloat(), std::sqrt(100.0 * 100.0 + north * north),
                        0.5);
            EXPECT_EQ(roleValue(meta, row, "trackColor").toInt(), 0);
            EXPECT_NEAR(roleValue(meta, row, "heading").toDouble(), 0.0, 0.5);
        }
        std::vector<uint32_t> tailIds;
        for (int row : rowsInUse(tails)) {
            tailIds.push_back(roleValue(tails, row, "id").toUInt());
        }
        // The first shown update of all three tracks fills the rows before the second one does.
        EXPECT_EQ(tailIds, (std::vector<uint32_t>{101, 102, 103, 101, 102, 103}));

        fakeorvel::FakeDataPort& measPort = brenvoPort(TAVIK_MEASUREMENTS);
        ASSERT_TRUE(measPort.waitForConnections(1, DATA_MS));
        ASSERT_TRUE(measPort.send(wire(orvMeasurement(2500.0))));
        const MeasModel& measModel = *view.getMeasModel();
        ASSERT_TRUE(waitFor([&] { return rowsInUse(measModel).size() == 1; }, DATA_MS));
        EXPECT_NEAR(roleValue(measModel, 0, "latitude").toDouble(), BRENVO_LAT + 2500.0 / 111200.0, 1e-6);
        EXPECT_FLOAT_EQ(roleValue(measModel, 0, "rcs").toFloat(), -7.0f);
        EXPECT_FLOAT_EQ(roleValue(measModel, 0, "vradial").toFloat(), -2.5f);
        EXPECT_EQ(roleValue(measModel, 0, "nDetections").toInt(), 4);

        fakeorvel::FakeDataPort& detPort = brenvoPort(TAVIK_DETECTIONS);
        ASSERT_TRUE(detPort.waitForConnections(1, DATA_MS));
        ASSERT_TRUE(detPort.send(wire(orvDetections(3))));
        const MeasModel& detModel = *view.getDetModel();
        ASSERT_TRUE(waitFor([&] { return rowsInUse(detModel).size() == 3; }, DATA_MS));
        // All detections share the site's latitude, so only the longitude tells them apart: 0.01,
        // 0.02 and 0.03 degrees east, in packet order.
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(roleValue(detModel, i, "longitude").toDouble(), BRENVO_LON + 0.01 * (i + 1), 1e-6);
            EXPECT_FLOAT_EQ(roleValue(detModel, i, "rcs").toFloat(), -3.0f);
            EXPECT_FLOAT_EQ(roleValue(detModel, i, "vradial").toFloat(), 1.5f);
        }
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlives the managers
    // and fake radars below that use files in it.
    QTemporaryDir m_root;
    QString m_previousDir;
    Config m_savedConfig;
    // Held by pointer because the radar can only be built once SetUp has made the password.
    std::unique_ptr<arlink_fake::fake_radar> m_talvexRadar;
    FakeBrenvo m_brenvo;
    ProbeController m_grp{QStringLiteral("RadarGrp"), 1};
    GuiMgr m_gui{QStringLiteral("GuiMgr")};
    RadarMgr m_radarMgr{QStringLiteral("RadarMgr0")};
    RadarOrvMgr m_orvMgr{QStringLiteral("RadarOrvMgr2")};
};

// No data packet is sent here, so the sequence has to work, and the models have to end up empty,
// without a single track or point arriving.
TEST_F(RadarViewLiveTest, ATalvexSlotConnectsScansStopsAndDisconnects) {
    connectAndStart(TALVEX_SLOT);
    stopAndDisconnect(TALVEX_SLOT);
}

TEST_F(RadarViewLiveTest, ABrenvoSlotConnectsScansStopsAndDisconnects) {
    connectAndStart(BRENVO_SLOT);
    stopAndDisconnect(BRENVO_SLOT);
}

// Both families scan at once; what their radars send reaches the models the map draws.
TEST_F(RadarViewLiveTest, BothFamiliesShowTheirRadarsDataInTheViewsModels) {
    // Both slots are scanning before either sends data, so a packet that went to the wrong slot
    // would have a view ready to show it.
    connectAndStart(TALVEX_SLOT);
    connectAndStart(BRENVO_SLOT);
    expectTalvexData();
    expectBrenvoData();
    // Neither slot drew the other's data.
    EXPECT_EQ(metaRowOf(*m_gui.getRadarModel(TALVEX_SLOT).getTrackMetaModel(), 101), -1);
    // The fakes use separate ids, 1 to 3 for Talvex and 101 to 103 for Brenvo, so one foreign id
    // is enough to reveal a mix-up.
    EXPECT_EQ(metaRowOf(*m_gui.getRadarModel(BRENVO_SLOT).getTrackMetaModel(), 1), -1);
    stopAndDisconnect(TALVEX_SLOT);
    stopAndDisconnect(BRENVO_SLOT);
}

// The tracks stay on the map after a stop, and a label the operator clicks there shows its new text.
TEST_F(RadarViewLiveTest, AfterAStopTheTracksStayAndAClickedLabelRebuildsItsText) {
    connectAndStart(TALVEX_SLOT);
    TrackMetaDataModel& meta = *m_gui.getRadarModel(TALVEX_SLOT).getTrackMetaModel();
    auto& trackPort = m_talvexRadar->data(arlink_fake::data_kind::track);
    ASSERT_TRUE(trackPort.wait_client(std::chrono::milliseconds(DATA_MS)));
    ASSERT_TRUE(trackPort.write(arlink_fake::make_tracks(0, 2, true)));
    ASSERT_TRUE(waitFor([&] { return meta.rowCount() == 2; }, DATA_MS));

    request<GuiStopReq>(TALVEX_SLOT);
    ASSERT_TRUE(waitFor([&] { return in(TALVEX_SLOT, "idle") && in(TALVEX_SLOT, "cmdIdle"); }, SEQUENCE_MS));
    // The labels survive the stop; stopAndDisconnect shows that it is the disconnect that removes
    // them.
    ASSERT_EQ(meta.rowCount(), 2);
    // The click as the map makes it: the row's state, then the event that rebuilds the labels.
    ASSERT_TRUE(meta.setData(meta.index(1), int(TrackMetaDataModel::MetaDataState::FULL),
                             TrackMetaDataModel::StateRole));
    m_gui.raise(QStringLiteral("MetaDataStateChanged"));
    // Splitting even an empty string gives one part, so a label without text counts as one line,
    // not zero.
    const auto lines = [&](int row) { return roleValue(meta, row, "dispStr").toString().split('\n').size(); };
    ASSERT_TRUE(waitFor([&] { return lines(1) == 18; }, DATA_MS)) << lines(1);
    // Only row 1 was set to FULL, so the rebuild must leave row 0 with its shorter text.
    EXPECT_LT(lines(0), 18);
}

// Stops that come at once after their starts, when the enables may still be unanswered, switch every
// stream off and give back every reader the manager handed out.
TEST_F(RadarViewLiveTest, StartStopCyclesLeaveTheManagersReaderSlotsAsTheyWere) {
    connectAndStart(TALVEX_SLOT);
    GuiMgrRadarModel& view = m_gui.getRadarModel(TALVEX_SLOT);
    // The casts reach the manager's concrete buffers, where readerCount() is available. They are
    // taken while the readers are held, and a null result means that the view holds a reader of
    // some other kind.
    auto* track = dynamic_cast<RadarMgrModel::TrackBuf*>(view.m_trackReader.reader);
    auto* meas = dynamic_cast<RadarMgrModel::MeasBuf*>(view.m_measReader.reader);
    auto* det = dynamic_cast<RadarMgrModel::DetBuf*>(view.m_detReader.reader);
    auto* status = dynamic_cast<RadarMgrModel::StatusBuf*>(view.m_statusReader.reader);
    ASSERT_TRUE(track && meas && det && status);
    // The lambda reads the manager's buffers directly, so it may be called only while the slot is
    // connected: the buffers end with the connection.
    const auto readers = [&] {
        return std::vector<uint32_t>{track->readerCount(), meas->readerCount(), det->readerCount(),
                                     status->readerCount()};
    };
    EXPECT_EQ(readers(), (std::vector<uint32_t>{1, 1, 1, 1}));
    const auto idle = [&] { return in(TALVEX_SLOT, "idle") && in(TALVEX_SLOT, "cmdIdle"); };
    request<GuiStopReq>(TALVEX_SLOT);
    ASSERT_TRUE(waitFor(idle, SEQUENCE_MS));
    // Only the status stream, which lasts as long as the connection, keeps its reader.
    const std::vector<uint32_t> stopped{0, 0, 0, 1};
    EXPECT_EQ(readers(), stopped);

    for (int cycle = 0; cycle < 5; ++cycle) {
        request<GuiStartReq>(TALVEX_SLOT);
        // Waits for "started" alone and not for the readers, unlike connectAndStart, so the stop
        // can overtake streams that are still being enabled.
        ASSERT_TRUE(waitFor([&] { return in(TALVEX_SLOT, "started"); }, SEQUENCE_MS));
        request<GuiStopReq>(TALVEX_SLOT);
        ASSERT_TRUE(waitFor(idle, SEQUENCE_MS));
        // The counts are compared after every cycle, so a reader that was not given back is
        // reported with the first cycle that kept it.
        EXPECT_EQ(readers(), stopped) << "cycle " << cycle;
    }
    request<GuiDisconnectReq>(TALVEX_SLOT);
    ASSERT_TRUE(waitFor([&] { return in(TALVEX_SLOT, "disconnected"); }, SEQUENCE_MS));
}

// What the radars say about themselves reaches the operator: each family's status packets become the
// slot's toolbar line, the Talvex radar's CBIT report fills the status tab, and a Brenvo fault opens the
// alert window.
TEST_F(RadarViewLiveTest, StatusAndFaultsOfBothFamiliesReachTheToolbarStatusTabAndAlertWindow) {
    Config::getInstance()->application.appMode = QStringLiteral("engineering");
    // The GUI manager's start stores the display settings with the configuration manager.
    ProbeController configMgr(QStringLiteral("ConfigMgr"), 1);
    // The probe has to be running before the init request goes out, so that the settings the GUI
    // manager stores find a receiver.
    configMgr.start();
    GuiMgrInitReq init;
    m_grp.send(init, m_gui.getName());
    ASSERT_TRUE(waitFor([&] { return m_gui.getChart().isActive(QStringLiteral("toolbarRegion")); }));
    GuiMgrRadarModel& talvex = m_gui.getRadarModel(TALVEX_SLOT);
    GuiMgrRadarModel& brenvo = m_gui.getRadarModel(BRENVO_SLOT);
    QSignalSpy talvexLine(&talvex, &GuiMgrRadarModel::statusData);
    QSignalSpy talvexTab(&talvex, &GuiMgrRadarModel::statusTab);
    QSignalSpy brenvoLine(&brenvo, &GuiMgrRadarModel::statusData);
    // QSignalSpy can record an argument only if its type is known to the meta-type system, so the
    // enum is registered before the spy on the alert signal is created.
    qRegisterMetaType<GuiMgrModel::AlertWindowTitle>();
    QSignalSpy alertWindow(&m_gui.getModel(), &GuiMgrModel::updateAlertInfoDialog);
    // The status stream runs from the connection on; no scan is needed.
    for (int slot : {TALVEX_SLOT, BRENVO_SLOT}) {
        request<GuiConnectReq>(slot);
        ASSERT_TRUE(waitFor([&] { return in(slot, "idle") && in(slot, "cmdIdle"); }, SEQUENCE_MS));
    }
    ASSERT_TRUE(waitFor([&] { return talvex.m_statusReader.isHeld() && brenvo.m_orvStatusReader.isHeld(); },
                        SEQUENCE_MS));

    // The status tab's box ticked: the report follows the next packet.
    Event tick(QStringLiteral("StatusCbitSelectChanged"));
    m_gui.raise(tick, true);
    arlink_fake::bytes status = arlink_fake::make_status(1, 4321);
    // Setting bit 3 writes 8 into the word at offset 136. The report has to end with CBIT_VIN, so
    // no other error may follow it, and the 4321 given to make_status is expected as the serial
    // number.
    arlink_fake::put_u32(status, 136, 1u << 3); // input voltage out of range
    auto& statusPort = m_talvexRadar->data(arlink_fake::data_kind::status);
    ASSERT_TRUE(statusPort.wait_client(std::chrono::milliseconds(DATA_MS)));
    ASSERT_TRUE(statusPort.write(status));
    // The toolbar line and the tab text are separate signals, so both have to have arrived before
    // either is read.
    ASSERT_TRUE(waitFor([&] { return !talvexLine.isEmpty() && !talvexTab.isEmpty(); }, DATA_MS));
    const QList<QVariant> line = talvexLine.takeLast();
    EXPECT_EQ(line.at(2).toString(), QStringLiteral("10.0 fps)"));
    EXPECT_TRUE(line.at(3).toString().contains(QStringLiteral("\nSys State: Cmd Executing\n")));
    const QString report = talvexTab.takeLast().at(0).toString();
    EXPECT_TRUE(report.startsWith(QStringLiteral("Packet Schema Version: 1.4.0.2\nSerial Number: 4321\n")))
        << report.toStdString();
    EXPECT_TRUE(report.endsWith(QStringLiteral("\n\nBIT ERRORS:\n - CBIT_VIN"))) << report.toStdString();

    ::status_packet_t fault;
    // Zeroing the struct first gives every field not set below a defined value and ends the text
    // fields, as the packet is sent as raw memory.
    std::memset(&fault, 0, sizeof fault);
    std::memcpy(fault.tag, fakeorvel::dataKind(TAVIK_STATUS).tag, sizeof fault.tag);
    fault.length = uint32_t(sizeof fault);
    fault.fps = 5.0f;
    std::strcpy(fault.mode, "Fault");
    std::strcpy(fault.fault_text, "Transmitter overheated");
    fakeorvel::FakeDataPort& brenvoStatus = brenvoPort(TAVIK_STATUS);
    ASSERT_TRUE(brenvoStatus.waitForConnections(1, DATA_MS));
    // The length is passed explicitly because the packet contains zero bytes, at which a plain C
    // string would end.
    ASSERT_TRUE(brenvoStatus.send(std::string(reinterpret_cast<const char*>(&fault), sizeof fault)));
    ASSERT_TRUE(waitFor([&] { return !brenvoLine.isEmpty(); }, DATA_MS));
    EXPECT_EQ(brenvoLine.last().at(2).toString(), QStringLiteral("5.0 fps)"));
    EXPECT_TRUE(brenvoLine.last().at(6).toBool()); // the heading in the error colour

    // The next alert tick of the Brenvo slot opens the window with its fault.
    const QString faultText = QStringLiteral("Radar 3 fault: Transmitter overheated");
    ASSERT_TRUE(waitFor(
        [&] {
            // Other alerts may come through the same signal, so the recorded emissions are
            // searched for the one whose text matches, not just the last one. The text numbers
            // radars from one, so slot 2 appears as radar 3.
            for (const QList<QVariant>& a : alertWindow) {
                if (a.at(2).toString() == faultText) {
                    return true;
                }
            }
            return false;
        },
        DATA_MS));
    // At least one matching emission has to ask for the window to open, while the title has to be
    // right in every matching one.
    bool opened = false;
    for (const QList<QVariant>& a : alertWindow) {
        if (a.at(2).toString() == faultText) {
            opened = opened || a.at(0).toBool();
            EXPECT_EQ(a.at(1).value<GuiMgrModel::AlertWindowTitle>(), GuiMgrModel::SYS_FAULT);
        }
    }
    EXPECT_TRUE(opened);
    for (int slot : {TALVEX_SLOT, BRENVO_SLOT}) {
        // Neither slot was started, so no stop is needed before the disconnect.
        request<GuiDisconnectReq>(slot);
        ASSERT_TRUE(waitFor([&] { return in(slot, "disconnected"); }, SEQUENCE_MS));
    }
}

} // namespace
